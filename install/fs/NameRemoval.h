#pragma once

#include "FolderHandle.h"
#include "RemovalRule.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Removes one name in a held folder whatever it is when looked at: a file or a link is
// unlinked (a link is never followed), a folder is opened as itself, offered to the rule,
// emptied by the caller and removed. Missing counts as removed. The owner of the folder may
// swap a folder for a link or a file at any moment: whatever is found is taken as it is
// then, a few times over.
class NameRemoval final
{
public:
    // How emptying a folder found under the name went.
    enum class Emptied
    {
        all,        // nothing is left inside: the folder goes
        notAll,     // something stayed: the folder's removal is tried, and fails
        movedAway,  // the folder went elsewhere whole: the name is free
        stopped     // the folder stays as it is (errno says why)
    };

    enum class Result
    {
        removed,
        left,         // errno says why
        folderStayed  // it was a folder, emptied as far as it went, that could not be removed
    };

    // emptyFolder (const FolderHandle& child) -> Emptied, for a folder the rule (when given)
    // accepts; tryAgain() -> bool, asked when the folder became something else while it was
    // emptied.
    template <typename EmptyFolder, typename TryAgain>
    static Result remove (const FolderHandle& folder, const char* name, const RemovalRule* rule,
                          EmptyFolder&& emptyFolder, TryAgain&& tryAgain)
    {
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            if (::unlinkat (folder.native(), name, 0) == 0 || errno == ENOENT)
                return Result::removed;

            // A folder: EISDIR, or EPERM as POSIX lets a system say.
            if (errno != EISDIR && errno != EPERM)
                return Result::left;

            const auto child = folder.openChild (NativeName (name), false);

            if (! child.isOpen())
            {
                if (errno == ENOENT)
                    return Result::removed;

                // Swapped for a link or a file meanwhile: taken as that.
                if (errno == ELOOP || errno == ENOTDIR)
                    continue;

                return Result::left;
            }

            if (rule != nullptr && rule->refusal (child, folder).isNotEmpty())
            {
                errno = EPERM;
                return Result::left;
            }

            const auto emptied = emptyFolder (child);

            if (emptied == Emptied::movedAway || emptied == Emptied::stopped)
                return emptied == Emptied::movedAway ? Result::removed : Result::left;

            if (::unlinkat (folder.native(), name, AT_REMOVEDIR) == 0 || errno == ENOENT)
                return emptied == Emptied::all ? Result::removed : Result::left;

            if (errno != ENOTDIR)
                return Result::folderStayed;

            if (! tryAgain())
                return Result::left;
        }

        return Result::left;
    }

private:
    // Looks at what the name has become before giving up: its owner can swap it for ever.
    static constexpr int attempts = 4;

    NameRemoval() = delete;
};
