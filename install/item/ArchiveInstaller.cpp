#include "ArchiveInstaller.h"

#include "ItemEntries.h"
#include "install/archive/EntryInflater.h"
#include "install/fs/FailureReason.h"
#include "install/fs/RemovalRule.h"

#include <cerrno>
#include <set>

namespace
{
// An archive's entries are copied through one block, made once for the whole archive,
// as fresh memory costs a page fault for every page first touched. Large, so that a
// plug-in module is written in a few dozen system calls. Formats are installed side by
// side (see InstallPass), so one format's writing overlaps another's inflating without
// a thread of its own.
constexpr int copyBlockSize = 1 << 20;

enum class Copied
{
    whole,
    damaged,    // the archive's content is not what it claims
    notWritten  // the file system refused; errno says why
};

// Writes one entry's content into a new file; whole only when every byte arrived, the
// count matches the entry's stated size and the CRC the central directory's.
Copied copyEntry (EntryInflater& in, const juce::ZipFile::ZipEntry& entry, juce::uint32 expectedCrc,
                  juce::HeapBlock<char>& block, ExtractedFile& out)
{
    juce::int64 written = 0;

    for (;;)
    {
        const auto got = in.read (block, copyBlockSize);

        // More content than stated is damage too, and is not written out to the end.
        if (got < 0 || got > entry.uncompressedSize - written)
            return Copied::damaged;

        if (got == 0)
            break;

        if (! out.write (block, (size_t) got))
            return Copied::notWritten;

        written += got;
    }

    if (written != entry.uncompressedSize || ! in.isFinished() || in.crc() != expectedCrc)
        return Copied::damaged;

    return out.finish (entry.fileTime) ? Copied::whole : Copied::notWritten;
}

juce::Result damaged (const juce::String& entryName)
{
    return juce::Result::fail ("the archive is damaged" + (entryName.isEmpty() ? juce::String() : ": " + entryName));
}

// The folder that holds an entry, made on the way: every part is a new folder inside
// the staging folder, opened without following a link, and marked as the program's own
// the first time it is reached.
FolderHandle folderFor (const FolderHandle& staging, const juce::StringArray& folders, std::set<juce::String>& marked)
{
    FolderHandle current;

    for (int i = 0; i < folders.size(); ++i)
    {
        current = (i == 0 ? staging : current).openChild (folders[i], true);

        if (! current.isOpen())
            break;

        if (marked.insert (folders.joinIntoString ("/", 0, i + 1)).second)
            RemovalRule::mark (current, folders[0]);
    }

    return current;
}
}  // namespace

ArchiveInstaller::ArchiveInstaller (const juce::File& pluginFolder, const juce::String& item)
    : folder (pluginFolder), itemName (item)
{
}

double ArchiveInstaller::removalDeadline() const
{
    return juce::Time::getMillisecondCounterHiRes() + (double) removalTime.inMilliseconds();
}

bool ArchiveInstaller::hasFolder() const
{
    return folder != juce::File();
}

juce::File ArchiveInstaller::target() const
{
    return hasFolder() ? folder.getChildFile (itemName) : juce::File();
}

juce::String ArchiveInstaller::stagingPrefix() const
{
    return "." + itemName + ".staging-";
}

juce::Array<juce::File> ArchiveInstaller::leftovers() const
{
    juce::Array<juce::File> found;
    const auto pluginFolder = hasFolder() ? FolderHandle::open (folder, false) : FolderHandle();

    if (pluginFolder.isOpen())
        for (const auto& name : pluginFolder.childNames())
            if (FolderHandle::isUniqueChildName (name, stagingPrefix())
                && isOwnStaging (pluginFolder, pluginFolder.openChild (name, false)))
                found.add (folder.getChildFile (name.shown()));

    return found;
}

bool ArchiveInstaller::isOwnStaging (const FolderHandle& pluginFolder, const FolderHandle& staging) const
{
    // A folder of that name that this program did not make is the owner's business, and
    // an installed item or another root folder renamed to it is no leftover.
    return staging.isPrivateFolder() && RemovalRule (pluginFolder, itemName).refusal (staging, pluginFolder).isEmpty();
}

juce::String ArchiveInstaller::refusalOf (const FolderHandle& holder, const NativeName& name,
                                          const RemovalRule& rule) const
{
    if (holder.kindOf (name) != FolderHandle::Kind::folder)
        return {};

    const auto item = holder.openChild (name, false);
    return item.isOpen() ? rule.refusal (item, holder) : juce::String();
}

juce::String ArchiveInstaller::whyLeftAsItIs() const
{
    const auto pluginFolder = hasFolder() ? FolderHandle::open (folder, false) : FolderHandle();

    if (! pluginFolder.isOpen())
        return {};

    const auto why = refusalOf (pluginFolder, itemName, RemovalRule (pluginFolder, itemName));
    return why.isEmpty() ? juce::String() : notOwn (why).getErrorMessage();
}

juce::Result ArchiveInstaller::notOwn (const juce::String& why) const
{
    return juce::Result::fail (target().getFullPathName() + " " + why
                               + "; this program replaces and removes only what it installed, so it is left as it is");
}

juce::Result ArchiveInstaller::failure (int error) const
{
    // What happens inside the staging folder happens, for the user, in the plug-in folder.
    return juce::Result::fail (FailureReason::ofError (error, folder.getFullPathName()));
}

juce::Result ArchiveInstaller::install (const void* archive, size_t size, ArchiveMemory memory) const
{
    if (! hasFolder())
        return juce::Result::fail (noFolderReason);

    juce::String whyNot;
    const auto pluginFolder = FolderHandle::open (folder, true, &whyNot);

    if (! pluginFolder.isOpen())
        return juce::Result::fail (whyNot);

    if (removesLeftovers)
        removeLeftovers (pluginFolder);

    // Whatever carries the item's name now is checked before anything moves, and what the
    // swap below brings into the staging folder once more, as the folder's owner may have
    // renamed something else onto the name in between.
    const RemovalRule rule (pluginFolder, itemName);

    if (const auto why = refusalOf (pluginFolder, itemName, rule); why.isNotEmpty())
        return notOwn (why);

    juce::String stagingName, whyNoStaging;
    const auto staging = pluginFolder.makeUniqueChild (stagingPrefix(), stagingName, &whyNoStaging);

    if (! staging.isOpen())
        return whyNoStaging.isEmpty() ? failure (errno)
                                      : juce::Result::fail ("could not stage the install in " + folder.getFullPathName()
                                                            + ": " + whyNoStaging);

    // An item that could never be told for the program's own again is not installed.
    if (! RemovalRule::mark (staging, itemName) && rule.needsMark())
    {
        pluginFolder.removeEmptyChild (stagingName, staging);
        return juce::Result::fail (folder.getFullPathName() + " " + unmarkableReason);
    }

    // Every file is flushed as it is written; the folders of the new item are flushed
    // before the swap, and the plug-in folder after it, so the swap and the names it
    // brings are on disk before success is reported.
    auto result = extract (archive, size, memory, staging);

    if (result.wasOk() && ! staging.sync (true))
        result = failure (errno);

    if (result.wasOk())
        result = swapIntoPlace (pluginFolder, staging);

    if (result.wasOk())
        result = giveBackForeignItem (pluginFolder, staging, rule);

    // After a swap, the staging folder holds the earlier item and goes with it; a success
    // is reported only once nothing of the pass is left in the plug-in folder. An earlier
    // item that could not be moved back after a failure (its name was taken meanwhile)
    // stays there for the next clean-up to put back.
    if (result.wasOk() || staging.kindOf (earlierItemName) == FolderHandle::Kind::missing)
    {
        const auto removed =
            staging.removeContents (removalDeadline(), &rule) && pluginFolder.removeEmptyChild (stagingName, staging);

        if (result.wasOk() && ! removed)
        {
            const auto stagingPath = folder.getChildFile (stagingName).getFullPathName();
            result =
                juce::Result::fail ("installed, but the earlier item could not be removed ("
                                    + FailureReason::ofError (errno, stagingPath) + "); the next start removes it");
        }
    }

    return result;
}

juce::Result ArchiveInstaller::uninstall() const
{
    if (! hasFolder())
        return juce::Result::fail (noFolderReason);

    juce::String whyNot;
    const auto pluginFolder = FolderHandle::open (folder, false, &whyNot);

    // A plug-in folder that is not there holds no item; one behind a link is refused.
    if (! pluginFolder.isOpen())
        return errno == ENOENT ? juce::Result::ok() : juce::Result::fail (whyNot);

    if (removesLeftovers)
        removeLeftovers (pluginFolder);

    const RemovalRule rule (pluginFolder, itemName);

    if (const auto why = refusalOf (pluginFolder, itemName, rule); why.isNotEmpty())
        return notOwn (why);

    if (! pluginFolder.removeChild (itemName, removalDeadline(), &rule))
        return juce::Result::fail ("could not remove all of " + target().getFullPathName() + ": "
                                   + (rule.refused().isNotEmpty()
                                          ? "it holds a folder that " + rule.refused() + ", which is left as it is"
                                          : FailureReason::ofError (errno, target().getFullPathName())));

    return pluginFolder.sync() ? juce::Result::ok() : failure (errno);
}

std::vector<Leftover> ArchiveInstaller::removeLeftovers() const
{
    const auto pluginFolder = hasFolder() ? FolderHandle::open (folder, false) : FolderHandle();
    return pluginFolder.isOpen() ? removeLeftovers (pluginFolder) : std::vector<Leftover>();
}

std::vector<Leftover> ArchiveInstaller::removeLeftovers (const FolderHandle& pluginFolder) const
{
    // A leftover may be whatever tree the folder's owner built in the earlier item: the
    // work is bounded, and what is left waits for the next start.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + (double) cleanupTime.inMilliseconds();
    std::vector<Leftover> left;

    for (const auto& name : pluginFolder.childNames())
    {
        if (! FolderHandle::isUniqueChildName (name, stagingPrefix()))
            continue;

        const auto staging = pluginFolder.openChild (name, false);

        if (! isOwnStaging (pluginFolder, staging))
            continue;

        // Stopped between moving the earlier item aside and putting the new one in place.
        if (pluginFolder.kindOf (itemName) == FolderHandle::Kind::missing
            && staging.kindOf (earlierItemName) != FolderHandle::Kind::missing)
        {
            staging.move (earlierItemName, pluginFolder, itemName, FolderHandle::Move::noReplace);
            pluginFolder.sync();
        }

        const RemovalRule rule (pluginFolder, itemName);
        const auto emptied = staging.removeContents (deadline, &rule);
        const auto error = errno;

        if (emptied && pluginFolder.removeEmptyChild (name, staging))
            continue;

        const auto path = folder.getChildFile (name.shown());

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            left.push_back ({ path, "the clean-up's time for this start ran out; the next start goes on" });
        else if (rule.refused().isNotEmpty())
            left.push_back ({ path, "it holds a folder that " + rule.refused() + "; it is left as it is" });
        else
            left.push_back ({ path, "could not remove it: "
                                        + FailureReason::ofError (emptied ? errno : error, path.getFullPathName()) });
    }

    return left;
}

juce::Result ArchiveInstaller::extract (const void* archive, size_t size, ArchiveMemory memory,
                                        const FolderHandle& staging) const
{
    juce::HeapBlock<char> block (copyBlockSize);
    std::set<juce::String> marked;
    auto result = juce::Result::ok();

    // The first entry that fails stops the walk with its reason.
    const auto unpack = [&] (const ItemEntries::Entry& entry)
    {
        result = extractEntry (entry, memory, staging, block, marked);
        return result.wasOk();
    };

    switch (ItemEntries (archive, size, memory, itemName).forEach (unpack))
    {
        case ItemEntries::Walk::whole: break;
        case ItemEntries::Walk::stopped: return result;
        case ItemEntries::Walk::damaged: return damaged ({});
        case ItemEntries::Walk::outsideItem:
            return juce::Result::fail ("the archive holds an entry that would land outside the item");
    }

    return staging.kindOf (itemName) != FolderHandle::Kind::missing ? juce::Result::ok() : damaged ({});
}

juce::Result ArchiveInstaller::extractEntry (const ItemEntries::Entry& entry, ArchiveMemory memory,
                                             const FolderHandle& staging, juce::HeapBlock<char>& block,
                                             std::set<juce::String>& marked) const
{
    auto parts = entry.parts;

    if (entry.isFolder)
        return folderFor (staging, parts, marked).isOpen() ? juce::Result::ok() : failure (errno);

    const auto fileName = parts[parts.size() - 1];
    parts.remove (parts.size() - 1);
    const auto holder = folderFor (staging, parts, marked);
    const auto file = (parts.isEmpty() ? staging : holder).createFile (fileName);

    EntryInflater content (entry.data, entry.stored.compressedSize, entry.stored.method,
                           memory == ArchiveMemory::programImage);

    if (file == nullptr)
        return failure (errno);

    const auto copied = copyEntry (content, entry.zip, entry.stored.crc, block, *file);

    if (copied == Copied::notWritten)
        return failure (errno);

    return copied == Copied::whole ? juce::Result::ok() : damaged (entry.zip.filename);
}

juce::Result ArchiveInstaller::swapIntoPlace (const FolderHandle& pluginFolder, const FolderHandle& staging) const
{
    using Move = FolderHandle::Move;
    using Result = FolderHandle::MoveResult;

    // Whatever carries the item's name, an earlier install, a stray file or a link,
    // trades places with the new item in one step; it is then removed with the
    // staging folder. A failure leaves both where they were.
    auto result = staging.move (itemName, pluginFolder, itemName, Move::exchange);

    // Nothing to trade with: the new item takes the free name, never replacing
    // whatever may have arrived there meanwhile.
    if (result == Result::destinationMissing)
        result = staging.move (itemName, pluginFolder, itemName, Move::noReplace);

    if (result == Result::notSupported)
        result = swapInTwoSteps (pluginFolder, staging);

    if (result != Result::moved)
        return juce::Result::fail ("could not move the new item into place: "
                                   + FailureReason::ofError (errno, target().getFullPathName()));

    return pluginFolder.sync() && staging.sync() ? juce::Result::ok() : failure (errno);
}

// What the swap took from the item's name is the program's own, or goes back there: the
// new item then leaves with the staging folder.
juce::Result ArchiveInstaller::giveBackForeignItem (const FolderHandle& pluginFolder, const FolderHandle& staging,
                                                    const RemovalRule& rule) const
{
    const auto earlierName =
        staging.kindOf (itemName) != FolderHandle::Kind::missing ? NativeName (itemName) : NativeName (earlierItemName);
    const auto why = refusalOf (staging, earlierName, rule);

    if (why.isEmpty())
        return juce::Result::ok();

    using Move = FolderHandle::Move;
    using Moved = FolderHandle::MoveResult;

    // Without an exchange, in two steps: the new item into the staging folder, the earlier back.
    if (staging.move (earlierName, pluginFolder, itemName, Move::exchange) != Moved::moved
        && pluginFolder.move (itemName, staging, itemName, Move::noReplace) == Moved::moved)
        staging.move (earlierName, pluginFolder, itemName, Move::noReplace);

    pluginFolder.sync();
    return notOwn (why);
}

// Where the file system cannot swap in one step, the earlier item waits inside the
// staging folder while the new one moves in; a start-up after a power cut in between
// puts it back (see removeLeftovers).
FolderHandle::MoveResult ArchiveInstaller::swapInTwoSteps (const FolderHandle& pluginFolder,
                                                           const FolderHandle& staging) const
{
    using Move = FolderHandle::Move;
    using Result = FolderHandle::MoveResult;

    if (pluginFolder.kindOf (itemName) == FolderHandle::Kind::missing)
        return staging.move (itemName, pluginFolder, itemName, Move::noReplace);

    if (pluginFolder.move (itemName, staging, earlierItemName, Move::noReplace) != Result::moved)
        return Result::failed;

    // The earlier item's new place is on disk before its name goes to the new one.
    if (staging.sync() && pluginFolder.sync()
        && staging.move (itemName, pluginFolder, itemName, Move::noReplace) == Result::moved)
        return Result::moved;

    if (staging.move (earlierItemName, pluginFolder, itemName, Move::noReplace) == Result::moved)
        pluginFolder.sync();
    else
        staging.removeChild (itemName);

    return Result::failed;
}
