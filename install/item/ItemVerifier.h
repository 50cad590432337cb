#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class FolderHandle;

// Tells an intact install from a damaged one: compares the item in a plug-in folder with
// the archive it is unpacked from, entry by entry (name, kind, size and SHA-256 digest,
// owner and mode), and finds whatever the item holds that the archive does not. It reads as the rest of the
// installer does, through held folder handles: no link is followed, nothing that is not
// a regular file is read, nothing waits and nothing is written.
class ItemVerifier final
{
public:
    enum class Verdict
    {
        notInstalled,
        intact,
        modified,
        unreadable  // the plug-in folder cannot be looked into; see reason
    };

    struct Report
    {
        Verdict verdict = Verdict::notInstalled;
        juce::StringArray differences;  // the first few, each a path inside the folder and what differs
        int furtherDifferences = 0;     // how many more there are
        juce::String reason;
        juce::String leftAsItIs;  // why a pass would fail, leaving the item as it is (see ArchiveInstaller)
    };

    // How many differences a report names at most; it counts the rest.
    static constexpr int mostDifferences = 5;

    // The SHA-256 digest of each file the archive holds, one "digest  entry name" line
    // per file, as the build writes it beside the archive.
    struct Digests
    {
        const char* text;
        size_t size;
    };

    ItemVerifier (const juce::File& pluginFolder, const juce::String& itemName);

    // How far to look. Whatever costs no reading (kind, size, owner, mode, names) is
    // looked at before any content is hashed, and a file's hashing stops at its first
    // block that differs. everyDifference finds every difference (a report names the
    // first few and counts the rest); intactOrNot stops at the first, for a caller that
    // asks only the verdict.
    enum class Depth
    {
        everyDifference,
        intactOrNot
    };

    // Every entry's name, kind and size, every file's digest, and the installer's owner
    // and modes (see FolderHandle::protectionProblem).
    Report verify (const void* archive, size_t size, Digests, Depth = Depth::everyDifference) const;

    // One item and the archive it is unpacked from.
    struct Request
    {
        const ItemVerifier* item = nullptr;
        const void* archive = nullptr;
        size_t size = 0;
        Digests digests {};
    };

    // Several items verified at once, the blocks of all their files hashed together on
    // every core; a report for each request, in their order.
    static std::vector<Report> verify (const std::vector<Request>&, Depth);

private:
    const juce::File folder;
    const juce::String itemName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemVerifier)
};
