// Settings files that others may have written or broken: whatever is in the file,
// the program starts and follows the rules for what it can read.
#include "install/model/FormatFacts.h"
#include "install/scope/SettingsFile.h"
#include "helpers/Mounts.h"
#include "helpers/OtherUsers.h"
#include "helpers/TestInstaller.h"

#include <catch2/catch_test_macros.hpp>

namespace
{
// Writes the given bytes as the settings file, making its folder first, then starts the program.
// The REQUIREs end the section if the file can't be put in place, so no check runs against a
// missing file.
MainComponent& startWith (TestInstaller& installer, const juce::MemoryBlock& content)
{
    const auto file = installer.scratch.settingsFile();
    REQUIRE (file.getParentDirectory().createDirectory());
    REQUIRE (file.replaceWithData (content.getData(), content.getSize()));
    return installer.start();
}

// Passes only the UTF-8 bytes of the text, with no terminating zero, so the file holds exactly the
// characters given.
MainComponent& startWith (TestInstaller& installer, const juce::String& text)
{
    return startWith (installer, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// True when the screen's folders equal the defaults under the scratch plug-in base. This is what
// every unreadable file is expected to leave.
bool keptDefaults (TestInstaller& installer)
{
    return installer.screen->formatFolders == FormatFacts::defaultFolders (installer.scratch.pluginBase());
}
}  // namespace

TEST_CASE ("Unreadable settings files leave the defaults and stay as they are", "[settings][hostile]")
{
    TestInstaller installer;

    SECTION ("empty")
    {
        // A zero-byte file. The size check after starting shows that the defaults were not written
        // back into it.
        REQUIRE (installer.scratch.settingsFile().create());
        installer.start();
        CHECK (keptDefaults (installer));
        CHECK (installer.scratch.settingsFile().getSize() == 0);
    }

    SECTION ("binary")
    {
        // 4096 random bytes from a fixed seed, so every run writes the same noise.
        juce::MemoryBlock noise (4096);
        juce::Random random (7);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        startWith (installer, noise);
        CHECK (keptDefaults (installer));
    }

    SECTION ("elements nested a hundred thousand deep")
    {
        // Each repetition opens an element and none is closed, so nesting reaches 100000 levels.
        // Every level carries a VST3 path, yet the defaults are expected.
        startWith (installer, juce::String::repeatedString ("<a VST3_Path=\"/x\">", 100000));
        CHECK (keptDefaults (installer));
    }

    SECTION ("a NUL by reference, which would cut the path short, or an attribute named twice")
    {
        // An absolute path inside the scratch folder, so any folder a case makes stays within it.
        const auto mine = (installer.scratch / "mine").getFullPathName();

        // The first two texts reference NUL, one in decimal and one in hex. The third references a
        // lone surrogate, and the fourth names VST3_Path twice. readFolders must give no value for
        // any of them, not even a partial set of folders.
        for (const auto& text : { "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/v&#0;/../../x\"/>",
                                  "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/v&#x000;\"/>",
                                  "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/v&#xd800;\"/>",
                                  "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/v\" VST3_Path=\"/x\"/>" })
            CHECK_FALSE (SettingsFile::readFolders ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }).has_value());

        // The doubled attribute again, through a full start. The whole file counts as unreadable
        // rather than one of the two values being picked.
        startWith (installer, "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/v\" VST3_Path=\"/x\"/>");
        CHECK (keptDefaults (installer));
        // An ordinary character reference is still accepted. 26 is the byte length of this
        // literal.
        CHECK (SettingsFile::readFolders ({ "<s VST3_Path=\"/v&#1234;\"/>", 26 }).has_value());
    }
}

TEST_CASE ("Odd but readable settings files are used as they say", "[settings][hostile]")
{
    TestInstaller installer;
    const auto mine = (installer.scratch / "mine").getFullPathName();

    SECTION ("UTF-16 with a byte order mark")
    {
        const auto text = "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/v\"/>";
        juce::MemoryOutputStream out;
        // 0xFF then 0xFE is the little-endian UTF-16 byte order mark. The text follows at two
        // bytes per character.
        out.writeByte ((char) 0xff);
        out.writeByte ((char) 0xfe);
        out.write (text.toUTF16().getAddress(), (size_t) text.length() * 2);
        startWith (installer, out.getMemoryBlock());

        CHECK (installer.folder (0).getFullPathName() == mine + "/v");
    }

    SECTION ("50 MB, most of it one comment")
    {
        // 50 * 1024 * 1024 / 8 = 6553600 copies of the 8-byte "padding " give 52428800 bytes of
        // comment after the settings element.
        startWith (installer, "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/v\"/><!--"
                                  + juce::String::repeatedString ("padding ", 50 * 1024 * 1024 / 8) + "-->");
        CHECK (installer.folder (0).getFullPathName() == mine + "/v");
    }

    SECTION ("thousands of attributes")
    {
        juce::String text ("<Plugin_Manager_Settings");

        // Attributes a0="0" through a4999="4999" come before the one the program uses. Folder 2 is
        // where AAX_Path shows, as folders 0 and 1 do for VST3 and CLAP below.
        for (int i = 0; i < 5000; ++i)
            text << " a" << i << "=\"" << i << "\"";

        startWith (installer, text + " AAX_Path=\"" + mine + "/a\"/>");
        CHECK (installer.folder (2).getFullPathName() == mine + "/a");
    }

    SECTION ("a path that climbs with ..")
    {
        // The path enters deep and climbs back out. The folder is expected to exist after starting
        // and to lie inside the scratch folder.
        startWith (installer, "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/deep/../v\"/>");
        CHECK (installer.folder (0).isDirectory());
        CHECK (installer.folder (0).isAChildOf (installer.scratch.folder));
    }

    SECTION ("a path far longer than any folder's names none, with the reason")
    {
        // 400 * 1024 copies of "/a" add 819200 characters, far past the 32767 limit named in the
        // reason.
        const auto path = mine + juce::String::repeatedString ("/a", 400 * 1024);
        const auto text = "<Plugin_Manager_Settings VST3_Path=\"" + path + "\" CLAP_Path=\"" + mine + "/c\"/>";
        const auto folders = SettingsFile::readFolders ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
        REQUIRE (folders.has_value());
        // Only the VST3 entry is dropped, and whyNone records why. The CLAP path in the same
        // element is still read, both here and after a full start.
        CHECK ((*folders)[Format::VST3] == juce::File());
        CHECK (folders->whyNone[Format::VST3].contains ("longer than any folder's (32767 at most)"));

        startWith (installer, text);
        CHECK (installer.folder (0) == juce::File());
        CHECK (installer.folder (1).getFullPathName() == mine + "/c");
    }

    SECTION ("a relative path names no folder, whatever the working folder")
    {
        // The working folder moves into the scratch folder, so a relative path resolved against it
        // would land where the checks below look. It is restored right after the pass, so later
        // checks and sections run from the old folder.
        const auto previous = juce::File::getCurrentWorkingDirectory();
        REQUIRE (installer.scratch.folder.setAsCurrentWorkingDirectory());
        startWith (installer, juce::String ("<Plugin_Manager_Settings CLAP_Path=\"relative/clap\"/>"));
        // The pass over format 1, CLAP, must fail because the path names no folder.
        CHECK_FALSE (installer.pass ({ 1 }));
        previous.setAsCurrentWorkingDirectory();

        CHECK (installer.folder (1) == juce::File());
        CHECK_FALSE ((installer.scratch / "relative").exists());
        CHECK (installer.screen->resultPanel->reason == "CLAP: not an absolute path: relative/clap");
    }

    SECTION ("doubled separators in a path with characters beyond ASCII")
    {
        // The name holds a two-byte UTF-8 character, and the path ends in doubled and tripled
        // separators. The folder is expected with single separators, and it is made on disk.
        startWith (installer, juce::String::fromUTF8 ("<Plugin_Manager_Settings VST3_Path=\"") + mine
                                  + juce::String::fromUTF8 ("/M\xc3\xbcller//VST3///\"/>"));
        CHECK (installer.folder (0).getFullPathName() == mine + juce::String::fromUTF8 ("/M\xc3\xbcller/VST3"));
        CHECK (installer.folder (0).isDirectory());
    }

    SECTION ("line breaks and bytes that are not UTF-8 in a path")
    {
        juce::MemoryOutputStream out;
        // The VST3 path holds a line break, and the CLAP path holds the bytes 0xFF and 0xC3, which
        // are not valid UTF-8. Starting still succeeds, and both formats report NOT INSTALLED.
        out << "<Plugin_Manager_Settings VST3_Path=\"" << mine << "/line\nbreak\" CLAP_Path=\"" << mine << "/";
        out.writeByte ((char) 0xff);
        out.writeByte ((char) 0xc3);
        out << "x\"/>";
        auto& screen = startWith (installer, out.getMemoryBlock());

        CHECK (installer.folder (0).isAChildOf (installer.scratch.folder));
        CHECK (screen.statusText (0) == "NOT INSTALLED");
        CHECK (screen.statusText (1) == "NOT INSTALLED");
    }
}

TEST_CASE ("A plug-in folder missing at start is made through a link only where no user could aim it",
           "[settings][hostile]")
{
    Mounts::require();
    TestInstaller installer;
    // An unused uid stands for another user. That user owns home with mode 0755, and the scratch
    // folder is set to 0755 so that user can't change entries in it.
    const auto user = OtherUsers::unused();
    const auto rootFolder = installer.scratch / "root-only";
    const auto home = installer.scratch / "home";
    REQUIRE (rootFolder.createDirectory());
    REQUIRE (home.createDirectory());
    REQUIRE (OtherUsers::own (home, user, 0755));
    REQUIRE (chmod (installer.scratch.folder.getFullPathName().toRawUTF8(), 0755) == 0);

    // A user's link into root's folder, and root's own link to a folder of root's.
    REQUIRE (OtherUsers::link (home.getChildFile ("link"), rootFolder.getFullPathName(), user));
    // Root's link in a folder of root's, aimed at "real", which does not exist yet.
    REQUIRE (OtherUsers::link (installer.scratch / "root-link", (installer.scratch / "real").getFullPathName(), 0));

    // VST3 reaches root's folder through the other user's link. CLAP reaches the missing "real"
    // through root's link.
    startWith (installer, "<Plugin_Manager_Settings VST3_Path=\"" + home.getChildFile ("link/VST3").getFullPathName()
                              + "\" CLAP_Path=\"" + (installer.scratch / "root-link/CLAP").getFullPathName() + "\"/>");

    // Starting must not make VST3 inside root's folder through the user's link. Through root's
    // link it makes both real and real/CLAP.
    CHECK_FALSE (rootFolder.getChildFile ("VST3").exists());
    CHECK ((installer.scratch / "real/CLAP").isDirectory());
}
