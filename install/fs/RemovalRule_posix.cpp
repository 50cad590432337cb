/*
 * Decides on POSIX whether a folder below a plug-in folder may be emptied, from its owner, who may
 * write its holder, and item-name marks in extended attributes. The constructor settles whether
 * checks and marks apply; refusal() judges each folder, keeping the first reason.
 */
#include "RemovalRule.h"

#include "FailureReason.h"
#include "WriteAccess.h"

#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
bool othersMayWriteIn (const FolderHandle& holder)
{
    struct stat info
    {};
    // A holder whose stat fails counts as writable by others, so its folders need a mark.
    return fstat (holder.native(), &info) != 0 || WriteAccess::othersMay (holder.native(), info);
}

constexpr const char* notProvenHere =
    "lies in a folder that users other than its owner may write, and carries none of this program's marks";
}  // namespace

RemovalRule::RemovalRule (const FolderHandle& pluginFolder, const juce::String& itemName) : item (itemName)
{
    struct stat info
    {};

    if (fstat (pluginFolder.native(), &info) != 0)
        return;

    // Without root's rights the system lets the process remove only what its user could
    // anyway; what is left to check is who put it there.
    folderOwner = (juce::uint32) info.st_uid;
    const auto othersMayWrite = WriteAccess::othersMay (pluginFolder.native(), info);
    // Checks are skipped only for root on a root-owned folder that nobody else may write.
    checks = geteuid() != 0 || info.st_uid != 0 || othersMayWrite;
    // Example: a user's run in their own unshared folder needs no marks; root in a user's folder
    // needs them, as checks then apply.
    marksNeeded = geteuid() != 0 ? othersMayWrite : checks;
}

bool RemovalRule::carriesMark (const FolderHandle& folder, const char* name) const
{
    const NativeName wanted (item);
    char value[512];
    const auto size = fgetxattr (folder.native(), name, value, sizeof (value));

    // A missing attribute, a value too long for the buffer or another name all fail the
    // comparison.
    return size == (ssize_t) wanted.size() && std::memcmp (value, wanted.bytes(), wanted.size()) == 0;
}

juce::String RemovalRule::refusal (const FolderHandle& folder, const FolderHandle& holder) const
{
    if (! checks)
        return {};

    struct stat info
    {};
    juce::String why;
    const auto provenHere = [&] { return ! othersMayWriteIn (holder) || carriesMark (folder, userMarkName); };

    if (fstat (folder.native(), &info) != 0)
        why = FailureReason::ofError (errno, {});
    else if (geteuid() != 0)
    {
        if (info.st_uid == geteuid() && ! provenHere())
            why = notProvenHere;
    }
    else if (info.st_uid != 0)
    {
        // Under root, a folder of anyone but the plug-in folder's owner, or a sticky one, is
        // refused outright.
        if (info.st_uid != folderOwner || (info.st_mode & S_ISVTX) != 0)
            why = "belongs to " + FailureReason::ownerName ((juce::uint32) info.st_uid);
        else if (! provenHere())
            why = notProvenHere;
    }
    else if (! carriesMark (folder, markName))
        why = "was not made by this program (it is root's but carries none of its marks)";

    if (why.isNotEmpty() && firstRefusal.isEmpty())
        firstRefusal = why;

    return why;
}

bool RemovalRule::mark (const FolderHandle& folder, const juce::String& itemName)
{
    const NativeName value (itemName);
    const auto userKept = fsetxattr (folder.native(), userMarkName, value.bytes(), value.size(), 0) == 0;

    // A user's run can write only the user mark, so that alone decides the result.
    if (geteuid() != 0)
        return userKept;

    return fsetxattr (folder.native(), markName, value.bytes(), value.size(), 0) == 0;
}
