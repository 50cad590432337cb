#include "TreeRemoval.h"

#include "FolderListing.h"
#include "NameRemoval.h"

#include <cerrno>

namespace
{
// Folders held open at once below the top; enough for every real bundle.
constexpr int heldLevels = 16;

// Readings of a folder's names past those that folders moved into it call for: names
// removed while a folder is read may hide others from that reading.
constexpr int extraReadings = 4;
}  // namespace

TreeRemoval::TreeRemoval (const FolderHandle& topFolder, double stopAt, const RemovalRule* removalRule)
    : top (topFolder), deadline (stopAt), rule (removalRule)
{
}

bool TreeRemoval::run()
{
    const auto emptied = empty (top, 0);

    // Out of time is the reason, whatever the last call that failed said.
    if (outOfTime)
        errno = ETIMEDOUT;

    return emptied;
}

bool TreeRemoval::timeIsUp()
{
    outOfTime = outOfTime || (deadline > 0 && juce::Time::getMillisecondCounterHiRes() > deadline);
    return outOfTime;
}

bool TreeRemoval::empty (const FolderHandle& folder, int depth)
{
    for (int reading = 0; reading <= extraReadings + (depth == 0 ? movedUp : 0); ++reading)
    {
        FolderListing names (folder);
        auto removedSome = false, leftSome = false;

        if (! names.isOpen())
            return false;

        while (const auto* name = names.next())
        {
            if (timeIsUp())
                return false;

            (removeEntry (folder, name, depth) == Removed::yes ? removedSome : leftSome) = true;
        }

        // A reading that finds nothing more to remove ends it.
        if (! removedSome)
            return ! leftSome;
    }

    return false;
}

TreeRemoval::Removed TreeRemoval::removeEntry (const FolderHandle& folder, const char* name, int depth)
{
    using Emptied = NameRemoval::Emptied;

    const auto emptyFolder = [&] (const FolderHandle& child)
    {
        if (depth + 1 >= heldLevels)
            return moveUp (folder, name) ? Emptied::movedAway : Emptied::stopped;

        return empty (child, depth + 1) ? Emptied::all : Emptied::notAll;
    };

    // Once time is up, a name that became something else is left for the next clean-up.
    const auto result = NameRemoval::remove (folder, name, rule, emptyFolder, [this] { return ! outOfTime; });

    return result == NameRemoval::Result::removed ? Removed::yes : Removed::no;
}

// A folder too deep to hold is moved up into the top folder, as it is (a link swapped in
// meanwhile moves as a link), under a name nobody else chose; the top's next reading
// takes it from there.
bool TreeRemoval::moveUp (const FolderHandle& folder, const char* name)
{
    // Another attempt only when a folder of that name exists already.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto suffix = FolderHandle::randomHex();

        if (suffix.isEmpty())
            return false;

        switch (folder.move (name, top, ".removing-" + suffix, FolderHandle::Move::noReplace))
        {
            case FolderHandle::MoveResult::moved: ++movedUp; return true;
            case FolderHandle::MoveResult::destinationMissing: return true;  // gone meanwhile
            case FolderHandle::MoveResult::notSupported: return false;
            case FolderHandle::MoveResult::failed: break;
        }

        if (errno != EEXIST)
            return false;
    }

    return false;
}
