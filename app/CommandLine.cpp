/*
 * Turns the program's arguments into one CommandLine by matching each against a single option
 * table, whose entries both change the result and give the --help lines. parse (argc, argv) first
 * decodes every argument as UTF-8; parse (StringArray) then runs parseArguments and, on a usage
 * error, records whether --json was present so that the error is printed as JSON. parseArguments
 * applies options left to right and stops at the first refusal. It then checks that exactly one
 * action was named and that each modifier suits that action. An empty argument list yields the
 * default result, which opens the window.
 */
#include "CommandLine.h"

#include "install/model/FormatFacts.h"
#include "install/text/TextDecoding.h"

#include <algorithm>
#include <cstring>

namespace
{
// Every field but action and error keeps its default, so json stays false until parse looks for
// --json itself.
CommandLine failure (const juce::String& why)
{
    CommandLine result;
    result.action = CommandLine::Action::usageError;
    result.error = why;
    return result;
}

// "vst3,clap", "AAX", "all": false when any name is unknown or the list is empty.
bool parseFormats (const juce::String& list, PerFormat<bool>& formats, bool& all)
{
    const auto names = juce::StringArray::fromTokens (list, ",", {});

    if (names.isEmpty())
        return false;

    for (const auto& name : names)
    {
        const auto wanted = name.trim().toUpperCase();

        // The token is compared after trimming and upper-casing, so " Vst3 " matches only if
        // nameOf spells that format the same way in upper case.
        const auto named = std::find_if (allFormats.begin(), allFormats.end(),
                                         [&] (Format format) { return FormatFacts::nameOf (format) == wanted; });

        // "ALL" is tested before the lookup's result is used and sets all three formats together
        // with allNamed; a later name in the same list only sets a true again, so duplicates are
        // harmless.
        if (wanted == "ALL")
        {
            formats = { true, true, true };
            all = true;
        }
        else if (named != allFormats.end())
            formats[*named] = true;
        else
            return false;
    }

    // "vst3,clap" sets two formats; "vst3,foo" returns false with vst3 already set, which does not
    // matter because the caller turns false into a usage error.
    return true;
}
}  // namespace

// The table is built once, on the first call, and the three lambdas below are factories for its
// apply functions.
const std::vector<CommandLine::Option>& CommandLine::options()
{
    // The value is ignored; counting each action lets parseArguments refuse a pair such as
    // "--status --help" (actionsNamed 2).
    const auto action = [] (Action chosen)
    {
        return [chosen] (CommandLine& command, const juce::String&)
        {
            command.action = chosen;
            ++command.actionsNamed;
            return juce::String();
        };
    };

    // The action is counted even when the list is refused, though that refusal ends parsing
    // anyway.
    const auto formatsFor = [] (Action chosen)
    {
        return [chosen] (CommandLine& command, const juce::String& list)
        {
            command.action = chosen;
            ++command.actionsNamed;
            return parseFormats (list, command.formats, command.allNamed)
                     ? juce::String()
                     : "unknown or empty format list \"" + list + "\" (use vst3, clap, aax, comma-separated, or all)";
        };
    };

    // Takes a pointer to a bool member, so one factory serves --force, --json, --user and the
    // value-less --verify; giving a flag twice is harmless.
    const auto flag = [] (bool CommandLine::*member)
    {
        return [member] (CommandLine& command, const juce::String&)
        {
            command.*member = true;
            return juce::String();
        };
    };

    // --verify appears twice, with FORMATS and without; optionFor chooses between the two entries
    // by whether a value follows.
    static const std::vector<Option> table {
        { "--install", "FORMATS", "install the named formats, e.g. --install vst3,clap (or: all)",
          formatsFor (Action::install) },
        { "--force", "", "with --install: reinstall even what is intact", flag (&CommandLine::force) },
        { "--uninstall", "FORMATS", "uninstall them", formatsFor (Action::uninstall) },
        { "--verify", "FORMATS", "compare each installed item with the carried archive", formatsFor (Action::verify) },
        { "--status", "", "print each format's state as the screen shows it", action (Action::status) },
        { "--verify", "", "with --status: say whether each installed item is intact", flag (&CommandLine::verifyStatus) },
        { "--json", "", "print the outcome as JSON (with any of the above)", flag (&CommandLine::json) },
        { "--user", "", "the per-user folders of whoever runs it (with any of the above)", flag (&CommandLine::user) },
        { "--log", "FILE", "also append what was done to FILE (with any of the above)",
          [] (CommandLine& command, const juce::String& file)
          {
              if (command.logFile.isNotEmpty())
                  return juce::String ("--log is given twice");

              // An option where the file should be is a forgotten file name, not a file to make.
              if (file.startsWith ("--"))
                  return "--log needs a file name, not the option " + file;

              // The name is stored before the empty check; an empty name still fails, and that
              // failure stops parsing before a second --log could be read.
              command.logFile = file;
              return file.isEmpty() ? juce::String ("--log needs a file name") : juce::String();
          } },
        { "--help", "", "print this text", action (Action::help) },
        { "-h", "", "the same", action (Action::help) },
        { "--version", "", "print the installer's and the product's versions", action (Action::version) },
    };

    return table;
}

namespace
{
// The option an argument names. An option with a form that takes a value and one that
// does not (--verify) takes the value when one follows that does not start with "--".
const CommandLine::Option* optionFor (const juce::StringArray& arguments, int index)
{
    // A value "follows" when a next argument exists and does not begin with "--"; "-h" begins with
    // only one dash, so it counts as a value.
    const auto valueFollows = index + 1 < arguments.size() && ! arguments[index + 1].startsWith ("--");
    const CommandLine::Option* found = nullptr;

    for (const auto& option : CommandLine::options())
    {
        if (option.name != arguments[index])
            continue;

        // An entry whose need for a value matches is preferred; otherwise the first entry of that
        // name is returned. With "--install --json" only the value form exists, so it is returned,
        // "--json" is taken as its list, and parseFormats refuses it.
        if (option.value.isNotEmpty() == valueFollows)
            return &option;

        if (found == nullptr)
            found = &option;
    }

    return found;
}
}  // namespace

CommandLine CommandLine::parse (const juce::StringArray& arguments)
{
    auto result = parseArguments (arguments);

    // A script that asked for JSON reads its usage error as JSON too.
    if (result.action == Action::usageError)
        result.json = arguments.contains ("--json");

    return result;
}

CommandLine CommandLine::parseArguments (const juce::StringArray& arguments)
{
    CommandLine result;

    // index is also advanced inside the body whenever an option consumes the next argument as its
    // value.
    for (int index = 0; index < arguments.size(); ++index)
    {
        const auto& argument = arguments[index];
        const auto* option = optionFor (arguments, index);

        if (option == nullptr)
            return failure ("unknown argument \"" + argument + "\"");

        // A value-taking option that is the last argument fails here, rather than reading past the
        // array's end.
        if (option->value.isNotEmpty() && index + 1 >= arguments.size())
            return failure (argument + " needs a value");

        const auto value = option->value.isNotEmpty() ? arguments[++index] : juce::String();

        if (const auto problem = option->apply (result, value); problem.isNotEmpty())
            return failure (problem);
    }

    // Only a truly empty list means openWindow; "--json" alone names no action and is refused.
    if (result.actionsNamed == 0)
        return arguments.isEmpty() ? result : failure ("nothing to do: give --install, --uninstall or --status");

    if (result.actionsNamed > 1)
        return failure ("give only one of --install, --uninstall, --verify, --status, --help, --version");

    if (result.json && (result.action == Action::help || result.action == Action::version))
        return failure ("--json goes with --install, --uninstall, --verify or --status");

    if (result.user && (result.action == Action::help || result.action == Action::version))
        return failure ("--user goes with --install, --uninstall, --verify or --status");

    // The modifier checks run only after every argument has been applied, so "--force --install
    // all" is as good as "--install all --force".
    if (result.force && result.action != Action::install)
        return failure ("--force goes with --install only");

    // verifyStatus is set only by the value-less --verify entry, which is chosen when no format
    // list follows.
    if (result.verifyStatus && result.action != Action::status)
        return failure ("--verify needs a format list, or goes with --status");

    return result;
}

juce::String CommandLine::usage()
{
    juce::String text ("Usage:\n  td_installer                          open the window\n");

    for (const auto& option : options())
        text << "  td_installer " << (option.name + " " + option.value).trimEnd().paddedRight (' ', 24) << " "
             << option.help << "\n";

    return text
         + "\n"
           "FORMATS is a comma-separated list of vst3, clap, aax (any case), or all.\n"
           "--install and --uninstall need administrator (root) rights, except with --user; they never prompt.\n"
           "--install leaves an intact item as it is (\"unchanged\") and replaces a modified one (\"repaired\").\n"
           "\n"
           "Exit status:\n"
           "  0  every named format succeeded\n"
           "  1  at least one format failed (--verify: at least one is not intact)\n"
           "  2  usage error (nothing was changed)\n"
           "  3  not privileged (run as root; on Windows, from a prompt run as administrator)\n"
           "  4  another install or uninstall held the lock beyond the wait (1618 on Windows)\n";
}

// argv[0] is the program's name and is skipped; the first argument that does not decode refuses
// the whole command line.
CommandLine CommandLine::parse (int argc, const char* const* argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
    {
        const auto text = TextDecoding::text (argv[i]);

        if (! text.has_value())
        {
            CommandLine refused;
            refused.action = Action::usageError;
            refused.error = "an argument is not well-formed UTF-8: " + TextDecoding::escaped (argv[i], std::strlen (argv[i]));
            // The arguments are not decoded yet, so --json is found by an exact byte comparison
            // over all of them, including those after the malformed one.
            refused.json = std::any_of (argv + 1, argv + argc, [] (const char* argument)
                                        { return std::strcmp (argument, "--json") == 0; });
            return refused;
        }

        arguments.add (*text);
    }

    return parse (arguments);
}
