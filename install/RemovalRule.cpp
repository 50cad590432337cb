/*
 * Applies the removal rule. On Windows every folder may be removed and nothing is marked.
 * Elsewhere the constructor records, under root only, the plug-in folder's owner and whether
 * checks are needed; refusal() weighs each folder's owner and mark against that, and mark() stores
 * the item name as an extended attribute.
 */
#include "RemovalRule.h"

#include "FailureReason.h"

#if ! JUCE_WINDOWS
# include <cstring>
# include <sys/stat.h>
# include <sys/xattr.h>
# include <unistd.h>
#endif

#if JUCE_WINDOWS

// Plug-in folders there are the system's, below Program Files, which only administrators
// may change.
RemovalRule::RemovalRule (const FolderHandle&, const juce::String&)
{
}

juce::String RemovalRule::refusal (const FolderHandle&) const
{
    return {};
}

void RemovalRule::mark (const FolderHandle&, const juce::String&)
{
}

#else

RemovalRule::RemovalRule (const FolderHandle& pluginFolder, const juce::String& itemName) : item (itemName)
{
    struct stat info
    {};

    if (geteuid() != 0 || fstat (pluginFolder.native(), &info) != 0)
        return;

    folderOwner = (juce::uint32) info.st_uid;
    // Checks apply only when the plug-in folder is not root's or group or others may write in it.
    checks = info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

juce::String RemovalRule::refusal (const FolderHandle& folder) const
{
    if (! checks)
        return {};

    struct stat info
    {};
    juce::String why;

    if (fstat (folder.native(), &info) != 0)
        why = FailureReason::ofError (errno, {});
    else if (info.st_uid != 0)
    {
        // A non-root folder passes only if it belongs to the plug-in folder's own owner and has no
        // sticky bit.
        if (info.st_uid != folderOwner || (info.st_mode & S_ISVTX) != 0)
            why = "belongs to " + FailureReason::ownerName ((juce::uint32) info.st_uid);
    }
    else
    {
        const NativeName wanted (item);
        char value[512];
        const auto size = fgetxattr (folder.native(), markName, value, sizeof (value));

        // The mark must equal the item name byte for byte: for "Synth.vst3" exactly those 10
        // bytes. A missing attribute returns -1 and is refused.
        if (size != (ssize_t) wanted.size() || std::memcmp (value, wanted.bytes(), wanted.size()) != 0)
            why = "was not made by this program (it is root's but carries none of its marks)";
    }

    if (why.isNotEmpty() && firstRefusal.isEmpty())
        firstRefusal = why;

    return why;
}

void RemovalRule::mark (const FolderHandle& folder, const juce::String& itemName)
{
    if (geteuid() != 0)
        return;

    const NativeName value (itemName);
    // The result is not checked, so an unkept mark just leaves the folder unmarked.
    fsetxattr (folder.native(), markName, value.bytes(), value.size(), 0);
}

#endif
