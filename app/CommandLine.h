#pragma once

#include "install/model/Format.h"
#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

// What the program was asked to do by its arguments. With none it opens its window;
// with any, it works without a window and ends with one of the exit codes below.
struct CommandLine
{
    enum class Action
    {
        openWindow,
        install,
        uninstall,
        status,
        verify,
        help,
        version,
        usageError
    };

    // The process's exit status, as deployment scripts see it.
    enum ExitCode
    {
        succeeded = 0,
        someFormatFailed = 1,
        usageError = 2,
        notPrivileged = 3,
        busy = 4
    };

    Action action = Action::openWindow;
    PerFormat<bool> formats {};  // by format
    bool json = false;
    bool force = false;         // --install reinstalls even an intact item
    bool user = false;          // --user: the per-user folders of whoever runs it
    bool allNamed = false;      // "all" was named: with --user, the formats that have a per-user folder
    bool verifyStatus = false;  // --status --verify: whether each item is intact
    juce::String logFile;
    juce::String error;    // what was wrong, for a usage error
    int actionsNamed = 0;  // how many of the arguments named an action: exactly one may

    static CommandLine parse (const juce::StringArray& arguments);

    // The process's own arguments (the program's name first), which are UTF-8: one that is
    // not well-formed is a usage error, never read another way.
    static CommandLine parse (int argc, const char* const* argv);

    // One option: its name, the value it takes ("" for none), its line in --help, and what
    // it does to the command being read: the empty string, or why the value is refused.
    struct Option
    {
        juce::String name, value, help;
        std::function<juce::String (CommandLine&, const juce::String& value)> apply;
    };

    // Every option the program knows, in the order --help lists them; parsing and --help
    // both come from here.
    static const std::vector<Option>& options();

    static juce::String usage();

private:
    static CommandLine parseArguments (const juce::StringArray& arguments);
};
