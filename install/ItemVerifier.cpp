#include "ItemVerifier.h"

#include "ArchiveInstaller.h"
#include "ContentDigest.h"
#include "FolderHandle.h"
#include "RegularFileReader.h"
#include "TextDecoding.h"
#include "ZipCentralDirectory.h"

#include <cerrno>
#include <map>
#include <set>

#if ! JUCE_WINDOWS
# include <fcntl.h>
# include <sys/mman.h>
# include <sys/stat.h>
# include <unistd.h>
#endif

namespace
{
struct Entry
{
    bool folder = true;
    juce::int64 size = 0;
    juce::String sha256;
    std::set<juce::String> children;  // names, for a folder
};

// Entry name to digest, from the lines the build wrote.
std::map<juce::String, juce::String> digestsByName (ItemVerifier::Digests digests)
{
    std::map<juce::String, juce::String> found;
    const auto text = TextDecoding::text (digests.text, digests.size).value_or (juce::String());

    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.length() > 66 && line.substring (64, 66) == "  ")
            found[line.substring (66)] = line.substring (0, 64);

    return found;
}

// What the archive would unpack, by path inside the plug-in folder ('/'-separated, the
// item's name first). Empty when the archive is refused as an install would refuse it.
std::map<juce::String, Entry> entriesOf (const void* archive, size_t size, ItemVerifier::Digests digests,
                                         const juce::String& itemName)
{
    std::map<juce::String, Entry> tree;
    const auto digestOf = digestsByName (digests);
    const auto located = ZipCentralDirectory::read (archive, size);
    juce::ZipFile zip (new juce::MemoryInputStream (archive, size, false), true);

    if (zip.getNumEntries() == 0 || (size_t) zip.getNumEntries() != located.size())
        return {};

    for (int index = 0; index < zip.getNumEntries(); ++index)
    {
        const auto* zipEntry = zip.getEntry (index);
        const auto parts = ArchiveInstaller::entryParts (zipEntry->filename, itemName);

        if (parts.isEmpty() || zipEntry->isSymbolicLink)
            return {};

        const auto isFolder = zipEntry->filename.endsWithChar ('/') || zipEntry->filename.endsWithChar ('\\');
        juce::String path;

        for (int part = 0; part < parts.size(); ++part)
        {
            const auto parent = path;
            path = part == 0 ? parts[0] : path + "/" + parts[part];

            if (part > 0)
                tree[parent].children.insert (parts[part]);

            auto& entry = tree[path];

            if (part == parts.size() - 1 && ! isFolder)
            {
                // A file without its digest could not be told from a forgery.
                const auto digest = digestOf.find (zipEntry->filename);

                if (digest == digestOf.end())
                    return {};

                entry = { false, zipEntry->uncompressedSize, digest->second, {} };
            }
        }
    }

    return tree;
}

class Comparison final
{
public:
    Comparison (const std::map<juce::String, Entry>& expected, ItemVerifier::Report& found)
        : tree (expected), report (found)
    {
    }

    // The item named name in folder, which lies at path.
    void compare (const FolderHandle& folder, const juce::String& name, const juce::String& path)
    {
        const auto& expected = tree.at (path);

        switch (folder.kindOf (name))
        {
            case FolderHandle::Kind::missing: return differ (path, "missing");
            case FolderHandle::Kind::other: return differ (path, "a link or special file");
            case FolderHandle::Kind::unknown: return differ (path, "cannot be looked at");
            case FolderHandle::Kind::folder:
                return expected.folder ? compareFolder (folder, name, path, expected)
                                       : differ (path, "a folder, not a file");
            case FolderHandle::Kind::file:
                return expected.folder ? differ (path, "a file, not a folder")
                                       : compareFile (folder, name, path, expected);
        }
    }

private:
    void compareFolder (const FolderHandle& parent, const juce::String& name, const juce::String& path,
                        const Entry& expected)
    {
        const auto folder = parent.openChild (name, false);

        if (! folder.isOpen())
            return differ (path, "cannot be opened");

        // A folder that someone else may write into is no longer the installed one.
        if (const auto problem = parent.protectionProblem (name); problem.isNotEmpty())
            differ (path, problem);

        // A name that is not even text is no entry of the archive either.
        for (const auto& child : folder.childNames())
            if (const auto text = child.text(); ! text.has_value() || expected.children.count (*text) == 0)
                differ (path + "/" + child.shown(), "not part of the product");

        for (const auto& child : expected.children)
            compare (folder, child, path + "/" + child);
    }

    void compareFile (const FolderHandle& folder, const juce::String& name, const juce::String& path,
                      const Entry& expected)
    {
        // Owner and mode first: a file that someone else could change is modified whatever
        // it holds, and only one that nobody else can change is mapped (see contentDigest).
        if (const auto problem = folder.protectionProblem (name); problem.isNotEmpty())
            return differ (path, problem);

        const auto stream = RegularFileReader::open (folder, name);

        if (stream == nullptr)
            return differ (path, "cannot be read");

        if (stream->getTotalLength() != expected.size)
            return differ (path, "changed (size)");

        if (contentDigest (folder, name, *stream, expected.size) != expected.sha256)
            differ (path, "changed");
    }

    // The file's content digest. Where the file can be mapped, its blocks are hashed on
    // every core; the mapping is made only of a regular file of this process's user that
    // no one else may write, as one that another user could cut short would fault the
    // reading process.
    static std::optional<juce::String> contentDigest (const FolderHandle& folder, const juce::String& name,
                                                      juce::InputStream& stream, juce::int64 size)
    {
#if ! JUCE_WINDOWS
        struct stat info
        {};
        const auto fd = openat (folder.native(), name.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const auto mappable = fd >= 0 && fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size == size
                           && size > 0 && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
        auto* mapped = mappable ? mmap (nullptr, (size_t) size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;

        if (fd >= 0)
            close (fd);

        if (mapped != MAP_FAILED)
        {
            madvise (mapped, (size_t) size, MADV_SEQUENTIAL);
            const auto digest = ContentDigest::of (mapped, (size_t) size);
            munmap (mapped, (size_t) size);
            return digest;
        }
#else
        juce::ignoreUnused (folder, name);
#endif
        return ContentDigest::of (stream, size);
    }

    void differ (const juce::String& path, const juce::String& what)
    {
        if (report.differences.size() < ItemVerifier::mostDifferences)
            report.differences.add (path + ": " + what);
        else
            ++report.furtherDifferences;
    }

    const std::map<juce::String, Entry>& tree;
    ItemVerifier::Report& report;
};
}  // namespace

ItemVerifier::ItemVerifier (const juce::File& pluginFolder, const juce::String& item)
    : folder (pluginFolder), itemName (item)
{
}

ItemVerifier::Report ItemVerifier::verify (const void* archive, size_t size, Digests digests) const
{
    Report report;

    if (folder == juce::File())
    {
        report.verdict = Verdict::unreadable;
        report.reason = ArchiveInstaller::noFolderReason;
        return report;
    }

    const auto pluginFolder = FolderHandle::open (folder, false, &report.reason);

    if (! pluginFolder.isOpen())
    {
        report.verdict = errno == ENOENT ? Verdict::notInstalled : Verdict::unreadable;

        if (report.verdict == Verdict::notInstalled)
            report.reason = {};

        return report;
    }

    if (pluginFolder.kindOf (itemName) == FolderHandle::Kind::missing)
        return report;

    const auto expected = entriesOf (archive, size, digests, itemName);

    if (expected.empty())
    {
        report.verdict = Verdict::unreadable;
        report.reason = "the archive is damaged";
        return report;
    }

    Comparison (expected, report).compare (pluginFolder, itemName, itemName);
    report.verdict = report.differences.isEmpty() ? Verdict::intact : Verdict::modified;
    report.leftAsItIs = ArchiveInstaller (folder, itemName).whyLeftAsItIs();
    return report;
}
