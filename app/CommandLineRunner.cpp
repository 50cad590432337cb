#include "CommandLineRunner.h"

#include "InstallerIdentity.h"
#include "install/pass/ActionReport.h"
#include "install/pass/InstallPass.h"
#include "resources/CarriedArchives.h"
#include "install/item/InstalledState.h"
#include "install/fs/LogFile.h"
#include "install/model/FormatFacts.h"

#include <ostream>

#if JUCE_WINDOWS
# include "platform/windows/WindowsPlatform.h"
#else
# include <unistd.h>
#endif

namespace
{
// Busy is worth a retry: on Windows the code deployment tools read as "try again later".
#if JUCE_WINDOWS
constexpr int busyExitCode = WindowsPlatform::busyExitCode;
#else
constexpr int busyExitCode = CommandLine::busy;
#endif

// Appends the report's lines to the file the command named. A log that cannot be written
// is said once on standard error and changes nothing else.
void appendToLog (const CommandLine& command, const ActionReport& report, std::ostream& err)
{
    if (command.logFile.isEmpty())
        return;

    const auto lines = report.asLogLines (juce::Time::getCurrentTime());

    if (lines.isEmpty())
        return;

    if (const auto written = LogFile::append (command.logFile, lines); written.failed())
        err << "td_installer: cannot write the log " << ActionReport::shown (command.logFile) << ": "
            << ActionReport::shown (written.getErrorMessage()) << std::endl;
}

const InstallScope& scopeOf (const CommandLine& command, const CommandLineRunner::Context& context)
{
    return command.user ? context.user : context.machine;
}

// "all" means the formats the scope offers.
PerFormat<bool> formatsOf (const CommandLine& command, const InstallScope& scope)
{
    auto formats = command.formats;

    for (auto format : allFormats)
        if (command.allNamed && ! scope.offers (format))
            formats[format] = false;

    return formats;
}

// Says the report where the command asked for it; plain --status shows its warnings in
// its own lines, every other run says them once on standard error.
int finish (const CommandLine& command, const ActionReport& report, std::ostream& out, std::ostream& err, int code)
{
    if (command.json || report.kind != ActionReport::Kind::status)
        for (const auto& warning : report.warnings)
            err << "td_installer: warning: " << ActionReport::shown (warning) << std::endl;

    out << (command.json ? report.asJson() : report.asText());
    appendToLog (command, report, err);
    return code;
}

// What a run that did nothing says: on standard error, and as the one JSON document.
int refuse (const CommandLine& command, const juce::String& word, const juce::String& message, int code,
            std::ostream& out, std::ostream& err)
{
    err << "td_installer: " << ActionReport::shown (message) << std::endl;

    if (command.json)
        out << ActionReport::errorAsJson (word, message);

    return code;
}

PerFormat<ItemVerifier::Report> verifyFolders (const InstallScope& scope, const PerFormat<juce::File>& folders,
                                               const PerFormat<bool>& formats)
{
    return InstallPass (scope.settingsFolder(), carriedProductName, folders, CarriedArchives::all()).verify (formats);
}

// Reading only: a missing settings file is not written, its defaults are shown.
ActionReport statusOf (const CommandLine& command, const InstallScope& scope)
{
    const auto folders = scope.folders (false);
    const InstalledState state (carriedProductName, folders);
    const auto reports = command.verifyStatus ? verifyFolders (scope, folders, { true, true, true })
                                              : PerFormat<ItemVerifier::Report>();
    return ActionReport::ofStatus (scope, folders, state, command.verifyStatus, reports);
}

ActionReport verificationOf (const CommandLine& command, const InstallScope& scope)
{
    const auto folders = scope.folders (false);
    const auto wanted = formatsOf (command, scope);
    const InstalledState state (carriedProductName, folders);
    const auto reports = verifyFolders (scope, folders, wanted);
    return ActionReport::ofVerify (scope, folders, state, wanted, reports);
}

int printStatus (const CommandLine& command, const InstallScope& scope, std::ostream& out, std::ostream& err)
{
    return finish (command, statusOf (command, scope), out, err, CommandLine::succeeded);
}

int runVerify (const CommandLine& command, const InstallScope& scope, std::ostream& out, std::ostream& err)
{
    const auto report = verificationOf (command, scope);
    return finish (command, report, out, err,
                   report.failures() == 0 ? CommandLine::succeeded : CommandLine::someFormatFailed);
}

// What the refusal says a user may do instead: the formats the per-user scope offers.
juce::String withoutRights (const CommandLine& command, const CommandLineRunner::Context& context)
{
    juce::StringArray offered;

    for (auto format : allFormats)
        if (context.user.offers (format))
            offered.add (FormatFacts::nameOf (format));

    const juce::String verb (command.action == CommandLine::Action::install ? "install" : "uninstall");
#if JUCE_WINDOWS
    // It never prompts: a script waits on no dialog.
    const juce::String getRights ("needs administrator rights; run it from a command prompt started with \"Run as "
                                  "administrator\"");
#else
    const juce::String getRights ("needs administrator (root) rights; run it as root");
#endif
    return "--" + verb + " " + getRights + ", or add --user to " + verb + " " + offered.joinIntoString (" and ")
         + " in your own folders, without any rights.";
}

int runPass (const CommandLine& command, const CommandLineRunner::Context& context, std::ostream& out,
             std::ostream& err)
{
    const auto installing = command.action == CommandLine::Action::install;
    const auto& scope = scopeOf (command, context);

    if (! context.privileged && scope.needsRights())
        return refuse (command, "not-privileged", withoutRights (command, context), CommandLine::notPrivileged, out, err);

    const auto folders = scope.folders (true);
    const auto wanted = formatsOf (command, scope);
    const InstallPass pass (scope.settingsFolder(), carriedProductName, folders, CarriedArchives::all());
    const InstalledState state (carriedProductName, folders);
    const auto mode = installing ? InstallPass::Mode::install : InstallPass::Mode::uninstall;
    const auto result = pass.run (wanted, mode, command.force);
    const auto report = ActionReport::ofPass (scope, folders, state, mode, wanted, result);

    // JSON alone goes to standard output, so that it can be read as it is.
    (command.json ? err : out) << report.leftoversAsText();

    if (result.busy)
    {
        appendToLog (command, report, err);
        return refuse (command, "busy", ActionReport::busyReason (scope) + ".", busyExitCode, out, err);
    }

    return finish (command, report, out, err,
                   report.failures() == 0 ? CommandLine::succeeded : CommandLine::someFormatFailed);
}
}  // namespace

CommandLineRunner::Context CommandLineRunner::thisProcess()
{
#if JUCE_WINDOWS
    // The manifest starts the program with its caller's rights; only an elevated process
    // may install for everyone, and the command line never prompts.
    const auto privileged = WindowsPlatform::isProcessElevated();
#else
    const auto privileged = ::geteuid() == 0;
#endif
    return { InstallScope::thisMachine(), InstallScope::thisUser(), privileged };
}

int CommandLineRunner::run (const CommandLine& command, const Context& context, std::ostream& out, std::ostream& err)
{
    using Action = CommandLine::Action;

    switch (command.action)
    {
        case Action::usageError:
            err << "td_installer: " << ActionReport::shown (command.error) << "\nSee td_installer --help." << std::endl;

            if (command.json)
                out << ActionReport::errorAsJson ("usage", command.error);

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

    const auto& scope = scopeOf (command, context);
    const auto code = command.action == Action::status ? printStatus (command, scope, out, err)
                    : command.action == Action::verify ? runVerify (command, scope, out, err)
                                                       : runPass (command, context, out, err);
    out.flush();
    return code;
}
