// Verifying an installed item against its archive: every way an item can differ.
#include "helpers/ScratchFolder.h"
#include "helpers/TestArchive.h"
#include "install/item/ArchiveInstaller.h"
#include "install/archive/ContentDigest.h"
#include "install/archive/EntryInflater.h"
#include "install/fs/FailureReason.h"
#include "install/item/ItemVerifier.h"
#include "install/archive/Sha256.h"

#include <catch2/catch_test_macros.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// CRC-32 is linear: four bytes after any prefix give any CRC wanted.
juce::MemoryBlock withCrcOf (const juce::String& original, const juce::String& prefix)
{
    // Builds the reflected CRC-32 table from polynomial 0xedb88320. The top bytes of its 256
    // entries are all distinct, so the backward search below always finds exactly one index.
    std::array<juce::uint32, 256> table {};

    for (juce::uint32 i = 0; i < 256; ++i)
    {
        auto c = i;

        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) != 0 ? (c >> 1) ^ 0xedb88320u : c >> 1;

        table[i] = c;
    }

    // The CRC register value the original bytes leave behind, before the final inversion; the
    // forged bytes must drive the register to this same value.
    auto wanted = EntryInflater::checksum (0, original.toRawUTF8(), (size_t) original.length()) ^ 0xffffffffu;

    // Each step undoes one byte of the table-driven update, working backwards from the wanted
    // register. The entry whose top byte matches gives that byte's index, and shifting it out
    // leaves the register as it stood one byte earlier.
    for (int step = 0; step < 4; ++step)
    {
        const auto index = (juce::uint32) (
            std::find_if (table.begin(), table.end(), [&] (auto t) { return (t >> 24) == (wanted >> 24); })
            - table.begin());
        wanted = ((wanted ^ table[index]) << 8) | index;
    }

    // XOR with the register left by the prefix gives the four bytes that carry it to the wanted
    // value, appended least significant first as the reflected update consumes them. A
    // 14-character prefix thus yields 18 bytes, the length of the 18-character original used
    // below.
    const auto patch = wanted ^ EntryInflater::checksum (0, prefix.toRawUTF8(), (size_t) prefix.length()) ^ 0xffffffffu;
    juce::MemoryBlock forged (prefix.toRawUTF8(), (size_t) prefix.length());

    const juce::uint8 bytes[] { (juce::uint8) patch, (juce::uint8) (patch >> 8), (juce::uint8) (patch >> 16),
                                (juce::uint8) (patch >> 24) };
    forged.append (bytes, sizeof (bytes));

    return forged;
}
}  // namespace

TEST_CASE ("Verifying tells an intact item from every kind of damage", "[verify]")
{
    ScratchFolder scratch;
    const auto plugins = scratch / "plugins";
    // The trailing slash with empty content makes Resources an empty folder entry, so its removal
    // can be detected on its own.
    const std::initializer_list<std::pair<const char*, const char*>> entries { { "Item.vst3/Contents/module",
                                                                                 "the module's bytes" },
                                                                               { "Item.vst3/Contents/Resources/", "" },
                                                                               { "Item.vst3/Contents/info", "about" } };
    const auto archive = zipOf (entries);
    const auto digests = digestsOf (entries);
    const auto item = plugins.getChildFile ("Item.vst3/Contents");
    const ItemVerifier verifier (plugins, "Item.vst3");
    // Each call checks the tree as it stands at that moment, which is why the sections can damage
    // it and call verify again.
    const auto verify = [&] { return verifier.verify (archive.getData(), archive.getSize(), digestsIn (digests)); };

    // Before any install the item is absent, which has its own verdict rather than counting as
    // modified.
    CHECK (verify().verdict == ItemVerifier::Verdict::notInstalled);
    REQUIRE (ArchiveInstaller (plugins, "Item.vst3").install (archive.getData(), archive.getSize()));
    CHECK (verify().verdict == ItemVerifier::Verdict::intact);
    CHECK (verify().differences.isEmpty());

    // True only when the report says modified with exactly one difference equal to what; INFO
    // prints every difference if a check fails.
    const auto modifiedAt = [&] (const juce::String& what)
    {
        const auto report = verify();
        INFO (report.differences.joinIntoString ("; "));
        return report.verdict == ItemVerifier::Verdict::modified && report.differences.size() == 1
            && report.differences[0] == what;
    };

    SECTION ("one byte changed in the module")
    {
        // Same length, so the sizes agree and only the content check can catch it; the message is
        // plain changed, not changed (size).
        REQUIRE (item.getChildFile ("module").replaceWithText ("the module's byteS"));
        CHECK (modifiedAt ("Item.vst3/Contents/module: changed"));
    }

    SECTION ("a module forged to the same size and CRC-32")
    {
        const juce::String original ("the module's bytes");
        // Fourteen characters plus four patch bytes match the original's 18, so size and CRC-32
        // both agree and only the SHA-256 digests can reveal the change.
        const auto forged = withCrcOf (original, "evil module!!!");
        REQUIRE (forged.getSize() == (size_t) original.length());
        REQUIRE (EntryInflater::checksum (0, forged.getData(), forged.getSize())
                 == EntryInflater::checksum (0, original.toRawUTF8(), (size_t) original.length()));
        REQUIRE (item.getChildFile ("module").replaceWithData (forged.getData(), forged.getSize()));
        CHECK (modifiedAt ("Item.vst3/Contents/module: changed"));
    }

    SECTION ("an entry someone else owns, or may write")
    {
        // 0666 lets group and others write, and 04644 adds the set-user-ID bit; each is reported
        // with the mode found and the 0644 expected. The mode is put back before the owner change
        // so each check sees a single difference.
        REQUIRE (chmod (item.getChildFile ("module").getFullPathName().toRawUTF8(), 0666) == 0);
        CHECK (modifiedAt ("Item.vst3/Contents/module: mode 0666, not 0644"));
        REQUIRE (chmod (item.getChildFile ("module").getFullPathName().toRawUTF8(), 04644) == 0);
        CHECK (modifiedAt ("Item.vst3/Contents/module: mode 4644, not 0644"));
        REQUIRE (chmod (item.getChildFile ("module").getFullPathName().toRawUTF8(), 0644) == 0);
        // The owner of the Contents folder itself is changed, and the difference is reported on
        // that folder with the owner's name.
        REQUIRE (chown (item.getFullPathName().toRawUTF8(), 65534, 65534) == 0);
        CHECK (modifiedAt ("Item.vst3/Contents: owned by " + FailureReason::ownerName (65534)));
    }

    SECTION ("a file removed, or grown")
    {
        // Deleted, then recreated with longer text: first missing, then a size change, each the
        // only difference.
        REQUIRE (item.getChildFile ("info").deleteFile());
        CHECK (modifiedAt ("Item.vst3/Contents/info: missing"));
        REQUIRE (item.getChildFile ("info").replaceWithText ("about more"));
        CHECK (modifiedAt ("Item.vst3/Contents/info: changed (size)"));
    }

    SECTION ("an extra file, or an empty folder gone")
    {
        // A file the archive does not list is reported. Deleting Resources then takes that file
        // with it, leaving only the missing empty folder.
        REQUIRE (item.getChildFile ("Resources/extra").create());
        CHECK (modifiedAt ("Item.vst3/Contents/Resources/extra: not part of the product"));
        REQUIRE (item.getChildFile ("Resources").deleteRecursively());
        CHECK (modifiedAt ("Item.vst3/Contents/Resources: missing"));
    }

    SECTION ("a link in place of a file, even to an identical one")
    {
        // The link points at a byte-for-byte copy, so following it would show the right content;
        // the link itself is the difference.
        const auto copy = scratch / "copy";
        REQUIRE (item.getChildFile ("module").copyFileTo (copy));
        REQUIRE (item.getChildFile ("module").deleteFile());
        REQUIRE (copy.createSymbolicLink (item.getChildFile ("module"), true));
        CHECK (modifiedAt ("Item.vst3/Contents/module: a link or special file"));
    }

    SECTION ("a file where a folder belongs")
    {
        REQUIRE (item.getChildFile ("Resources").deleteRecursively());
        // Resources comes back as an empty file where the folder was.
        REQUIRE (item.getChildFile ("Resources").create());
        CHECK (modifiedAt ("Item.vst3/Contents/Resources: a file, not a folder"));
    }

    SECTION ("nothing is written, and the differences named are bounded")
    {
        // Twenty extra files exceed the cap, so the report names mostDifferences of them and
        // counts the rest. The snapshots before and after show that verify writes nothing.
        for (int i = 0; i < 20; ++i)
            REQUIRE (item.getChildFile ("extra" + juce::String (i)).create());

        const auto before = scratch.snapshot();
        const auto report = verify();
        CHECK (report.differences.size() == ItemVerifier::mostDifferences);
        CHECK (report.furtherDifferences == 20 - ItemVerifier::mostDifferences);
        CHECK (scratch.snapshot() == before);
    }
}

TEST_CASE ("A file's digest is the SHA-256 of its blocks' digests, the same hashed side by side or read in turn",
           "[verify]")
{
    // Two full blocks plus 5 bytes, so the last block is partial.
    juce::MemoryBlock content (2 * ContentDigest::blockSize + 5);
    juce::Random (7).fillBitsRandomly (content.getData(), content.getSize());
    const auto* bytes = static_cast<const char*> (content.getData());

    // The expected digest is rebuilt by hand: each block's SHA-256 followed by a newline, then the
    // SHA-256 of that whole list.
    juce::String list;

    for (size_t start = 0; start < content.getSize(); start += ContentDigest::blockSize)
        list << Sha256::of (bytes + start, std::min (ContentDigest::blockSize, content.getSize() - start)) << "\n";

    const auto expected = Sha256::of (list.toRawUTF8(), list.getNumBytesAsUTF8());
    // Each call reads a fresh stream. The stated size must equal the stream's length exactly: one
    // byte short or one byte over gives no digest.
    const auto streamed = [&] (juce::int64 size)
    {
        juce::MemoryInputStream in (content, false);
        return ContentDigest::of (in, size);
    };

    CHECK (ContentDigest::of (bytes, content.getSize()) == expected);
    CHECK (streamed ((juce::int64) content.getSize()) == expected);
    CHECK_FALSE (streamed ((juce::int64) content.getSize() - 1).has_value());
    CHECK_FALSE (streamed ((juce::int64) content.getSize() + 1).has_value());
    // Empty content has no blocks, so the list is empty and the digest is the SHA-256 of nothing.
    CHECK (ContentDigest::of ("", 0) == Sha256::of ("", 0));

    // Flipping the last byte changes only the partial block, which shows that it takes part in the
    // digest.
    static_cast<char*> (content.getData())[content.getSize() - 1] ^= 1;
    CHECK (ContentDigest::of (bytes, content.getSize()) != expected);
}

TEST_CASE ("One byte changed in the first, a middle or the last partial block of a module is found", "[verify]")
{
    ScratchFolder scratch;
    const auto plugins = scratch / "plugins";
    const auto blockSize = ContentDigest::blockSize;
    // When blockSize is a multiple of 16, 2 * blockSize / 16 copies of 16 characters fill two
    // blocks exactly, and tail. adds a 5-byte third block.
    const auto module = juce::String::repeatedString ("0123456789abcdef", (int) (2 * blockSize / 16)) + "tail.";
    const std::initializer_list<std::pair<const char*, const char*>> entries {
        { "Item.vst3/Contents/module", module.toRawUTF8() }, { "Item.vst3/Contents/info", "about" }
    };
    const auto archive = zipOf (entries);
    const auto digests = digestsOf (entries);
    const ItemVerifier verifier (plugins, "Item.vst3");
    const auto verify = [&] (ItemVerifier::Depth depth)
    { return verifier.verify (archive.getData(), archive.getSize(), digestsIn (digests), depth); };
    const auto installed = plugins.getChildFile ("Item.vst3/Contents/module").getFullPathName();
    // Reads one byte at offset, flips its lowest bit and writes it back in place, so calling it
    // twice restores the file; it returns false if open, read or write fails.
    const auto flipByteAt = [&] (size_t offset)
    {
        const auto fd = ::open (installed.toRawUTF8(), O_RDWR);
        char byte = 0;
        const auto flipped = fd >= 0 && ::pread (fd, &byte, 1, (off_t) offset) == 1
                          && (byte ^= 1, ::pwrite (fd, &byte, 1, (off_t) offset) == 1);
        ::close (fd);
        return flipped;
    };

    REQUIRE (ArchiveInstaller (plugins, "Item.vst3").install (archive.getData(), archive.getSize()));
    REQUIRE (verify (ItemVerifier::Depth::everyDifference).verdict == ItemVerifier::Verdict::intact);
    REQUIRE (verify (ItemVerifier::Depth::intactOrNot).verdict == ItemVerifier::Verdict::intact);

    // Offset 0 lies in the first block, blockSize + 7 in the second, and 2 * blockSize + 4 is the
    // last byte of the 5-byte partial block. After each check the byte is flipped back, and the
    // item must be intact again.
    for (const auto offset : { (size_t) 0, blockSize + 7, 2 * blockSize + 4 })
    {
        INFO ("the byte at " << (juce::int64) offset);
        REQUIRE (flipByteAt (offset));
        const auto report = verify (ItemVerifier::Depth::everyDifference);
        CHECK (report.differences == juce::StringArray ("Item.vst3/Contents/module: changed"));
        CHECK (verify (ItemVerifier::Depth::intactOrNot).verdict == ItemVerifier::Verdict::modified);
        REQUIRE (flipByteAt (offset));
        CHECK (verify (ItemVerifier::Depth::intactOrNot).verdict == ItemVerifier::Verdict::intact);
    }

    SECTION ("every difference is counted, unless only intact-or-not is asked")
    {
        // Two same-size changes at once: about becomes abort, and the second block's first byte
        // flips. everyDifference lists both, while intactOrNot stops at the first.
        REQUIRE (flipByteAt (blockSize));
        REQUIRE (plugins.getChildFile ("Item.vst3/Contents/info").replaceWithText ("abort"));
        CHECK (verify (ItemVerifier::Depth::everyDifference).differences
               == juce::StringArray ("Item.vst3/Contents/info: changed", "Item.vst3/Contents/module: changed"));
        CHECK (verify (ItemVerifier::Depth::intactOrNot).differences.size() == 1);
    }

    SECTION ("blocks' digests that do not make the file's digest are a damaged archive")
    {
        // Zeroing the first 64 characters of the digest list leaves digests that no longer fit
        // together, which counts as a damaged archive, not a modified item.
        const auto forged =
            digests.replaceFirstOccurrenceOf (digests.substring (0, 64), juce::String::repeatedString ("0", 64));
        const auto report = verifier.verify (archive.getData(), archive.getSize(), digestsIn (forged));
        CHECK (report.verdict == ItemVerifier::Verdict::unreadable);
        CHECK (report.reason == "the archive is damaged");
    }
}
