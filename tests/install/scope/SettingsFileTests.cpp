/*
 * Checks how the installer reads and writes the shared settings file that names each plug-in
 * format's folder. A TestInstaller is started against its scratch folder, and the test looks at
 * the file's bytes, the folders the screen reports and which folders exist on disk. The first
 * start writes the defaults, and a second start only reads them. An existing file, even a partial
 * or odd one, decides the folders, while text that is not XML keeps the defaults. The file is left
 * unchanged in every case.
 */
#include "install/model/FormatFacts.h"
#include "helpers/TestInstaller.h"
#include "install/scope/SettingsFile.h"

#include <catch2/catch_test_macros.hpp>

namespace
{
// This must match, byte for byte, the note the installer writes into the Important_Note:
// attribute, since the exact-bytes section compares the whole file.
const juce::String note =
    "These are the paths that all Tovin Drift installers will use for their respective formats. "
    "Edit them to personal taste, but keep in mind that some formats have specific homes. "
    "Use this feature at your own risk; follow the naming and separator conventions exactly as you see them, "
    "or you could end up with unintended consequences. If you delete this file, the next time you run the "
    "Plugin Manager for any TD product, a new one with the default locations will be written.";

// Makes the settings folder first so the file has a place to go. REQUIRE stops the section if the
// write fails, so no later check runs against a missing file.
void writeSettings (const ScratchFolder& scratch, const juce::String& content)
{
    scratch.settingsFile().getParentDirectory().createDirectory();
    REQUIRE (scratch.settingsFile().replaceWithText (content));
}
}  // namespace

TEST_CASE ("A first start writes the shared settings file with the default folders", "[settings]")
{
    TestInstaller installer;
    installer.start();

    const auto defaults = FormatFacts::defaultFolders (installer.scratch.pluginBase());
    // Index 0 is VST3, 1 is CLAP and 2 is AAX, matching installer.folder. The file lists them as
    // CLAP, VST3, AAX, which is not index order.
    const auto path = [&defaults] (int index) { return defaults[formatAt (index)].getFullPathName(); };
    const auto written = installer.scratch.settingsFile().loadFileAsString();

    SECTION ("exact bytes: declaration, empty line, wrapped attributes in order, CR LF")
    {
        // The tag "<Plugin_Manager_Settings" is 24 characters, and each wrapped attribute adds one
        // more space. With the 24 spaces here, a wrapped line starts at column 25, the same column
        // as the first attribute after the tag and its space.
        const juce::String indent (juce::String::repeatedString (" ", 24));
        const auto expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                              "\r\n"
                              "<Plugin_Manager_Settings Important_Note:=\""
                            + note + "\"\r\n" + indent + " CLAP_Path=\"" + path (1) + "\" VST3_Path=\"" + path (0)
                            + "\"\r\n" + indent + " AAX_Path=\"" + path (2) + "\"/>\r\n";
        CHECK (written == expected);
    }

    SECTION ("the maker folder is created, the default plug-in folders are not")
    {
        // The settings folder is the maker folder under applicationData, and it is created even on
        // a first start.
        CHECK (installer.screen->settingsFolder == installer.scratch.applicationData().getChildFile ("Tovin Drift"));
        // Default plug-in folders are only named here, not created. Folders that a settings file
        // names are created, as a later section shows.
        CHECK_FALSE (installer.folder (0).exists());
        CHECK_FALSE (installer.folder (1).exists());
        CHECK_FALSE (installer.folder (2).exists());
    }

    SECTION ("a second start reads it back and leaves it byte for byte")
    {
        // Dropping the screen and starting again reuses the same scratch folder, as a second run
        // of the installer would.
        installer.screen = nullptr;
        installer.start();
        CHECK (installer.scratch.settingsFile().loadFileAsString() == written);
        CHECK (installer.screen->formatFolders == defaults);
    }
}

TEST_CASE ("An existing settings file decides the plug-in folders", "[settings]")
{
    TestInstaller installer;
    const auto& scratch = installer.scratch;
    const auto mine = (scratch / "mine").getFullPathName();

    SECTION ("only VST3_Path: the other formats have no folder, and the file stays as it is")
    {
        // Format attributes missing from an existing file give an empty File, not the default.
        // Only unreadable text falls back to the defaults.
        const auto content = "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/v\"/>";
        writeSettings (scratch, content);
        installer.start();

        CHECK (installer.folder (0).getFullPathName() == mine + "/v");
        CHECK (installer.folder (1) == juce::File());
        CHECK (installer.folder (2) == juce::File());
        // The missing attributes are not added to the file.
        CHECK (scratch.settingsFile().loadFileAsString() == content);
    }

    SECTION ("another root tag still gives its paths")
    {
        // The root tag's name is not checked; only its attributes are read.
        writeSettings (scratch, "<Whatever CLAP_Path=\"" + mine + "/c\" VST3_Path=\"" + mine + "/v\" AAX_Path=\"" + mine
                                    + "/a\"/>");
        installer.start();

        CHECK (installer.folder (0).getFullPathName() == mine + "/v");
        CHECK (installer.folder (1).getFullPathName() == mine + "/c");
        CHECK (installer.folder (2).getFullPathName() == mine + "/a");
    }

    SECTION ("a file that is not XML leaves the defaults and keeps its content")
    {
        // Text that does not parse is neither replaced nor rewritten.
        writeSettings (scratch, "not xml at all");
        installer.start();

        CHECK (installer.folder (0) == FormatFacts::defaultFolders (scratch.pluginBase())[Format::VST3]);
        CHECK (scratch.settingsFile().loadFileAsString() == "not xml at all");
    }

    SECTION ("folders named in the file are created with their parents")
    {
        writeSettings (scratch, "<Plugin_Manager_Settings VST3_Path=\"" + mine + "/deep/er/VST3\"/>");
        installer.start();
        CHECK (juce::File (mine + "/deep/er/VST3").isDirectory());
    }

    SECTION ("doubled separators are accepted and the folder is used in its normal form")
    {
        // "mine//v/" reads as "mine/v": the doubled separator collapses and the trailing one is
        // dropped.
        writeSettings (scratch, "<Plugin_Manager_Settings VST3_Path=\"" + mine + "//v/\"/>");
        installer.start();
        CHECK (installer.folder (0).getFullPathName() == mine + "/v");
    }

    SECTION ("a network path keeps the pair of separators that opens it; a doubled one inside collapses")
    {
        // Read from the text alone: a started installer would create the folder.
        const auto readVst3 = [] (const juce::String& path)
        {
            const auto content = "<Plugin_Manager_Settings VST3_Path=\"" + path + "\"/>";
            // readFolders takes raw bytes and returns no value when they cannot be read as
            // settings.
            const auto folders = SettingsFile::readFolders ({ content.toRawUTF8(), content.getNumBytesAsUTF8() });
            REQUIRE (folders.has_value());
            return (*folders)[Format::VST3].getFullPathName();
        };

        // The leading "//" of a network path survives; only the "//" before VST3 collapses.
        CHECK (readVst3 ("//server/share//VST3") == "//server/share/VST3");
#if JUCE_WINDOWS
        CHECK (readVst3 ("\\\\server\\share\\\\VST3") == "\\\\server\\share\\VST3");
#endif
    }

    SECTION ("an attribute name in another case is not recognised")
    {
        // Attribute names are matched case-sensitively, so this file names no VST3 folder at all.
        writeSettings (scratch, "<Plugin_Manager_Settings vst3_path=\"" + mine + "/v\"/>");
        installer.start();
        CHECK (installer.folder (0) == juce::File());
    }
}

TEST_CASE ("A folder where the settings file should be is left alone", "[settings]")
{
    TestInstaller installer;
    // Writing a child makes a directory at the settings file's own path.
    REQUIRE (ScratchFolder::write (installer.scratch.settingsFile().getChildFile ("inside.txt"), "kept"));

    installer.start();

    CHECK (installer.scratch.settingsFile().getChildFile ("inside.txt").loadFileAsString() == "kept");
    // With the settings path taken by a folder, the default folders are used.
    CHECK (installer.folder (1) == FormatFacts::defaultFolders (installer.scratch.pluginBase())[Format::CLAP]);
}
