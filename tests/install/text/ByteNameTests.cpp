// Names are bytes: a folder's owner may give an entry or a link any bytes, and root
// lists, compares, removes and reports them without ever making text of malformed ones.
// Under the sanitizers a single string built from such bytes overruns its block.
#include "app/CommandLine.h"
#include "app/CommandLineRunner.h"
#include "helpers/ScratchFolder.h"
#include "install/fs/FolderHandle.h"
#include "install/text/NativeName.h"
#include "install/model/FormatFacts.h"
#include "install/scope/SettingsFile.h"

#include <catch2/catch_test_macros.hpp>

#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace
{
// An overlong NUL first: the framework would size the name as empty and copy all 255 bytes.
const std::string malformed = std::string ("\xf0\x80\x80\x80") + std::string (251, 'A');

// Only folders with text paths pass through here. Malformed names are appended afterwards as raw
// std::string bytes and never become juce::String.
std::string bytesOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

bool makeFileNamed (const juce::File& folder, const std::string& name)
{
    // O_EXCL makes the call fail if the name already exists. The result is true only when both
    // open and close succeed.
    const auto fd = ::open ((bytesOf (folder) + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 && ::close (fd) == 0;
}

bool exists (const juce::File& folder, const std::string& name)
{
    // AT_SYMLINK_NOFOLLOW checks the entry itself, not what a link points to.
    return ::faccessat (AT_FDCWD, (bytesOf (folder) + "/" + name).c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

bool linkNamed (const juce::File& link, const std::string& target)
{
    // The target is stored as the given bytes, unchecked and not required to exist.
    return ::symlink (target.c_str(), bytesOf (link).c_str()) == 0;
}

struct Run
{
    int code;
    juce::String out, err;
};

// The command line against the scratch folder's machine (root) and user folders.
struct Commands
{
    ScratchFolder scratch;
    // Members are initialised in declaration order, so scratch must stay above these and context.
    // The user config and home folders sit apart from the machine folders under the same scratch.
    const juce::File userConfig = scratch / "config", userHome = scratch / "home";
    const CommandLineRunner::Context context { InstallScope::machine (scratch.applicationData(), scratch.pluginBase()),
                                               InstallScope::user (userConfig, userHome, userHome), true };

    ~Commands()
    {
        // The framework's own directory walk would read the malformed names: they go first.
        FolderHandle::open (scratch.folder, false).removeContents();
    }

    // Each run parses a fresh argument list but shares one context, so runs see what earlier runs
    // installed. Both streams are captured as text.
    Run run (const juce::StringArray& arguments) const
    {
        std::ostringstream out, err;
        const auto code = CommandLineRunner::run (CommandLine::parse (arguments), context, out, err);
        return { code, out.str(), err.str() };
    }

    // With no settings file, this default folder is where "--install vst3" places its item.
    juce::File vst3Folder() const { return FormatFacts::defaultFolders (scratch.pluginBase())[Format::VST3]; }
    juce::File vst3Item() const { return vst3Folder().getChildFile ("Glass Tundra Lights.vst3"); }

    // Writes a settings file in the maker folder of the given base that names only VST3_Path.
    // XmlElement escapes the path as an attribute value. Returns whether the write succeeded.
    bool settingVst3 (const juce::File& makerBase, const juce::String& path) const
    {
        juce::XmlElement settings ("Plugin_Manager_Settings");
        settings.setAttribute ("VST3_Path", path);
        return ScratchFolder::write (SettingsFile::makerFolderIn (makerBase).getChildFile (SettingsFile::fileName),
                                     settings.toString());
    }
};

// Settings text as UTF-8 bytes, for calls to readFolders that bypass any file.
juce::MemoryBlock settingsNaming (const juce::String& path)
{
    const auto text = "<Plugin_Manager_Settings VST3_Path=\"" + path + "\"/>";
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Opens path with creation allowed. Returns path when a handle opened, otherwise an empty File,
// with the reason left in why.
juce::File folderOpened (const juce::File& path, juce::String& why)
{
    return FolderHandle::open (path, true, &why).isOpen() ? path : juce::File();
}
}  // namespace

TEST_CASE ("Names that are not text are handled as bytes and shown escaped", "[bytes]")
{
    Commands commands;
    // The escaped form: each of the first four bytes as \x and two hex digits, then the 251
    // letters.
    const auto shownName = juce::String ("\\xf0\\x80\\x80\\x80") + juce::String::repeatedString ("A", 251);

    SECTION ("beside the item they are left alone; inside it, reported and removed")
    {
        // One malformed entry goes beside the item before install, and one goes inside the item's
        // Contents after it.
        REQUIRE (commands.vst3Folder().createDirectory());
        REQUIRE (makeFileNamed (commands.vst3Folder(), malformed));
        REQUIRE (commands.run ({ "--install", "vst3" }).code == CommandLine::succeeded);
        REQUIRE (makeFileNamed (commands.vst3Item().getChildFile ("Contents"), malformed));

        const auto verified = commands.run ({ "--verify", "vst3" });
        // An extra entry inside the item makes verify fail.
        CHECK (verified.code == CommandLine::someFormatFailed);
        CHECK (verified.out.contains ("Contents/" + shownName + ": not part of the product"));
        CHECK (commands.run ({ "--status", "--verify" }).out.contains ("[modified]"));
        // JSON escapes the backslash of the shown escape again, so each "\x" appears with two
        // backslashes in the raw output.
        CHECK (commands.run ({ "--verify", "vst3", "--json" }).out.contains ("\\\\xf0\\\\x80"));

        // An install without --force repairs the item by removing the stray entry.
        CHECK (commands.run ({ "--install", "vst3" }).out.contains ("VST3 install repaired"));
        CHECK_FALSE (exists (commands.vst3Item().getChildFile ("Contents"), malformed));
        CHECK (commands.run ({ "--verify", "vst3" }).code == CommandLine::succeeded);

        // Force reinstall and uninstall both succeed with a malformed name inside the item.
        // Uninstall takes the item but leaves the entry beside it.
        REQUIRE (makeFileNamed (commands.vst3Item(), malformed));
        CHECK (commands.run ({ "--install", "vst3", "--force" }).code == CommandLine::succeeded);
        REQUIRE (makeFileNamed (commands.vst3Item(), malformed));
        CHECK (commands.run ({ "--uninstall", "vst3" }).code == CommandLine::succeeded);
        CHECK_FALSE (commands.vst3Item().exists());
        CHECK (exists (commands.vst3Folder(), malformed));
    }

    SECTION ("a name is text only when it is well-formed UTF-8")
    {
        // text() gives no value for bytes that are not well-formed UTF-8.
        CHECK_FALSE (NativeName (malformed.data(), malformed.size()).text().has_value());
        CHECK_FALSE (NativeName ("modul\xc1\xa5").text().has_value());  // an overlong "e"
        CHECK (NativeName ("caf\xc3\xa9").text() == juce::String::fromUTF8 ("caf\xc3\xa9"));
    }

    SECTION ("a link's target is exactly its bytes, and only well-formed text is followed")
    {
        juce::String why;

        // Targets of 4089 to 4095 bytes of four-byte characters: a count of characters
        // where bytes were meant reads far past the buffer.
        for (size_t tail = 0; tail < 7; ++tail)
        {
            const auto link = commands.scratch / ("long" + juce::String ((int) tail));
            std::string target = "/";

            // 1022 four-byte sequences make 4088 bytes. With the leading "/" that is 4089, and the
            // tail of 0 to 6 'x' gives 4089 to 4095 bytes.
            for (int i = 0; i < 1022; ++i)
                target += "\xf0\x9f\x8e\xb9";

            REQUIRE (linkNamed (link, target + std::string (tail, 'x')));
            CHECK (folderOpened (link.getChildFile ("VST3"), why) == juce::File());
            CHECK (why.contains ("name too long"));
        }

        // An overlong "/" never becomes one.
        REQUIRE ((commands.scratch / "inside").createDirectory());
        // The two dots are followed by two bytes that test 303 expects to be refused as malformed.
        // The link must not reach "inside".
        REQUIRE (linkNamed (commands.scratch / "overlong", "..\xc0\xaf"
                                                           "inside"));
        CHECK (folderOpened (commands.scratch / "overlong/VST3", why) == juce::File());
        CHECK (why.contains ("not well-formed UTF-8"));
        CHECK (why.contains ("..\\xc0\\xafinside"));
        // Opening with creation allowed made nothing in the folder the bytes could have reached.
        CHECK ((commands.scratch / "inside").getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0);
    }

    SECTION ("a line break in a link's target forges no line in the output or the log")
    {
        // The embedded newline would start a fake success line if it were printed raw.
        const auto forged = juce::String ("x\nVST3 install ok: /forged");
        // A file, not a folder, sits at the link's target, so the VST3 install through it fails.
        REQUIRE (ScratchFolder::write (commands.scratch / forged, "a file, not a folder"));
        REQUIRE (linkNamed (commands.scratch / "plugins-link", forged.toStdString()));
        REQUIRE (commands.settingVst3 (commands.scratch.applicationData(),
                                       (commands.scratch / "plugins-link/VST3").getFullPathName()));
        const auto log = commands.scratch / "install.log";

        const auto plain = commands.run ({ "--install", "vst3", "--log", log.getFullPathName() });
        CHECK (plain.code == CommandLine::someFormatFailed);
        // The newline is printed as "\n", so the output gains no extra line.
        CHECK (juce::StringArray::fromLines (plain.out.trim()).size() == 2);
        CHECK (plain.out.contains ("x\\nVST3 install ok: /forged"));
        CHECK (juce::StringArray::fromLines (log.loadFileAsString().trim()).size() == 1);

        const auto json = commands.run ({ "--install", "vst3", "--json" });
        const auto reason = juce::JSON::parse (json.out)[0]["reason"].toString();
        CHECK (reason.contains ("x\\nVST3"));
        CHECK_FALSE (reason.containsChar ('\n'));
    }

    SECTION ("a backslash in a name is shown escaped: it reads, logs and goes into JSON unlike a control")
    {
        REQUIRE (commands.run ({ "--install", "vst3" }).code == CommandLine::succeeded);
        const auto contents = commands.vst3Item().getChildFile ("Contents");

        // Three names: a literal backslash followed by n, a real newline, and a two-byte control
        // character.
        for (const auto* name : { "a\\nb", "a\nb",
                                  "c\xc2\x9b"
                                  "1m" })
            REQUIRE (makeFileNamed (contents, name));

        const auto log = commands.scratch / "verify.log";
        const auto verified = commands.run ({ "--verify", "vst3", "--log", log.getFullPathName() });
        const auto json = juce::JSON::parse (commands.run ({ "--verify", "vst3", "--json" }).out)[0]["differences"];
        juce::StringArray differences;

        for (int i = 0; i < json.size(); ++i)
            differences.add (json[i].toString());

        for (const auto& text : { verified.out, log.loadFileAsString(), differences.joinIntoString ("; ") })
        {
            // The literal backslash is doubled, so it cannot be read as the escaped newline
            // checked next.
            CHECK (text.contains ("Contents/a\\\\nb: not part of the product"));
            CHECK (text.contains ("Contents/a\\nb: not part of the product"));
            CHECK (text.contains ("Contents/c\\xc2\\x9b1m: not part of the product"));
        }
    }

    SECTION ("~ in a settings path is the scope's own home, never $HOME")
    {
        const auto hostile = commands.scratch / "hostile";
        REQUIRE (hostile.createDirectory());
        const auto* earlier = ::getenv ("HOME");
        // The value is copied before setenv, since the pointer getenv returned may not stay valid
        // afterwards.
        const juce::String earlierHome (earlier != nullptr ? earlier : "");
        ::setenv ("HOME", hostile.getFullPathName().toRawUTF8(), 1);

        REQUIRE (commands.settingVst3 (commands.userConfig, "~/plugins-here"));
        CHECK (commands.run ({ "--user", "--install", "vst3" }).code == CommandLine::succeeded);
        CHECK (commands.userHome.getChildFile ("plugins-here/Glass Tundra Lights.vst3").isDirectory());
        CHECK (hostile.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0);

        const auto home = commands.scratch / "account";
        CHECK (SettingsFile::readFolders (settingsNaming ("~/x"), home).value()[Format::VST3]
               == home.getChildFile ("x"));
        CHECK (SettingsFile::readFolders (settingsNaming ("~"), home).value()[Format::VST3] == home);
        // "~name" forms and an empty home give an empty File rather than any expansion.
        CHECK (SettingsFile::readFolders (settingsNaming ("~bob/x"), home).value()[Format::VST3] == juce::File());
        CHECK (SettingsFile::readFolders (settingsNaming ("~/x"), {}).value()[Format::VST3] == juce::File());
        // The machine home is not taken from HOME.
        CHECK (SettingsFile::machineHome() != hostile);

        // Restores HOME so that later tests see the environment unchanged.
        if (earlier != nullptr)
            ::setenv ("HOME", earlierHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
    }

    SECTION ("arguments are UTF-8, and only UTF-8")
    {
        const char* named[] = { "td_installer", "--log", "caf\xc3\xa9.log", "--status" };
        CHECK (CommandLine::parse (4, named).logFile == juce::String::fromUTF8 ("caf\xc3\xa9.log"));

        // A malformed argument makes the whole parse a usage error, and the message shows the
        // argument escaped.
        const char* malformedArgument[] = { "td_installer", "--log", "caf\xe9\x1b.log", "--status" };
        const auto refused = CommandLine::parse (4, malformedArgument);
        CHECK (refused.action == CommandLine::Action::usageError);
        CHECK (refused.error.contains ("caf\\xe9\\x1b.log"));

        // The --json flag is still recognised when another argument is malformed.
        const char* asJson[] = { "td_installer", "--status", "caf\xe9", "--json" };
        CHECK (CommandLine::parse (4, asJson).json);
    }
}
