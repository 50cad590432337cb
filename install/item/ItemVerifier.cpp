#include "ItemVerifier.h"

#include "ArchiveInstaller.h"
#include "ItemEntries.h"
#include "install/archive/ContentDigest.h"
#include "install/fs/FolderHandle.h"
#include "ItemVerifierFile.h"
#include "install/archive/Sha256.h"
#include "install/text/TextDecoding.h"

#include <atomic>
#include <cerrno>
#include <deque>
#include <map>
#include <optional>
#include <set>

namespace
{
struct Entry
{
    bool folder = true;
    juce::int64 size = 0;
    juce::String sha256;
    std::vector<juce::String> blocks;  // the blocks' digests, for a file of more than one block
    std::set<juce::String> children;   // names, for a folder
};

struct CarriedDigest
{
    juce::String digest;
    std::vector<juce::String> blocks;
};

bool isDigest (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}

// Entry name to digest, from the lines the build wrote; nothing when the blocks' digests
// carried for a file do not make its digest.
std::optional<std::map<juce::String, CarriedDigest>> digestsByName (ItemVerifier::Digests digests)
{
    std::map<juce::String, CarriedDigest> found;
    std::vector<juce::String> blocks;
    const auto text = TextDecoding::text (digests.text, digests.size).value_or (juce::String());

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (isDigest (line))
        {
            blocks.push_back (line);
            continue;
        }

        if (line.length() > 66 && line.substring (64, 66) == "  ")
        {
            const auto digest = line.substring (0, 64);

            if (! blocks.empty() && ContentDigest::ofBlockDigests (blocks) != digest)
                return std::nullopt;

            found[line.substring (66)] = { digest, std::move (blocks) };
        }

        blocks.clear();
    }

    return found;
}

// Adds what one entry unpacks, the folders on its way included, to tree: by path inside
// the plug-in folder ('/'-separated, the item's name first). False for a file without its
// digest, which could not be told from a forgery.
bool addEntry (std::map<juce::String, Entry>& tree, const ItemEntries::Entry& added,
               const std::map<juce::String, CarriedDigest>& digestOf)
{
    const auto& parts = added.parts;
    juce::String path;

    for (int part = 0; part < parts.size(); ++part)
    {
        const auto parent = path;
        path = part == 0 ? parts[0] : path + "/" + parts[part];

        if (part > 0)
            tree[parent].children.insert (parts[part]);

        auto& entry = tree[path];

        if (part == parts.size() - 1 && ! added.isFolder)
        {
            const auto digest = digestOf.find (added.zip.filename);
            const auto blocks = ContentDigest::blocksOf (added.zip.uncompressedSize);

            if (digest == digestOf.end() || ! (digest->second.blocks.empty() || digest->second.blocks.size() == blocks))
                return false;

            entry = { false, added.zip.uncompressedSize, digest->second.digest, digest->second.blocks, {} };
        }
    }

    return true;
}

// What the archive would unpack. Empty when the archive is refused as an install would
// refuse it.
std::map<juce::String, Entry> entriesOf (const void* archive, size_t size, ItemVerifier::Digests digests,
                                         const juce::String& itemName)
{
    std::map<juce::String, Entry> tree;
    const auto digestOf = digestsByName (digests);

    if (! digestOf.has_value())
        return {};

    const auto walk =
        ItemEntries (archive, size, ArchiveMemory::ordinary, itemName)
            .forEach ([&] (const ItemEntries::Entry& entry) { return addEntry (tree, entry, *digestOf); });

    return walk == ItemEntries::Walk::whole ? tree : std::map<juce::String, Entry>();
}

// How much of a block is read at once: little enough to stay in the core's cache between
// the copy and the hash, so that each byte comes from memory once.
constexpr size_t chunkSize = 256u << 10;

// The SHA-256 of the file's block index; empty when it cannot be read. buffer is the
// calling worker's own.
juce::String blockDigest (const ItemVerifierFile& file, size_t index, juce::HeapBlock<char>& buffer)
{
    const auto start = (juce::int64) (index * ContentDigest::blockSize);
    const auto end = std::min (file.size(), start + (juce::int64) ContentDigest::blockSize);
    Sha256 hash;

    if (buffer == nullptr)
        buffer.malloc (chunkSize);

    for (auto offset = start; offset < end; offset += (juce::int64) chunkSize)
    {
        const auto length = (size_t) std::min ((juce::int64) chunkSize, end - offset);

        if (! file.read (offset, buffer, length))
            return {};

        hash.add (buffer, length);
    }

    return hash.finish();
}

// A file whose size, owner and mode are as expected, opened and waiting to be hashed.
struct HashedFile
{
    HashedFile (std::unique_ptr<ItemVerifierFile> opened, const Entry& entry)
        : file (std::move (opened)), expected (entry), found (ContentDigest::blocksOf (entry.size))
    {
    }

    bool differsFromExpected() const
    {
        const auto allFound = std::none_of (found.begin(), found.end(), [] (const auto& d) { return d.isEmpty(); });
        return differs || (allFound && ContentDigest::ofBlockDigests (found) != expected.sha256);
    }

    const std::unique_ptr<ItemVerifierFile> file;
    const Entry& expected;
    std::vector<juce::String> found;  // by block, each written by the one worker that hashed it
    std::atomic<bool> differs { false };
};

// One item on its way through the verification: what it was found to be, in the order
// the walk found it, with the files still to be hashed.
struct ItemWork
{
    struct Finding
    {
        juce::String path, what;
        const HashedFile* hashed = nullptr;  // a difference only when the hashing finds one
    };

    ItemVerifier::Report report;
    std::map<juce::String, Entry> tree;
    std::vector<Finding> findings;
    std::deque<HashedFile> files;
    std::atomic<bool> settled { false };  // the verdict is known and only it is asked
};

class Comparison final
{
public:
    Comparison (ItemWork& item, ItemVerifier::Depth depth)
        : work (item), firstOnly (depth == ItemVerifier::Depth::intactOrNot)
    {
    }

    // The item named name in folder, which lies at path.
    void compare (const FolderHandle& folder, const juce::String& name, const juce::String& path)
    {
        if (work.settled)
            return;

        const auto& expected = work.tree.at (path);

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

    // Everything but the content, from the one opening of the file that its content is
    // then read through: a file that someone else could change is modified whatever it
    // holds.
    void compareFile (const FolderHandle& folder, const juce::String& name, const juce::String& path,
                      const Entry& expected)
    {
        auto file = ItemVerifierFile::open (folder, name);

        if (file == nullptr)
            return differ (path, "cannot be read");

        if (const auto problem = file->protectionProblem(); problem.isNotEmpty())
            return differ (path, problem);

        if (file->size() != expected.size)
            return differ (path, "changed (size)");

        // One that takes a single read is hashed at once, so that only the larger files wait
        // for the workers with their descriptors open.
        if (expected.size <= (juce::int64) chunkSize)
        {
            std::vector<juce::String> digests;

            if (expected.size > 0)
                digests.push_back (blockDigest (*file, 0, buffer));

            if (ContentDigest::ofBlockDigests (digests) != expected.sha256)
                differ (path, "changed");

            return;
        }

        work.findings.push_back ({ path, "changed", &work.files.emplace_back (std::move (file), expected) });
    }

    void differ (const juce::String& path, const juce::String& what)
    {
        if (work.settled)
            return;

        work.findings.push_back ({ path, what });
        work.settled = firstOnly;
    }

    ItemWork& work;
    const bool firstOnly;
    juce::HeapBlock<char> buffer;
};

// Everything that costs no reading of content; the files to hash are left open in work.
void survey (ItemWork& work, const ItemVerifier::Request& request, const juce::File& folder,
             const juce::String& itemName, ItemVerifier::Depth depth)
{
    auto& report = work.report;

    if (folder == juce::File())
    {
        report.verdict = ItemVerifier::Verdict::unreadable;
        report.reason = ArchiveInstaller::noFolderReason;
        return;
    }

    const auto pluginFolder = FolderHandle::open (folder, false, &report.reason);

    if (! pluginFolder.isOpen())
    {
        report.verdict = errno == ENOENT ? ItemVerifier::Verdict::notInstalled : ItemVerifier::Verdict::unreadable;

        if (report.verdict == ItemVerifier::Verdict::notInstalled)
            report.reason = {};

        return;
    }

    if (pluginFolder.kindOf (itemName) == FolderHandle::Kind::missing)
        return;

    work.tree = entriesOf (request.archive, request.size, request.digests, itemName);

    if (work.tree.empty())
    {
        report.verdict = ItemVerifier::Verdict::unreadable;
        report.reason = "the archive is damaged";
        return;
    }

    report.verdict = ItemVerifier::Verdict::intact;
    Comparison (work, depth).compare (pluginFolder, itemName, itemName);
    report.leftAsItIs = ArchiveInstaller (folder, itemName).whyLeftAsItIs();
}

// Hashes the blocks of every item's files on every core, each block read once. A file's
// hashing stops at its first block that differs, and an item's once its verdict is known.
void hashAll (std::deque<ItemWork>& items, ItemVerifier::Depth depth)
{
    struct Block
    {
        ItemWork& item;
        HashedFile& file;
        size_t index;
    };

    std::vector<Block> blocks;

    for (auto& item : items)
        for (auto& file : item.files)
            for (size_t index = 0; index < file.found.size(); ++index)
                blocks.push_back ({ item, file, index });

    std::vector<juce::HeapBlock<char>> buffers (ContentDigest::workersFor (blocks.size()));

    ContentDigest::onEveryCore (blocks.size(),
                                [&] (size_t task, size_t worker)
                                {
                                    auto& [item, file, index] = blocks[task];

                                    if (item.settled || file.differs)
                                        return;

                                    const auto digest = blockDigest (*file.file, index, buffers[worker]);
                                    const auto& carried = file.expected.blocks;
                                    file.found[index] = digest;

                                    if (digest.isEmpty() || (! carried.empty() && digest != carried[index]))
                                    {
                                        file.differs = true;
                                        item.settled = item.settled || depth == ItemVerifier::Depth::intactOrNot;
                                    }
                                });
}

void finish (ItemWork& work, ItemVerifier::Depth depth)
{
    auto& report = work.report;

    for (const auto& finding : work.findings)
    {
        if (finding.hashed != nullptr && ! finding.hashed->differsFromExpected())
            continue;

        // Blocks already being hashed when the verdict became known may find more.
        if (depth == ItemVerifier::Depth::intactOrNot && ! report.differences.isEmpty())
            break;

        if (report.differences.size() < ItemVerifier::mostDifferences)
            report.differences.add (finding.path + ": " + finding.what);
        else
            ++report.furtherDifferences;
    }

    if (report.verdict == ItemVerifier::Verdict::intact && ! report.differences.isEmpty())
        report.verdict = ItemVerifier::Verdict::modified;
}
}  // namespace

ItemVerifier::ItemVerifier (const juce::File& pluginFolder, const juce::String& item)
    : folder (pluginFolder), itemName (item)
{
}

ItemVerifier::Report ItemVerifier::verify (const void* archive, size_t size, Digests digests, Depth depth) const
{
    return verify ({ { this, archive, size, digests } }, depth).front();
}

std::vector<ItemVerifier::Report> ItemVerifier::verify (const std::vector<Request>& requests, Depth depth)
{
    std::deque<ItemWork> items (requests.size());

    ContentDigest::onEveryCore (requests.size(),
                                [&] (size_t index, size_t)
                                {
                                    const auto& request = requests[index];
                                    survey (items[index], request, request.item->folder, request.item->itemName, depth);
                                });

    hashAll (items, depth);

    std::vector<Report> reports;

    for (auto& item : items)
    {
        finish (item, depth);
        reports.push_back (std::move (item.report));
    }

    return reports;
}
