/*
 * Exercises the command-line front end. CommandLine::parse turns the tokens into one action with
 * formats, flags and a log path. CommandLineRunner::run then carries out that action against a
 * Context of machine scope, user scope and a privileged flag, writing to the out and err streams
 * it is given and returning an exit status. Tests run in ScratchFolder trees and compare snapshots
 * to show that refused commands change nothing. Other cases cover the pass lock that keeps two
 * installs apart, the ownership and link rules for log files, and log rotation. Some cases chown
 * to another user and make a device node, so they need a process allowed to do both.
 */
#include "app/CommandLine.h"
#include "app/CommandLineRunner.h"
#include "helpers/TestInstaller.h"
#include "install/fs/FailureReason.h"
#include "install/fs/LogFile.h"
#include "install/fs/PassLock.h"
#include "install/model/FormatFacts.h"
#include "install/scope/SettingsFile.h"

#include <catch2/catch_test_macros.hpp>

#include <sstream>
#include <tuple>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
// Splits the line at spaces with double quotes as the quote character, so each test can write a
// command as one string.
CommandLine parse (const juce::String& line)
{
    return CommandLine::parse (juce::StringArray::fromTokens (line, " ", "\""));
}

using Formats = std::array<bool, 3>;

// A user scope with no folders, for commands that never name --user.
InstallScope noUserScope()
{
    return InstallScope::user ({}, {}, {});
}
}  // namespace

TEST_CASE ("The command line is read into one action", "[commandline]")
{
    SECTION ("formats by name in any case, repeated, or all")
    {
        CHECK (parse ("--install vst3,clap").formats == Formats { true, true, false });
        // Names ignore case and a repeat is harmless: VsT3, Aax, vst3 sets the first slot twice
        // and the third once, giving true, false, true in the order VST3, CLAP, AAX.
        CHECK (parse ("--install VsT3,Aax,vst3").formats == Formats { true, false, true });
        CHECK (parse ("--uninstall all").formats == Formats { true, true, true });
        CHECK (parse ("--install ALL").action == CommandLine::Action::install);
        CHECK (parse ("--uninstall clap").action == CommandLine::Action::uninstall);
    }

    SECTION ("status, json, log, help and version")
    {
        const auto status = parse ("--status --json --log /tmp/x.log");
        CHECK (status.action == CommandLine::Action::status);
        CHECK (status.json);
        CHECK (status.logFile == "/tmp/x.log");
        CHECK (parse ("--log a.log --install aax").logFile == "a.log");
        CHECK (parse ("--help").action == CommandLine::Action::help);
        CHECK (parse ("--version").action == CommandLine::Action::version);
        // No arguments at all opens the window rather than being an error, while an empty format
        // list or an empty log path is a usage error.
        CHECK (CommandLine::parse ({}).action == CommandLine::Action::openWindow);
        CHECK (CommandLine::parse ({ "--install", "" }).action == CommandLine::Action::usageError);
        CHECK (CommandLine::parse ({ "--log", "", "--status" }).action == CommandLine::Action::usageError);
    }
}

TEST_CASE ("Every usage error ends with status 2 and changes nothing", "[commandline]")
{
    TestInstaller installer;
    // Privileged, so no refusal below can come from missing rights; each line must fail on its
    // syntax alone.
    const CommandLineRunner::Context machine {
        InstallScope::machine (installer.scratch.applicationData(), installer.scratch.pluginBase()), noUserScope(), true
    };
    // Taken once before the loop; every line must leave the scratch tree exactly as it was.
    const auto before = installer.scratch.snapshot();

    // The lines cover missing and unknown formats, empty list items, two actions, repeated flags,
    // flags with no action, a single-dash option, a stray extra token, --force with status or
    // uninstall, --verify, and --log followed by --json.
    for (const auto* line : { "--install",
                              "--install vst4",
                              "--install \"\"",
                              "--install ,",
                              "--install vst3,,clap",
                              "--install vst3 --uninstall clap",
                              "--uninstall all --install all",
                              "--status --status",
                              "--install all --status",
                              "--json",
                              "--version --json",
                              "--log",
                              "--log a --log b",
                              "--frobnicate",
                              "--install all extra",
                              "-install all",
                              "--log x.log",
                              "--help --status",
                              "--status --force",
                              "--uninstall all --force",
                              "--verify",
                              "--verify vst4",
                              "--help --user",
                              "--install vst3 --log --json",
                              "--install vst4 --json" })
    {
        // Each line is its own section, so Catch2 runs the test case once per line with a fresh
        // installer and names the failing line.
        DYNAMIC_SECTION (line)
        {
            const auto command = parse (line);
            CHECK (command.action == CommandLine::Action::usageError);
            CHECK (command.error.isNotEmpty());

            std::ostringstream out, err;
            CHECK (CommandLineRunner::run (command, machine, out, err) == CommandLine::usageError);
            CHECK (installer.scratch.snapshot() == before);
            // Guards the line where --log is followed by --json: that token must never be taken as
            // a log path and created in the working directory.
            CHECK_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("--json").exists());

            // Asked for JSON, a script reads the error as JSON too.
            if (command.json)
                CHECK (juce::JSON::parse (out.str())["error"] == "usage");
            else
                CHECK (out.str().empty());
        }
    }
}

TEST_CASE ("Every refusal and failure says its true cause, and --json always prints one document", "[commandline]")
{
    ScratchFolder scratch;
    const auto config = scratch / "config";
    // The user scope's configuration folder is config, which a section below replaces with a plain
    // file.
    const CommandLineRunner::Context context { InstallScope::machine (scratch.applicationData(), scratch.pluginBase()),
                                               InstallScope::user (config, scratch / "home", scratch / "home"), true };
    // The machine scope's settings folder, where the settings file and the pass lock live.
    const auto settingsFolder = context.machine.settingsFolder();

    // Returns the exit status, standard output and standard error together, so a section can match
    // the text a user would see.
    const auto run = [&] (const juce::String& line, const CommandLineRunner::Context& with)
    {
        std::ostringstream out, err;
        const auto code = CommandLineRunner::run (parse (line), with, out, err);
        return std::tuple { code, juce::String (out.str()), juce::String (err.str()) };
    };

    SECTION ("a maker folder or lock that cannot be made fails every named format; a held lock is busy")
    {
        // A plain file where the folder belongs fails each named format on its own line, each line
        // naming the path, rather than ending the run early.
        REQUIRE (ScratchFolder::write (settingsFolder, "a file where the maker folder belongs"));
        auto [code, out, err] = run ("--install vst3,clap", context);
        CHECK (code == CommandLine::someFormatFailed);
        CHECK ((out.contains ("VST3 install failed: ") && out.contains ("CLAP install failed: ")));
        CHECK (out.contains (settingsFolder.getFullPathName() + " is a file, not a folder"));

        REQUIRE (ScratchFolder::write (config, "a file where the configuration folder belongs"));
        // With --user the configuration folder is checked instead, and in JSON the reason sits in
        // the first element's reason field.
        std::tie (code, out, err) = run ("--user --install vst3 --json", context);
        CHECK (code == CommandLine::someFormatFailed);
        CHECK (juce::JSON::parse (out)[0]["reason"].toString().contains (config.getFullPathName()
                                                                         + " is a file, not a folder"));

        // Restores a real folder so a lock can be taken in it; a held lock, unlike a lock that
        // cannot be made, is reported as busy with its own exit status and JSON error.
        REQUIRE (settingsFolder.deleteFile());
        REQUIRE (settingsFolder.createDirectory());
        const PassLock other (settingsFolder, juce::RelativeTime());
        REQUIRE (other.isHeld());
        std::tie (code, out, err) = run ("--install vst3 --json", context);
        CHECK (code == CommandLine::busy);
        CHECK (juce::JSON::parse (out)["error"] == "busy");
        CHECK (err.contains ("another install or uninstall is running"));
    }

    SECTION ("without rights: the reason names --user and what it serves, in JSON too")
    {
        // Same scopes with privileged off: a machine install is refused, and the message points to
        // --user for the two formats named there, VST3 and CLAP.
        auto withoutRights = context;
        withoutRights.privileged = false;
        const auto [code, out, err] = run ("--install all --json", withoutRights);
        CHECK (code == CommandLine::notPrivileged);
        CHECK (juce::JSON::parse (out)["error"] == "not-privileged");
        CHECK (juce::JSON::parse (out)["message"].toString().contains ("add --user to install VST3 and CLAP"));
    }

    SECTION ("a folder that is not absolute has none, with the reason; a broken settings file warns")
    {
        // The VST3 path is relative, so that format fails with the path quoted; the check on the
        // working directory shows the path was never resolved against it and created.
        REQUIRE (ScratchFolder::write (settingsFolder.getChildFile (SettingsFile::fileName),
                                       "<Plugin_Manager_Settings VST3_Path=\"plugins/vst3\" "
                                       "CLAP_Path=\"/x/clap\" AAX_Path=\"/x/aax\"/>"));
        auto [code, out, err] = run ("--install vst3", context);
        CHECK (code == CommandLine::someFormatFailed);
        CHECK (out.contains ("VST3 install failed: not an absolute path: plugins/vst3"));
        CHECK_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("plugins").exists());

        // A settings file that is not XML gives a warning, not a failure; the same text must reach
        // the JSON warnings, standard error, the log and plain status output, and the file is left
        // untouched.
        REQUIRE (ScratchFolder::write (settingsFolder.getChildFile (SettingsFile::fileName), "not XML"));
        const auto log = scratch / "passes.log";
        std::tie (code, out, err) = run ("--status --json --log " + log.getFullPathName(), context);
        const auto warning = "the settings file "
                           + settingsFolder.getChildFile (SettingsFile::fileName).getFullPathName()
                           + " cannot be read as settings; the default folders are in force";
        CHECK (juce::JSON::parse (out)[0]["warnings"][0] == warning);
        CHECK (err.contains ("warning: " + warning));
        CHECK (log.loadFileAsString().contains (" warning " + warning));
        CHECK (std::get<1> (run ("--status", context)).contains ("warning: " + warning));
        CHECK (settingsFolder.getChildFile (SettingsFile::fileName).loadFileAsString() == "not XML");
    }
}

TEST_CASE ("A second pass waits for the first, then fails plainly", "[install][lock]")
{
    TestInstaller installer;
    // After start the screen exists, and its settings folder is where the window's passes take
    // their lock.
    installer.start();
    const auto settingsFolder = installer.screen->settingsFolder;

    SECTION ("the window's notice reports failure, nothing is touched and the selection stays")
    {
        const PassLock other (settingsFolder, juce::RelativeTime());
        REQUIRE (other.isHeld());
        // While the first lock is held, a second one in the same process fails even after a 100 ms
        // wait.
        CHECK_FALSE (PassLock (settingsFolder, juce::RelativeTime::milliseconds (100)).isHeld());

        const auto started = juce::Time::getMillisecondCounter();
        CHECK_FALSE (installer.pass ({ 0 }));
        // The window's pass keeps trying for at least two seconds before it reports failure.
        CHECK (juce::Time::getMillisecondCounter() - started >= 2000);
        CHECK_FALSE (installer.target (0).exists());
        CHECK (installer.screen->selected[0]);
    }

    SECTION ("once the other pass ends, the next one goes ahead")
    {
        {
            const PassLock other (settingsFolder, juce::RelativeTime());
            REQUIRE (other.isHeld());
        }

        CHECK (installer.pass ({ 0 }));
    }

    SECTION ("a link in place of the lock file is never followed or taken")
    {
        // A file with known text is put behind a symbolic link at the lock file's name; the lock
        // must refuse the link and leave the file's text unchanged.
        const auto victim = installer.scratch / "victim.txt";
        REQUIRE (ScratchFolder::write (victim, "root's own"));
        const auto lockFile = settingsFolder.getChildFile (PassLock::fileName);
        // Cleared first so the link can be created at that name.
        REQUIRE (lockFile.deleteFile());
        REQUIRE (victim.createSymbolicLink (lockFile, true));

        const PassLock refused (settingsFolder, juce::RelativeTime());
        CHECK_FALSE (refused.isHeld());
        CHECK (refused.problem().contains ("is a link, not a plain file"));
        CHECK_FALSE (installer.pass ({ 0 }));
        CHECK (victim.loadFileAsString() == "root's own");

        // A failure of every named format, not another pass that holds the lock.
        const CommandLineRunner::Context machine { InstallScope::machine (installer.scratch.applicationData(),
                                                                          installer.scratch.pluginBase()),
                                                   noUserScope(), true };
        std::ostringstream out, err;
        CHECK (CommandLineRunner::run (parse ("--install vst3"), machine, out, err) == CommandLine::someFormatFailed);
        CHECK (juce::String (out.str()).contains ("is a link, not a plain file"));
        CHECK (victim.loadFileAsString() == "root's own");
    }
}

TEST_CASE ("Status without a settings file shows the defaults and writes nothing", "[commandline]")
{
    ScratchFolder scratch;
    // Not privileged: status needs no rights, and the snapshot comparison shows it creates no
    // folder, settings file or lock.
    const CommandLineRunner::Context machine { InstallScope::machine (scratch.applicationData(), scratch.pluginBase()),
                                               noUserScope(), false };
    const auto before = scratch.snapshot();

    std::ostringstream out, err;
    CHECK (CommandLineRunner::run (parse ("--status"), machine, out, err) == CommandLine::succeeded);
    CHECK (scratch.snapshot() == before);

    const auto lines = juce::StringArray::fromLines (juce::String (out.str()).trim());
    // One line per format; the second, CLAP, shows its state padded to fixed columns, followed by
    // the path of the bundle in the default folder.
    REQUIRE (lines.size() == 3);
    CHECK (lines[1]
           == "CLAP  NOT INSTALLED         "
                  + FormatFacts::defaultFolders (scratch.pluginBase())[Format::CLAP]
                        .getChildFile ("Glass Tundra Lights.clap")
                        .getFullPathName());
}

TEST_CASE ("The log is written only into a plain file of its own user, reached by the link rule", "[commandline]")
{
    ScratchFolder scratch;
    const CommandLineRunner::Context machine { InstallScope::machine (scratch.applicationData(), scratch.pluginBase()),
                                               noUserScope(), true };
    // A mode 0600 file that each case below tries to reach, through a link or a second name, as a
    // log; status must still succeed, with the refusal only on standard error.
    const auto secret = scratch / "root-only/secret";
    REQUIRE (ScratchFolder::write (secret, "root's own"));
    REQUIRE (chmod (secret.getFullPathName().toRawUTF8(), 0600) == 0);
    const auto home = scratch / "home";
    REQUIRE (home.createDirectory());
    // Home is handed to uid 65534, a user other than the one running the test, so the links and
    // files it holds are under that user's control.
    REQUIRE (chown (home.getFullPathName().toRawUTF8(), 65534, 65534) == 0);

    const auto logInto = [&] (const juce::File& log)
    {
        std::ostringstream out, err;
        const auto command = CommandLine::parse ({ "--status", "--log", log.getFullPathName() });
        CHECK (CommandLineRunner::run (command, machine, out, err) == CommandLine::succeeded);
        return juce::String (err.str());
    };

    // A user's link to root's folder, a foreign file, a second name for root's file.
    REQUIRE (symlink (secret.getParentDirectory().getFullPathName().toRawUTF8(),
                      home.getChildFile ("logs").getFullPathName().toRawUTF8())
             == 0);
    // lchown changes the link itself rather than its target, so the link belongs to the other user
    // and the rule refuses to follow it.
    REQUIRE (lchown (home.getChildFile ("logs").getFullPathName().toRawUTF8(), 65534, 65534) == 0);
    CHECK (logInto (home.getChildFile ("logs/secret")).contains ("a link that a user other than root controls"));

    REQUIRE (ScratchFolder::write (home.getChildFile ("foreign.log"), ""));
    REQUIRE (chown (home.getChildFile ("foreign.log").getFullPathName().toRawUTF8(), 65534, 65534) == 0);
    // A log file owned by the other user is refused by owner name and stays empty.
    CHECK (logInto (home.getChildFile ("foreign.log")).contains ("belongs to " + FailureReason::ownerName (65534)));
    CHECK (home.getChildFile ("foreign.log").getSize() == 0);

    // A hard link gives the mode 0600 file a second name; the log refuses a file with other names,
    // so its text stays as written.
    REQUIRE (link (secret.getFullPathName().toRawUTF8(), (scratch / "second-name").getFullPathName().toRawUTF8()) == 0);
    CHECK (logInto (scratch / "second-name").contains ("has other names"));
    CHECK (secret.loadFileAsString() == "root's own");

    // The accepted case: a fresh path in the scratch folder, nothing on standard error, and the
    // log gains text.
    CHECK (logInto (scratch / "own.log").isEmpty());
    CHECK ((scratch / "own.log").getSize() > 0);

    // A device node of root's own is no log, and keeps its mode.
    const auto device = scratch / "device";
    // A character device made with mode 0600; the log must refuse it as not a plain file.
    REQUIRE (mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev (1, 3)) == 0);
    CHECK (logInto (device).contains ("is not a plain file"));
    struct stat info
    {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, which must still be
    // 0600.
    CHECK ((stat (device.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 07777) == 0600));
}

TEST_CASE ("The window's log keeps its last megabyte and the one before", "[commandline]")
{
    ScratchFolder scratch;
    const auto log = scratch / "window.log";
    // Fourteen characters repeated 100 times makes a 1400-byte log.
    const auto earlier = juce::String::repeatedString ("earlier pass; ", 100);
    REQUIRE (ScratchFolder::write (log, earlier));

    // 1400 + 16 = 1416 bytes stays under the 2000 limit, so the text is appended and no .1 file
    // appears.
    CHECK (LogFile::appendKeepingRecent (log, "under the limit\n", 2000));
    CHECK_FALSE (log.getSiblingFile ("window.log.1").exists());

    // With a 1000 limit the 1416-byte file is over it, so it moves whole to window.log.1 and the
    // new text starts a fresh window.log.
    CHECK (LogFile::appendKeepingRecent (log, "over it\n", 1000));
    CHECK (log.getSiblingFile ("window.log.1").loadFileAsString() == earlier + "under the limit\n");
    CHECK (log.loadFileAsString() == "over it\n");
}
