/*
 * Drives installs and uninstalls through TestInstaller, whose screen keeps a selection flag, a
 * folder and a status for each format (0 VST3, 1 CLAP, 2 AAX), and through ArchiveInstaller and
 * InstallPass directly on small archives built by zipOf. The cases check the tree each item
 * unpacks to, entry times and modes, and that one failing format fails the whole pass. They also
 * check that links, names that would leave the item, corrupt data and truncated archives are
 * refused without touching the earlier item. Several cases patch one field of an archive's central
 * directory in place, and scratch snapshots taken before and after show where nothing on disk may
 * change.
 */
#include "helpers/TestArchive.h"
#include "helpers/TestInstaller.h"
#include "install/item/ArchiveInstaller.h"
#include "install/archive/EntryInflater.h"
#include "install/pass/InstallPass.h"
#include "install/scope/InstallScope.h"

#include "BinaryData.h"

#include <catch2/catch_test_macros.hpp>
#include <catch2/generators/catch_generators.hpp>

#include <sys/stat.h>

#include <tuple>

namespace
{
// Lists every file and folder below item relative to item's parent, so each line begins with the
// item's own name. Folders end in a slash, files carry a space and their size, and the lines are
// sorted case-sensitively.
juce::StringArray treeOf (const juce::File& item)
{
    juce::StringArray lines;

    for (const auto& entry : juce::RangedDirectoryIterator (item, true, "*", juce::File::findFilesAndDirectories))
        lines.add (entry.getFile().getRelativePathFrom (item.getParentDirectory())
                   + (entry.isDirectory() ? "/" : " " + juce::String (entry.getFileSize())));

    lines.sort (false);
    return lines;
}

bool installFrom (const ArchiveInstaller& installer, const juce::MemoryBlock& archive)
{
    return installer.install (archive.getData(), archive.getSize());
}

// The central directory's copy of a 32-bit field of the archive's last entry.
juce::uint8* lastEntryField (juce::MemoryBlock& archive, size_t field)
{
    // Counts back from the end over the 22-byte end-of-central-directory record, the last 46-byte
    // central header and a 24-byte name, then adds the field's offset in that header (10 method,
    // 16 CRC, 20 compressed size, 24 stated size, 38 external attributes). This holds only for an
    // archive with no comment whose last entry has a 24-byte name and no extra field or entry
    // comment.
    return static_cast<juce::uint8*> (archive.getData()) + archive.getSize() - 22 - 46 - 24 + field;
}

void addTo (juce::uint8* field, juce::int64 amount)
{
    // Adds amount to the little-endian 32-bit value, wrapping modulo 2^32, and writes it back
    // least significant byte first.
    const auto value = (juce::uint32) ((juce::int64) juce::ByteOrder::littleEndianInt (field) + amount);

    for (int byte = 0; byte < 4; ++byte)
        field[byte] = (juce::uint8) (value >> (8 * byte));
}

}  // namespace

TEST_CASE ("Installing unpacks each selected format into its folder", "[install]")
{
    TestInstaller installer;
    auto& screen = installer.start();

    // Selects all three formats; each section then inspects the state this pass left.
    REQUIRE (installer.pass ({ 0, 1, 2 }));

    // Archive names may use backslashes, yet the installed tree must be made of slash-separated
    // folders. Two sizes are read back from disk rather than fixed.
    SECTION ("the VST3 bundle tree, with no backslash in any name")
    {
        // Laid out as a table: one line per file of the bundle.
        // clang-format off
        CHECK (treeOf (installer.target (0)) == juce::StringArray {
                   "Glass Tundra Lights.vst3/Contents/",
                   "Glass Tundra Lights.vst3/Contents/Resources/",
                   "Glass Tundra Lights.vst3/Contents/Resources/moduleinfo.json " + juce::String (installer.target (0).getChildFile ("Contents/Resources/moduleinfo.json").getSize()),
                   "Glass Tundra Lights.vst3/Contents/x86_64-win/",
                   "Glass Tundra Lights.vst3/Contents/x86_64-win/Glass Tundra Lights.vst3 16909792",
                   "Glass Tundra Lights.vst3/Plugin.ico " + juce::String (installer.target (0).getChildFile ("Plugin.ico").getSize()),
                   "Glass Tundra Lights.vst3/desktop.ini 80" });
        // clang-format on
    }

    SECTION ("every file has its archive entry's time")
    {
        // Reads the same VST3 archive again to compare each installed file's modification and
        // access times with its entry's time. Folders are skipped, and four files match the four
        // file lines of the tree.
        juce::ZipFile zip (new juce::MemoryInputStream (BinaryData::vst3_zip, (size_t) BinaryData::vst3_zipSize, false),
                           true);
        int files = 0;

        for (int index = 0; index < zip.getNumEntries(); ++index)
        {
            const auto* entry = zip.getEntry (index);
            // Backslashes become slashes so that an entry name maps onto its installed path.
            const auto file = installer.folder (0).getChildFile (entry->filename.replaceCharacter ('\\', '/'));

            if (file.existsAsFile())
            {
                INFO (entry->filename);
                ++files;
                CHECK (file.getLastModificationTime() == entry->fileTime);
                CHECK (file.getLastAccessTime() == entry->fileTime);
            }
        }

        CHECK (files == 4);
    }

    SECTION ("the CLAP item is a single file")
    {
        CHECK (installer.target (1).existsAsFile());
        CHECK (installer.target (1).getSize() == 16556512);
        // Hidden files are left out of this count, unlike the leftovers check below, so only the
        // item itself is counted.
        CHECK (installer.folder (1).getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                           | juce::File::ignoreHiddenFiles)
               == 1);
    }

    SECTION ("the AAX module lands in a folder the archive never names")
    {
        CHECK (installer.target (2).getChildFile ("Contents/x64/Glass Tundra Lights.aaxplugin").getSize() == 16692840);
    }

    SECTION ("every processed format ends deselected, so a second click processes nothing and fails")
    {
        CHECK (screen.selected == std::array<bool, 3> { false, false, false });
        // Nothing is selected after the pass, so a second run has nothing to do and reports
        // failure, as an empty selection does below.
        screen.runInstallOrUninstall();
        CHECK_FALSE (installer.lastResult());
    }

    SECTION ("no staging leftovers stay behind")
    {
        // Counting hidden entries too, each format folder holds only its item, so no staging
        // folder is left behind.
        for (int index = 0; index < 3; ++index)
            CHECK (installer.folder (index).getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1);
    }

    SECTION ("reinstalling removes what only the earlier install had")
    {
        // A file that only the earlier install had. The reinstall replaces the item as a whole
        // instead of unpacking over it, so this file is gone while the archive's files remain.
        const auto stray = installer.target (0).getChildFile ("Contents/old-only.txt");
        REQUIRE (ScratchFolder::write (stray, "old"));
        REQUIRE (installer.pass ({ 0 }));
        CHECK_FALSE (stray.exists());
        CHECK (installer.target (0).getChildFile ("desktop.ini").getSize() == 80);
    }

    SECTION ("uninstalling removes the items and keeps the folders")
    {
        // Passing true as the second argument makes the pass uninstall the selected formats.
        REQUIRE (installer.pass ({ 0, 1, 2 }, true));

        for (int index = 0; index < 3; ++index)
        {
            CHECK_FALSE (installer.target (index).exists());
            CHECK (installer.folder (index).isDirectory());
            CHECK (screen.statusText (index) == "NOT INSTALLED");
        }
    }
}

TEST_CASE ("The result of a pass", "[install]")
{
    TestInstaller installer;
    auto& screen = installer.start();

    SECTION ("nothing selected: failure, and nothing on disk changes")
    {
        // An empty selection fails and leaves the snapshot unchanged.
        const auto before = installer.scratch.snapshot();
        CHECK_FALSE (installer.pass ({}));
        CHECK (installer.scratch.snapshot() == before);
    }

    SECTION ("uninstalling what is not there succeeds")
    {
        // Uninstalling a format that was never installed counts as success.
        CHECK (installer.pass ({ 1 }, true));
    }

    SECTION ("one failing format makes the whole pass a failure, even when a later one succeeds")
    {
        // A file where the VST3 folder should be.
        REQUIRE (installer.folder (0).getParentDirectory().createDirectory());
        // The VST3 folder path is a file, so format 0 fails. Format 1 is still installed, the file
        // keeps its text, and every selection is cleared although the pass failed.
        REQUIRE (installer.folder (0).replaceWithText ("not a folder"));

        CHECK_FALSE (installer.pass ({ 0, 1 }));
        CHECK (installer.target (1).existsAsFile());
        CHECK (installer.folder (0).loadFileAsString() == "not a folder");
        CHECK (screen.selected == std::array<bool, 3> { false, false, false });
    }

    SECTION ("formats that share a missing plug-in folder make it together and all install")
    {
        // The formats are installed side by side; each round races them to make the
        // same folders again.
        const auto shared = installer.scratch / "shared";

        // All three formats point at one folder, which is deleted each round, so every pass makes
        // the same folders from several formats at once. Five rounds give the race more than one
        // chance to show.
        for (auto& formatFolder : screen.formatFolders)
            formatFolder = shared.getChildFile ("one/plug-in/folder");

        for (int round = 0; round < 5; ++round)
        {
            REQUIRE (shared.deleteRecursively());
            CHECK (installer.pass ({ 0, 1, 2 }));

            for (int index = 0; index < 3; ++index)
                CHECK (installer.target (index).exists());
        }
    }

    SECTION ("a format without a folder fails and touches nothing")
    {
        // An empty File as the AAX folder makes both install and uninstall fail before anything is
        // written.
        screen.formatFolders[2] = juce::File();
        const auto before = installer.scratch.snapshot();

        CHECK_FALSE (installer.pass ({ 2 }));
        CHECK_FALSE (installer.pass ({ 2 }, true));
        CHECK (installer.scratch.snapshot() == before);
    }
}

TEST_CASE ("A symbolic link named like the item is replaced or removed as a link", "[install]")
{
    TestInstaller installer;
    installer.start();

    const auto outside = installer.scratch / "outside";
    REQUIRE (ScratchFolder::write (outside.getChildFile ("keep.txt"), "mine"));
    REQUIRE (installer.folder (0).createDirectory());
    // The item's name in the VST3 folder is a link to a folder outside that holds keep.txt.
    REQUIRE (outside.createSymbolicLink (installer.target (0), true));

    SECTION ("uninstall")
    {
        CHECK (installer.pass ({ 0 }, true));
        CHECK_FALSE (installer.target (0).isSymbolicLink());
        CHECK_FALSE (installer.target (0).exists());
    }

    SECTION ("install")
    {
        CHECK (installer.pass ({ 0 }));
        CHECK_FALSE (installer.target (0).isSymbolicLink());
        CHECK (installer.target (0).getChildFile ("desktop.ini").existsAsFile());
        CHECK_FALSE (outside.getChildFile ("desktop.ini").exists());
    }

    // Whichever section ran, the link was handled as a link: outside still holds only keep.txt,
    // unchanged, and nothing was written through it.
    CHECK (outside.getChildFile ("keep.txt").loadFileAsString() == "mine");
    CHECK (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1);
}

TEST_CASE ("Archives whose entries would leave the item are refused", "[install]")
{
    ScratchFolder scratch;
    const auto folder = scratch / "CLAP";
    const ArchiveInstaller installer (folder, "Item.clap");
    // An earlier install is in place so that each refusal can be shown to leave it untouched.
    REQUIRE (installFrom (installer, zipOf ({ { "Item.clap", "earlier" } })));

    const auto check = [&] (const char* entryName)
    {
        INFO (entryName);
        const auto before = scratch.snapshot();
        // Each bad entry travels with a good one, so the whole archive must be refused: the
        // snapshot and the earlier content stay as they were.
        CHECK_FALSE (installFrom (installer, zipOf ({ { "Item.clap", "new" }, { entryName, "evil" } })));
        CHECK (scratch.snapshot() == before);
        CHECK (installer.target().loadFileAsString() == "earlier");
    };

    // Parent steps with either separator, absolute paths in both styles, a sibling and a name
    // sharing the item's prefix, a name that is not valid UTF-8, and parts made only of dots.
    check ("../evil.txt");
    check ("Item.clap/../../evil.txt");
    check ("Item.clap\\..\\..\\evil.txt");
    check ("/tmp/evil.txt");
    check ("C:\\evil.txt");
    check ("Other.clap");
    check ("Item.clap.more/evil.txt");
    check ("Item.clap/\xff\xfe.txt");
    check ("Item.clap/..../x");
    check ("Item.clap/./x");
}

TEST_CASE ("An archive entry that is a symbolic link is neither installed nor expected", "[install]")
{
    ScratchFolder scratch;
    const auto folder = scratch / "VST3";
    const ArchiveInstaller installer (folder, "Item.vst3");
    REQUIRE (installFrom (installer, zipOf ({ { "Item.vst3/a", "earlier" } })));
    const auto before = scratch.snapshot();

    // The last entry's name is 24 bytes long; its central directory record marks it a link.
    auto archive = zipOf ({ { "Item.vst3/a", "new" }, { "Item.vst3/Contents/a.lnk", "/etc" } });
    // Byte 3 of the external attributes, the high byte of the Unix mode kept there, is set so that
    // the entry is marked a link.
    lastEntryField (archive, 38)[3] = 0xa1;

    // Install refuses the archive and writes nothing. The verifier, given digests for both
    // entries, calls the archive unreadable rather than expecting a link.
    CHECK_FALSE (installFrom (installer, archive));
    CHECK (scratch.snapshot() == before);

    const auto digests = digestsOf ({ { "Item.vst3/a", "new" }, { "Item.vst3/Contents/a.lnk", "/etc" } });
    const auto report =
        ItemVerifier (folder, "Item.vst3").verify (archive.getData(), archive.getSize(), digestsIn (digests));
    CHECK (report.verdict == ItemVerifier::Verdict::unreadable);
}

TEST_CASE ("Name parts of nothing but dots are refused where the item is a folder", "[install]")
{
    // Here only the name check stands in the way: every path still lands in the item.
    ScratchFolder scratch;
    const ArchiveInstaller installer (scratch / "VST3", "Item.vst3");
    REQUIRE (installFrom (installer, zipOf ({ { "Item.vst3/a", "earlier" } })));
    const auto before = scratch.snapshot();

    // Each of these names resolves to a place inside the item, so only the name check can refuse
    // it. The normal nested name afterwards installs, showing that the refusals are about the
    // names.
    for (const auto* entryName : { "Item.vst3/..../x", "Item.vst3/./x", "Item.vst3/../Item.vst3/x" })
    {
        INFO (entryName);
        CHECK_FALSE (installFrom (installer, zipOf ({ { "Item.vst3/a", "new" }, { entryName, "x" } })));
        CHECK (scratch.snapshot() == before);
    }

    CHECK (installFrom (installer, zipOf ({ { "Item.vst3/a", "new" }, { "Item.vst3/b/x", "x" } })));
}

TEST_CASE ("Folders are made 0755 and files 0644 whatever the umask", "[install]")
{
    // Runs twice: with no mask, and with a mask that would strip every group and other bit.
    const auto mask = GENERATE (0000, 0077);
    ScratchFolder scratch;
    const ArchiveInstaller installer (scratch / "made/on/the/way", "Item.vst3");
    const auto archive = zipOf ({ { "Item.vst3/a/b", "x" } });

    const auto callers = umask ((mode_t) mask);
    const auto installed = installer.install (archive.getData(), archive.getSize());
    // The caller's umask is put back before the REQUIRE, so a failure cannot leave the mask
    // changed for later tests.
    umask (callers);
    REQUIRE (installed);

    const auto modeOf = [&] (const char* path)
    {
        struct stat info
        {};
        // lstat reports a link as itself, and masking with 07777 keeps the permission and special
        // bits while dropping the file type.
        lstat ((scratch / path).getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 07777;
    };

    // Every folder the install made on the way gets 0755, not only the item's own folders.
    for (const auto* folder : { "made", "made/on/the/way", "made/on/the/way/Item.vst3", "made/on/the/way/Item.vst3/a" })
        CHECK (modeOf (folder) == 0755);

    CHECK (modeOf ("made/on/the/way/Item.vst3/a/b") == 0644);
}

TEST_CASE ("Doubled separators and characters beyond ASCII in entry names", "[install]")
{
    ScratchFolder scratch;
    const ArchiveInstaller installer (scratch / "CLAP", "Item.clap");

    // Backslashes separate the parts, the doubled one counts as a single separator, and the
    // two-byte UTF-8 character keeps its bytes in the installed name.
    CHECK (installFrom (installer, zipOf ({ { "Item.clap\\M\xc3\xbcller\\\\a.txt", "a" } })));
    CHECK (installer.target().getChildFile (juce::String::fromUTF8 ("M\xc3\xbcller/a.txt")).loadFileAsString() == "a");
}

TEST_CASE ("A corrupt archive leaves the earlier install exactly as it was", "[install]")
{
    ScratchFolder scratch;
    const ArchiveInstaller installer (scratch / "CLAP", "Glass Tundra Lights.clap");
    const juce::MemoryBlock good (BinaryData::clap_zip, (size_t) BinaryData::clap_zipSize);
    REQUIRE (installFrom (installer, good));
    const auto earlier = ScratchFolder::contentHash (installer.target());

    // GENERATE runs each section once with each inflater.
    const EntryInflater::ZlibForced zlib (GENERATE (false, true));
    auto bad = good;
    // Field offsets within the last central directory header, for use with lastEntryField.
    const auto crc = 16, compressedSize = 20, statedSize = 24;

    SECTION ("a damaged byte in the middle of the module's data")
    {
        static_cast<char*> (bad.getData())[bad.getSize() / 2] ^= 0x5a;
        CHECK_FALSE (installFrom (installer, bad));
    }

    SECTION ("a CRC that does not match what the data inflates to")
    {
        static_cast<char*> (bad.getData())[14] ^= 0x01;  // the local header's CRC is not read
        // The CRC no longer matches the inflated bytes, although the data itself is intact.
        lastEntryField (bad, crc)[0] ^= 0x01;
        CHECK_FALSE (installFrom (installer, bad));
    }

    SECTION ("a stated size that does not match what the data inflates to, with a matching CRC")
    {
        // One more and one fewer than the real size. The CRC still fits the data, so only the size
        // check can refuse it.
        addTo (lastEntryField (bad, statedSize), GENERATE (1, -1));
        CHECK_FALSE (installFrom (installer, bad));
    }

    SECTION ("an entry whose data ends before its content does")
    {
        // The entry claims 1000 fewer compressed bytes than it needs, so inflating runs out before
        // the content ends.
        addTo (lastEntryField (bad, compressedSize), -1000);
        CHECK_FALSE (installFrom (installer, bad));
    }

    SECTION ("an entry packed in a way no reader here knows")
    {
        const auto method = lastEntryField (bad, 10);
        method[0] = 12;  // bzip2
        CHECK_FALSE (installFrom (installer, bad));
    }

    SECTION ("a truncated archive")
    {
        // Only the first third of the archive is handed over, so the central directory at its end
        // is missing.
        CHECK_FALSE (installer.install (good.getData(), good.getSize() / 3));
    }

    // Whatever the damage, the earlier item's content hash is unchanged and no staging folder
    // remains.
    CHECK (ScratchFolder::contentHash (installer.target()) == earlier);
    CHECK (installer.leftovers().isEmpty());
}

TEST_CASE ("zlib, which builds without ISA-L inflate with, installs the same items", "[install]")
{
    // Installs all three bundled archives into a fresh scratch folder with the chosen inflater and
    // returns that folder, so the two trees can be compared.
    const auto installAll = [] (bool zlib)
    {
        const EntryInflater::ZlibForced forced (zlib);
        auto scratch = std::make_unique<ScratchFolder>();

        for (const auto& [item, data, size] :
             { std::tuple { ".vst3", BinaryData::vst3_zip, BinaryData::vst3_zipSize },
               std::tuple { ".clap", BinaryData::clap_zip, BinaryData::clap_zipSize },
               std::tuple { ".aaxplugin", BinaryData::aax_zip, BinaryData::aax_zipSize } })
            CHECK (ArchiveInstaller (*scratch / "plugins", juce::String ("Glass Tundra Lights") + item)
                       .install (data, (size_t) size));

        return scratch;
    };

    const auto fast = installAll (false);
    const auto zlib = installAll (true);

    CHECK (zlib->snapshot() == fast->snapshot());
    // At least ten entries, so equal snapshots mean more than two near-empty trees.
    CHECK (zlib->snapshot().size() >= 10);
}

TEST_CASE ("Leftovers of an interrupted install are put right at the next start", "[install]")
{
    TestInstaller installer;
    installer.start();
    REQUIRE (installer.pass ({ 1 }));

    const ArchiveInstaller clap (installer.folder (1), "Glass Tundra Lights.clap");
    const auto earlier = ScratchFolder::contentHash (installer.target (1));
    // A folder named as the installer names its staging folders, with a 16-hex-digit suffix.
    const auto staging = installer.folder (1).getChildFile (clap.stagingPrefix() + "0123456789abcdef");

    SECTION ("stopped while unpacking: the staging folder goes")
    {
        REQUIRE (ScratchFolder::write (staging.getChildFile ("Glass Tundra Lights.clap"), "half"));
    }

    SECTION ("stopped between taking the earlier item away and putting the new one in place")
    {
        REQUIRE (staging.createDirectory());
        // The earlier item is moved into staging under earlierItemName with a new item beside it,
        // as if the install stopped mid-swap.
        REQUIRE (installer.target (1).moveFileTo (staging.getChildFile (ArchiveInstaller::earlierItemName)));
        REQUIRE (ScratchFolder::write (staging.getChildFile ("Glass Tundra Lights.clap"), "whole"));
    }

    // As the installer makes them: private to their owner.
    REQUIRE (chmod (staging.getFullPathName().toRawUTF8(), 0700) == 0);
    REQUIRE (clap.leftovers().size() == 1);
    // Dropping the screen and starting again runs the start-up clean-up. In both cases the earlier
    // item is back with its old content and the staging folder is gone.
    installer.screen = nullptr;
    installer.start();

    CHECK (ScratchFolder::contentHash (installer.target (1)) == earlier);
    CHECK (clap.leftovers().isEmpty());
    CHECK (installer.folder (1).getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1);
}

TEST_CASE ("The clean-up takes only folders it made itself", "[install]")
{
    // Named like staging folders: links, and a folder that is not private (an installed
    // item renamed, say). All stay, as does what the links lead to.
    ScratchFolder scratch;
    const ArchiveInstaller installer (scratch / "VST3", "Item.vst3");
    const auto folder = scratch / "VST3";
    REQUIRE (
        ScratchFolder::write (folder.getChildFile (installer.stagingPrefix() + "0123456789abcdef/Item.vst3/a"), "a"));
    REQUIRE (ScratchFolder::write (scratch / "elsewhere/Item.vst3/b", "b"));
    REQUIRE ((scratch / "elsewhere")
                 .createSymbolicLink (folder.getChildFile (installer.stagingPrefix() + "fedcba9876543210"), true));

    // A link to a folder private to this program's user, as a staging folder is.
    REQUIRE (ScratchFolder::write (scratch / "private/keep", "kept"));
    REQUIRE (chmod ((scratch / "private").getFullPathName().toRawUTF8(), 0700) == 0);
    REQUIRE ((scratch / "private")
                 .createSymbolicLink (folder.getChildFile (installer.stagingPrefix() + "00112233445566aa"), true));
    const auto before = scratch.snapshot();

    // None of the three counts as a leftover, and removeLeftovers changes nothing, not even
    // through the links.
    CHECK (installer.leftovers().isEmpty());
    installer.removeLeftovers();
    CHECK (scratch.snapshot() == before);
}

TEST_CASE ("A pass installs and verifies the archives it is handed", "[install]")
{
    ScratchFolder scratch;
    // A machine scope rooted in the scratch folder supplies the settings folder and the plug-in
    // folders the pass uses.
    const auto scope = InstallScope::machine (scratch.applicationData(), scratch.pluginBase());
    const std::initializer_list<std::pair<const char*, const char*>> entries { { "Item.clap", "a small module" } };
    const auto archive = zipOf (entries);
    const auto digests = digestsOf (entries);

    InstallPass::Archives archives;
    // Only CLAP is given an archive, and only CLAP is selected below.
    archives[Format::CLAP] = { archive.getData(), archive.getSize(), digestsIn (digests) };
    const InstallPass pass (scope.settingsFolder(), "Item", scope.folders (true), archives);

    const auto result = pass.run ({ false, true, false }, InstallPass::Mode::install);
    CHECK (result.outcomes[Format::CLAP] == InstallPass::Outcome::succeeded);
    CHECK (scope.defaultFolders()[Format::CLAP].getChildFile ("Item.clap").loadFileAsString() == "a small module");
    CHECK (pass.verify ({ false, true, false })[Format::CLAP].verdict == ItemVerifier::Verdict::intact);
    // Running again over the intact item reports unchanged rather than succeeded.
    CHECK (pass.run ({ false, true, false }, InstallPass::Mode::install, false).outcomes[Format::CLAP]
           == InstallPass::Outcome::unchanged);
}
