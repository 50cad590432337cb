// Any bytes as the names a folder's owner gives entries and link targets: a tree of them
// is built beside and inside an installed item, then verified, cleaned up, walked through
// and uninstalled. Nothing may crash or overrun (the sanitizers watch every string made),
// every report must be plain text on one line, the item must go, and every entry beside
// it must stay.
#include "install/item/ArchiveInstaller.h"
#include "install/fs/FolderHandle.h"
#include "install/item/ItemVerifier.h"
#include "install/archive/ContentDigest.h"
#include "install/text/TextDecoding.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
const juce::File& scratch()
{
    const juce::File shm ("/dev/shm");
    const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
    static const auto folder = base.getChildFile ("plugin-manager-fuzz-names-" + juce::String ((int) getpid()));
    return folder;
}

const juce::MemoryBlock& archive()
{
    static const auto block = []
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream ("module", 6, true), 9, "Item.vst3/Contents/module",
                          juce::Time (2024, 0, 1, 12, 0));
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }();
    return block;
}

// Names no well-formed text has, mixed with what the input brings.
const std::vector<std::string> hostileNames { "\xc0\xae", "\xc0\xae\xc0\xae", "\xc0\xaf", "\xe0\x80\xaf", "\x80",
                                              "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf0\x80\x80\x80" "AAAA",
                                              std::string (255, '\xf0'), "\n\x1b[2J", "\xc2\x9b" };

// One entry name from the input: never empty, never "." or "..", no "/", at most 255 bytes.
std::string nameFrom (std::string bytes, unsigned char pick)
{
    if (bytes.empty())
        return hostileNames[pick % hostileNames.size()];

    for (auto& c : bytes)
        if (c == '/')
            c = '\x80';

    if (bytes == "." || bytes == "..")
        bytes += '\xff';

    return bytes.substr (0, 255);
}

struct Tree
{
    std::string plugins, item, links;
    std::string current = item + "/Contents";
    int outside = 0, inside = 0, linkCount = 0;

    void add (unsigned char op, const std::string& bytes)
    {
        const auto name = nameFrom (bytes, op);

        switch (op % 5)
        {
            case 0: outside += make (plugins + "/" + name, false); break;
            case 1: inside += make (current + "/" + name, false); break;
            case 2:
                if (make (current + "/" + name, true))
                {
                    ++inside;
                    current += "/" + name;
                }
                break;
            case 3:
                if (::symlink (bytes.substr (0, 4095).c_str(), (links + "/" + std::to_string (linkCount)).c_str()) == 0)
                    ++linkCount;
                break;
            default: outside += make (plugins + "/" + name, true); break;
        }
    }

    static int make (const std::string& path, bool folder)
    {
        if (folder)
            return ::mkdir (path.c_str(), 0755) == 0 ? 1 : 0;

        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && ::close (fd) == 0 ? 1 : 0;
    }
};

int entriesIn (const FolderHandle& folder)
{
    return (int) folder.childNames().size();
}

void checkText (const juce::String& text)
{
    if (! TextDecoding::isStrictUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        std::abort();
}

// Shown text is well-formed, holds no control character, and shows as it is. It may hold
// names already shown, whose backslashes stand doubled, so only its controls are asked after.
void checkShown (const juce::String& text)
{
    checkText (text);

    if (text.containsAnyOf ("\n\r\x1b") || text != TextDecoding::withoutControls (text))
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto base = scratch();
    const auto plugins = base.getChildFile ("plugins");
    FolderHandle::open (base, false).removeContents();
    plugins.createDirectory();
    base.getChildFile ("links").createDirectory();

    const ArchiveInstaller installer (plugins, "Item.vst3");

    if (installer.install (archive().getData(), archive().getSize()).failed())
        std::abort();

    Tree tree { plugins.getFullPathName().toStdString(), installer.target().getFullPathName().toStdString(),
                base.getChildFile ("links").getFullPathName().toStdString() };

    // Records: an operation byte, then the name's bytes up to a NUL.
    for (size_t i = 0; i < size;)
    {
        const auto op = data[i++];
        const auto start = i;

        while (i < size && data[i] != 0)
            ++i;

        tree.add (op, std::string (reinterpret_cast<const char*> (data + start), i - start));
        ++i;
    }

    static const auto digests = ContentDigest::of ("module", 6) + "  Item.vst3/Contents/module\n";
    const auto report = ItemVerifier (plugins, "Item.vst3")
                            .verify (archive().getData(), archive().getSize(),
                                     { digests.toRawUTF8(), digests.getNumBytesAsUTF8() });

    if ((tree.inside > 0) != (report.verdict == ItemVerifier::Verdict::modified))
        std::abort();

    for (const auto& difference : report.differences)
        checkShown (difference);

    for (const auto& leftover : installer.removeLeftovers())
        checkShown (leftover.why);

    for (int link = 0; link < tree.linkCount; ++link)
    {
        juce::String why;
        FolderHandle::open (base.getChildFile ("links/" + juce::String (link) + "/sub"), false, &why);
        checkText (why);
        checkShown (TextDecoding::escaped (why));
    }

    const auto pluginFolder = FolderHandle::open (plugins, false);

    if (installer.uninstall().failed() || installer.target().exists() || entriesIn (pluginFolder) != tree.outside)
        std::abort();

    for (const auto& name : pluginFolder.childNames())
        checkShown (name.shown());

    return 0;
}
