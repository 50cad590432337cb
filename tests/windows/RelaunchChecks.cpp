// The elevated relaunch and what it relies on. Wine's token is always elevated and its
// "runas" starts the program without a prompt, so the relaunch here runs the real
// ShellExecuteExW path up to the consent dialog, which only Windows shows.
#include "Checks.h"
#include "platform/windows/WindowsPlatform.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace
{
std::string toUtf8 (const std::wstring& text)
{
    // Three bytes per UTF-16 unit is always enough: a single unit needs at most three, and a
    // surrogate pair needs four bytes for its two units.
    std::string result (text.size() * 3, '\0');
    const auto length = WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), result.data(),
                                             (int) result.size(), nullptr, nullptr);
    result.resize ((size_t) std::max (length, 0));
    return result;
}

// What a program started with this line receives, read the way the framework reads it.
std::vector<std::wstring> readBack (const std::wstring& arguments)
{
    std::vector<std::wstring> words;
    int count = 0;
    // The first word is parsed by program-name rules, so a dummy name takes it and only the later
    // words are kept; a failed parse gives an empty list.
    auto** list = CommandLineToArgvW ((L"prog.exe " + arguments).c_str(), &count);

    for (int i = 1; list != nullptr && i < count; ++i)
        words.emplace_back (list[i]);

    LocalFree (list);
    return words;
}

// Spaces, quotes, tabs, backslashes before a quote and at the end, an empty one, and text
// beyond ASCII.
const std::vector<std::string> awkward {
    "plain",       "",
    "two words",   "tab\there",
    "say \"hi\"",  "\"",
    "trailing\\",  "C:\\Program Files\\Tovin Drift\\",
    "a\\\\\"b",    "\\\\server\\share\\",
    "\\\"",        "\\",
    "back\\slash", "ends with a space ",
    "line\nbreak", "Glass Tu\xcc\x88ndra \xe2\x9c\x93",
};

void checkQuoting()
{
    std::vector<std::wstring> wanted;

    for (const auto& argument : awkward)
        wanted.push_back (fromUtf8 (argument));

    auto each = true;

    for (const auto& argument : wanted)
        each = each && readBack (WindowsPlatform::quotedArgument (argument)) == std::vector<std::wstring> { argument };

    check (each, "quoting: each awkward argument reads back alone and unchanged");
    check (readBack (WindowsPlatform::argumentLine (awkward)) == wanted,
           "quoting: all of them on one line read back as the same list");
    check (WindowsPlatform::quotedArgument (L"plain") == L"plain"
               && WindowsPlatform::quotedArgument (L"C:\\Program Files\\") == L"\"C:\\Program Files\\\\\"",
           "quoting: a plain word stays bare; a trailing backslash is doubled before the closing quote");
    // The NUL string is built with an explicit length of 10 so that the NUL and the text after it
    // are kept.
    check (WindowsPlatform::argumentLine ({ "ok", "\xff" }).empty()
               && WindowsPlatform::argumentLine ({ std::string ("nul\0inside", 10) }).empty(),
           "quoting: an argument that is not UTF-8 text, or holds a NUL, gives no line");
}

void checkRelaunchArguments (const std::string& scratch)
{
    CreateDirectoryW (fromUtf8 (scratch).c_str(), nullptr);
    const auto file = scratch + "\\relaunch arguments";
    DeleteFileW (fromUtf8 (file).c_str());

    auto arguments = awkward;
    // The relaunched copy sees --echo-arguments and the file first, so main sends it to
    // echoArguments, which writes the rest to the file.
    arguments.insert (arguments.begin(), { "--echo-arguments", file });
    auto startedFirst = false;
    const auto relaunch = WindowsPlatform::relaunchElevated (arguments, nullptr, [&] { startedFirst = true; });

    std::ifstream echoed (fromUtf8 (file).c_str(), std::ios::binary);
    const std::string received ((std::istreambuf_iterator<char> (echoed)), std::istreambuf_iterator<char>());
    std::string expected;

    // Mirrors echoArguments: each argument is followed by a NUL, so an empty argument still shows
    // as one NUL.
    for (const auto& argument : awkward)
        expected += argument + '\0';

    check (relaunch.ran && startedFirst && received == expected,
           "relaunch: this very program ran again and received exactly the arguments" + relaunch.reason);
    // echoArguments exits with busyExitCode, so this checks that the child's exit status reaches
    // the caller unchanged.
    check (relaunch.exitCode == (unsigned long) WindowsPlatform::busyExitCode
               && WindowsPlatform::busyExitCode == ERROR_INSTALL_ALREADY_RUNNING,
           "busy: its exit status 1618 (ERROR_INSTALL_ALREADY_RUNNING) reached the caller, got "
               + std::to_string (relaunch.exitCode));

    auto calledBack = false;
    const auto refused =
        WindowsPlatform::relaunchElevated ({ "--echo-arguments", file, "\xff" }, nullptr, [&] { calledBack = true; });
    check (! refused.ran && ! calledBack && ! refused.reason.empty(),
           "relaunch: an argument that cannot be passed starts nothing, and says why: " + refused.reason);
}

std::string environment (const wchar_t* name)
{
    wchar_t value[32768] {};
    // 32768 characters covers the largest environment value; a return of 0 (unset) or of at least
    // the buffer size (too small) gives an empty string.
    const auto length = GetEnvironmentVariableW (name, value, 32768);
    return length > 0 && length < 32768 ? toUtf8 (std::wstring (value, length)) : std::string();
}

void checkKnownFolders()
{
    using WindowsPlatform::KnownFolder;
    const auto local = WindowsPlatform::knownFolder (KnownFolder::localAppData);
    const auto roaming = WindowsPlatform::knownFolder (KnownFolder::roamingAppData);
    const auto common = WindowsPlatform::knownFolder (KnownFolder::userProgramFilesCommon);
    wchar_t older[MAX_PATH] {};
    // The older CSIDL call is a second source for the same folder.
    SHGetFolderPathW (nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, older);

    check (! local.empty() && local == environment (L"LOCALAPPDATA") && local == toUtf8 (older),
           "known folders: local application data is " + local + ", as %LOCALAPPDATA% and CSIDL_LOCAL_APPDATA say");
    check (! roaming.empty() && roaming == environment (L"APPDATA"),
           "known folders: roaming application data is " + roaming + ", as %APPDATA% says");
    wchar_t* named = nullptr;
    // KF_FLAG_DONT_VERIFY asks for the path without checking that it exists.
    const auto result = SHGetKnownFolderPath (FOLDERID_UserProgramFilesCommon, KF_FLAG_DONT_VERIFY, nullptr, &named);
    const auto system = result == S_OK ? toUtf8 (named) : std::string();
    CoTaskMemFree (named);

    if (result != S_OK)
        std::cout << "note: the system names no per-user common programs folder (HRESULT " << std::hex << result
                  << std::dec << "); its documented place below local application data stands in\n";

    // Without an answer from the system, the expected path is local application data plus
    // \Programs\Common.
    check (common == (result == S_OK ? system : local + "\\Programs\\Common"),
           "known folders: the per-user common programs folder is " + common);
}
}  // namespace

int echoArguments()
{
    const auto arguments = WindowsPlatform::processArguments();
    // Index 1 is the output file and the arguments to echo start at 2, in the order
    // checkRelaunchArguments passes them; at() throws if the file is missing.
    std::ofstream file (fromUtf8 (arguments.at (1)).c_str(), std::ios::binary);

    // Binary mode and NUL separators keep tabs, line breaks and bytes beyond ASCII exactly as
    // received.
    for (size_t i = 2; i < arguments.size(); ++i)
        file << arguments[i] << '\0';

    // A fixed busy status, for the parent to find at the end of the relaunch.
    return WindowsPlatform::busyExitCode;
}

void checkRelaunch (const std::string& scratch)
{
    // Quoting is checked first, since the relaunch check after it depends on it.
    checkQuoting();
    checkRelaunchArguments (scratch);
    checkKnownFolders();
}
