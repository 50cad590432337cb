#include "CommandLineRunner.h"

#include "InstallerIdentity.h"
#include "install/ArchiveInstaller.h"
#include "install/InstallPass.h"
#include "resources/CarriedArchives.h"
#include "install/PassLock.h"
#include "install/InstalledState.h"
#include "install/LogFile.h"
#include "install/PluginFormats.h"
#include "install/SettingsFile.h"
#include "install/TextDecoding.h"

#include <ostream>

#if JUCE_WINDOWS
# include "platform/windows/WindowsPlatform.h"
#else
# include <cerrno>
# include <pwd.h>
# include <unistd.h>
#endif

namespace
{
// Paths and reasons may carry names a folder's owner chose: whatever reaches a terminal,
// the log or JSON is escaped, so that no name can add or change a line.
juce::String shown (const juce::String& text)
{
    return TextDecoding::escaped (text);
}

juce::String pathOf (const juce::File& target)
{
    return target == juce::File() ? juce::String ("(no folder)") : shown (target.getFullPathName());
}

// Appends one line per action to the file the caller named. A log that cannot be
// written is said once on standard error and changes nothing else.
class ActionLog final
{
public:
    ActionLog (const juce::String& path, std::ostream& errors) : file (path), err (errors) {}

    void add (const juce::String& action, int formatIndex, const juce::File& target, const juce::String& outcome)
    {
        lines << juce::Time::getCurrentTime().toISO8601 (true) << ' ' << action << ' ' << formatNames[formatIndex]
              << ' ' << pathOf (target) << ' ' << shown (outcome) << '\n';
    }

    ~ActionLog()
    {
        if (file.isEmpty() || lines.isEmpty())
            return;

        if (const auto problem = append(); problem.isNotEmpty())
            err << "td_installer: cannot write the log " << shown (file) << ": " << problem << std::endl;
    }

private:
    juce::String append() const
    {
        const auto written = LogFile::append (file, lines);
        return written.wasOk() ? juce::String() : shown (written.getErrorMessage());
    }

    const juce::String file;
    std::ostream& err;
    juce::String lines;
};


juce::String verdictOf (const ItemVerifier::Report& report)
{
    switch (report.verdict)
    {
        case ItemVerifier::Verdict::intact: return "intact";
        case ItemVerifier::Verdict::modified: return "modified";
        case ItemVerifier::Verdict::notInstalled: return "not installed";
        case ItemVerifier::Verdict::unreadable: break;
    }

    return "cannot be verified";
}

// true or false for an item that is there, nothing (null) for one that is not.
juce::var intactOf (const ItemVerifier::Report& report)
{
    if (report.verdict == ItemVerifier::Verdict::intact || report.verdict == ItemVerifier::Verdict::modified)
        return report.verdict == ItemVerifier::Verdict::intact;

    return {};
}

// The folders one command works on: the machine's, named by the shared settings file,
// or with --user the running user's own, named by that user's settings file.
struct Scope
{
    juce::String name;
    juce::File makerFolder;
    std::array<juce::File, 3> defaults;
    bool machineWide;
    juce::File home;  // what a "~" in the settings file stands for

    std::array<juce::File, 3> folders (bool createSettings) const
    {
        auto found = createSettings ? SettingsFile::loadOrCreate (makerFolder, defaults, home, machineWide)
                                    : SettingsFile::read (makerFolder, defaults, home);

        // AAX has no per-user folder, whatever a user's file names.
        if (! machineWide)
            found[2] = juce::File();

        return found;
    }

    // A format without a folder is, for a user, one that has no per-user folder at all.
    juce::String reasonFor (int formatIndex, const juce::String& reason) const
    {
        return ! machineWide && formatIndex == 2 && reason == ArchiveInstaller::noFolderReason
                 ? juce::String (PluginFormats::noUserFolderReason)
                 : shown (reason);
    }
};

Scope scopeOf (const CommandLine& command, const CommandLineRunner::Machine& machine)
{
    if (command.user)
        return { "user", SettingsFile::makerFolder (machine.userData), PluginFormats::userFolders (machine.userBase),
                 false, machine.userBase };

    return { "machine", SettingsFile::makerFolder (machine.applicationData),
             PluginFormats::defaultFolders (machine.pluginBase), true, SettingsFile::machineHome() };
}

// With --user, "all" means the formats that have a per-user folder.
std::array<bool, 3> formatsOf (const CommandLine& command)
{
    auto formats = command.formats;

    if (command.user && command.allFormats)
        formats[2] = false;

    return formats;
}

juce::DynamicObject* jsonEntry (int formatIndex, const juce::File& target, const Scope& scope)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("format", formatNames[formatIndex]);
    entry->setProperty ("scope", scope.name);
    entry->setProperty ("path", shown (target.getFullPathName()));
    return entry;
}

void printJson (const juce::Array<juce::var>& formats, std::ostream& out)
{
    out << juce::JSON::toString (juce::var (formats), true) << '\n';
}

std::array<ItemVerifier::Report, 3> verifyFolders (const Scope& scope, const std::array<juce::File, 3>& folders,
                                                   const std::array<bool, 3>& formats)
{
    return InstallPass (scope.makerFolder, carriedProductName, folders, CarriedArchives::all()).verify (formats);
}

int printStatus (const CommandLine& command, const CommandLineRunner::Machine& machine, std::ostream& out,
                 ActionLog& log)
{
    // Reading only: a missing settings file is not written, its defaults are shown.
    const auto scope = scopeOf (command, machine);
    const auto folders = scope.folders (false);
    const InstalledState state (carriedProductName, folders);
    const auto reports = command.verifyStatus ? verifyFolders (scope, folders, { true, true, true })
                                              : std::array<ItemVerifier::Report, 3>();
    juce::Array<juce::var> formats;

    for (int index = 0; index < 3; ++index)
    {
        auto format = state.stateOf (index);
        format.reason = scope.reasonFor (index, format.reason);
        const auto because = format.reason.isEmpty() ? juce::String() : " (" + format.reason + ")";
        const auto& report = reports[(size_t) index];
        const auto verdict =
            command.verifyStatus && format.installed ? " [" + verdictOf (report) + "]" : juce::String();
        log.add ("status", index, format.target, format.status + because + verdict);

        if (! command.json)
        {
            out << formatNames[index].paddedRight (' ', 6) << format.status.paddedRight (' ', 22)
                << pathOf (format.target) << because << verdict << '\n';
            continue;
        }

        auto* entry = jsonEntry (index, format.target, scope);
        entry->setProperty ("installed", format.installed);
        entry->setProperty ("version", format.version);
        entry->setProperty ("status", format.status);

        if (command.verifyStatus)
            entry->setProperty ("intact", intactOf (report));

        if (format.reason.isNotEmpty())
            entry->setProperty ("reason", format.reason);

        formats.add (juce::var (entry));
    }

    if (command.json)
        printJson (formats, out);

    return CommandLine::succeeded;
}

int runVerify (const CommandLine& command, const CommandLineRunner::Machine& machine, std::ostream& out, ActionLog& log)
{
    const auto scope = scopeOf (command, machine);
    const auto folders = scope.folders (false);
    const auto wanted = formatsOf (command);
    const InstalledState state (carriedProductName, folders);
    const auto reports = verifyFolders (scope, folders, wanted);
    juce::Array<juce::var> formats;
    auto named = 0, intact = 0;

    for (int index = 0; index < 3; ++index)
    {
        if (! wanted[(size_t) index])
            continue;

        ++named;
        auto report = reports[(size_t) index];
        report.reason = scope.reasonFor (index, report.reason);
        const auto target = state.installTarget (index);
        intact += report.verdict == ItemVerifier::Verdict::intact ? 1 : 0;

        const auto details = report.verdict == ItemVerifier::Verdict::unreadable ? report.reason
                           : report.differences.isEmpty()
                               ? pathOf (target)
                               : pathOf (target) + " (" + report.differences.joinIntoString ("; ") + ")";
        log.add ("verify", index, target, verdictOf (report) + ": " + details);

        if (! command.json)
        {
            out << formatNames[index] << ' ' << verdictOf (report) << ": " << details << '\n';
            continue;
        }

        auto* entry = jsonEntry (index, target, scope);
        entry->setProperty ("verdict", verdictOf (report));
        entry->setProperty ("intact", intactOf (report));
        entry->setProperty ("differences", report.differences);

        if (report.reason.isNotEmpty())
            entry->setProperty ("reason", report.reason);

        formats.add (juce::var (entry));
    }

    if (command.json)
        printJson (formats, out);
    else
        out << "verified: " << intact << " of " << named << " formats intact\n";

    return intact == named ? CommandLine::succeeded : CommandLine::someFormatFailed;
}

juce::String wordFor (InstallPass::Outcome outcome)
{
    switch (outcome)
    {
        case InstallPass::Outcome::succeeded: return "ok";
        case InstallPass::Outcome::unchanged: return "unchanged";
        case InstallPass::Outcome::repaired: return "repaired";
        case InstallPass::Outcome::failed: return "failed";
        case InstallPass::Outcome::skipped: break;
    }

    return "skipped";
}

int runPass (const CommandLine& command, const CommandLineRunner::Machine& machine, std::ostream& out,
             std::ostream& err, ActionLog& log)
{
    const auto installing = command.action == CommandLine::Action::install;

    if (! machine.privileged && ! command.user)
    {
        err << "td_installer: --" << (installing ? "install" : "uninstall")
#if JUCE_WINDOWS
            // It never prompts: a script waits on no dialog.
            << " needs administrator rights; run it from a command prompt started with \"Run as "
               "administrator\", or use --user."
#else
            << " needs administrator (root) rights; run it as root."
#endif
            << std::endl;
        return CommandLine::notPrivileged;
    }

    const auto scope = scopeOf (command, machine);
    const auto& makerFolder = scope.makerFolder;
    const auto folders = scope.folders (true);
    const auto wanted = formatsOf (command);
    const InstallPass pass (makerFolder, carriedProductName, folders, CarriedArchives::all());
    const InstalledState state (carriedProductName, folders);
    const auto mode = installing ? InstallPass::Mode::install : InstallPass::Mode::uninstall;
    const juce::String verb (installing ? "install" : "uninstall");
    const auto result = pass.run (wanted, mode, command.force);

    // JSON alone goes to standard output, so that it can be read as it is.
    auto& notes = command.json ? err : out;

    for (int index = 0; index < 3; ++index)
        for (const auto& leftover : result.left[(size_t) index])
        {
            notes << formatNames[index] << " clean-up left " << pathOf (leftover.path) << ": " << shown (leftover.why)
                  << '\n';
            log.add ("cleanup", index, leftover.path, "left: " + leftover.why);
        }

    if (result.busy)
    {
        const auto reason = "another install or uninstall is running (it holds "
                          + pathOf (makerFolder.getChildFile (PassLock::fileName)) + "); nothing was done";

        for (int index = 0; index < 3; ++index)
            if (wanted[(size_t) index])
                log.add (verb, index, state.installTarget (index), "failed: " + reason);

        err << "td_installer: " << reason << '.' << std::endl;
#if JUCE_WINDOWS
        return WindowsPlatform::busyExitCode;
#else
        return CommandLine::busy;
#endif
    }

    juce::Array<juce::var> formats;
    auto processed = 0, failed = 0;

    for (int index = 0; index < 3; ++index)
    {
        const auto outcome = result.outcomes[(size_t) index];

        if (outcome == InstallPass::Outcome::skipped)
            continue;

        ++processed;
        const auto target = state.installTarget (index);
        const auto reason = scope.reasonFor (index, result.reasons[(size_t) index]);
        const auto word = wordFor (outcome);
        failed += outcome == InstallPass::Outcome::failed ? 1 : 0;
        log.add (verb, index, target, outcome == InstallPass::Outcome::failed ? "failed: " + reason : word);

        if (command.json)
        {
            auto* entry = jsonEntry (index, target, scope);
            entry->setProperty ("outcome", word);
            entry->setProperty ("changed", outcome == InstallPass::Outcome::succeeded
                                               || outcome == InstallPass::Outcome::repaired);

            if (reason.isNotEmpty())
                entry->setProperty ("reason", reason);

            formats.add (juce::var (entry));
        }
        else
        {
            out << formatNames[index] << ' ' << verb << ' ' << word << ": "
                << (outcome == InstallPass::Outcome::failed ? reason : pathOf (target)) << '\n';
        }
    }

    if (command.json)
        printJson (formats, out);
    else if (failed == 0)
        out << "done: " << processed << " of " << processed << " formats " << verb << "ed\n";
    else
        out << "failed: " << failed << " of " << processed << " formats could not be " << verb << "ed\n";

    return failed == 0 ? CommandLine::succeeded : CommandLine::someFormatFailed;
}
}  // namespace

#if ! JUCE_WINDOWS
namespace
{
// The home of whoever runs the program. For root, the account's own home whatever the
// environment says: a program running as root never writes another user's folders.
// An absolute folder named by the environment of a user (never root's), when it is
// well-formed text.
std::optional<juce::File> environmentFolder (const char* name)
{
    const auto value = ::geteuid() != 0 ? TextDecoding::text (::getenv (name)) : std::nullopt;

    if (value.has_value() && value->startsWithChar ('/'))
        return juce::File (*value);

    return std::nullopt;
}

juce::File userHome()
{
    if (const auto home = environmentFolder ("HOME"))
        return *home;

    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    const auto home = ::getpwuid_r (::geteuid(), &entry, buffer, sizeof (buffer), &found) == 0 && found != nullptr
                        ? TextDecoding::text (found->pw_dir)
                        : std::nullopt;

    return home.has_value() && home->startsWithChar ('/') ? juce::File (*home) : juce::File();
}

// $XDG_CONFIG_HOME, or ~/.config.
juce::File userConfigFolder()
{
    if (const auto config = environmentFolder ("XDG_CONFIG_HOME"))
        return *config;

    const auto home = userHome();
    return home == juce::File() ? juce::File() : home.getChildFile (".config");
}
}  // namespace
#endif

CommandLineRunner::Machine CommandLineRunner::thisMachine()
{
    Machine machine;
    machine.applicationData = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    machine.pluginBase = PluginFormats::platformBase();
#if JUCE_WINDOWS
    // The account that runs the process, whoever started it: after an administrator typed
    // a password at the prompt, the administrator's.
    const auto known = [] (WindowsPlatform::KnownFolder folder)
    { return juce::File (juce::String::fromUTF8 (WindowsPlatform::knownFolder (folder).c_str())); };
    machine.userData = known (WindowsPlatform::KnownFolder::roamingAppData);
    machine.userBase = known (WindowsPlatform::KnownFolder::userProgramFilesCommon);
#else
    machine.userData = userConfigFolder();
    machine.userBase = userHome();
#endif
#if JUCE_WINDOWS
    // The manifest starts the program with its caller's rights; only an elevated process
    // may install for everyone, and the command line never prompts.
    machine.privileged = WindowsPlatform::isProcessElevated();
#else
    machine.privileged = ::geteuid() == 0;
#endif
    return machine;
}

int CommandLineRunner::run (const CommandLine& command, const Machine& machine, std::ostream& out, std::ostream& err)
{
    using Action = CommandLine::Action;

    switch (command.action)
    {
        case Action::usageError:
            err << "td_installer: " << shown (command.error) << "\nSee td_installer --help." << std::endl;
            return CommandLine::usageError;

        case Action::help: out << CommandLine::usage(); return CommandLine::succeeded;

        case Action::version:
            out << installerName << ' ' << installerVersion << " (carries " << carriedProductName << ' '
                << carriedProductVersion << ")\n";
            return CommandLine::succeeded;

        case Action::openWindow: return CommandLine::usageError;

        case Action::status:
        case Action::verify:
        case Action::install:
        case Action::uninstall: break;
    }

    ActionLog log (command.logFile, err);
    const auto code = command.action == Action::status ? printStatus (command, machine, out, log)
                    : command.action == Action::verify ? runVerify (command, machine, out, log)
                                                       : runPass (command, machine, out, err, log);
    out.flush();
    return code;
}
