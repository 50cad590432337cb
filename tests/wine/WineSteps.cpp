// Steps of the Windows tests that need Windows' own API, run under Wine beside the program:
//
//   WineSteps hold-lock FILE         holds the installers' pass lock, the named mutex every
//                                    installer of the maker shares, and writes FILE once it
//                                    does; it holds it until it is ended.
//   WineSteps not-elevated PROGRAM [ARGUMENTS...]
//                                    runs PROGRAM with the process's token that is not
//                                    elevated (Wine starts every program with an elevated
//                                    one), as a user's double click starts it on Windows,
//                                    and ends with its exit status.
#include <windows.h>

#include <string>

namespace
{
int holdLock (const wchar_t* file)
{
    // The framework's name for the lock: "Global\" before the installer's own.
    const auto lock = CreateMutexW (nullptr, TRUE, L"Global\\TovinDriftPluginManagerPass");

    if (lock == nullptr || GetLastError() == ERROR_ALREADY_EXISTS)
        return 1;

    CloseHandle (CreateFileW (file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Sleep (INFINITE);
    return 0;
}

int runNotElevated (const std::wstring& commandLine)
{
    HANDLE token = nullptr, primary = nullptr;
    TOKEN_LINKED_TOKEN linked {};
    DWORD size = 0;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &token)
        || ! GetTokenInformation (token, TokenLinkedToken, &linked, sizeof (linked), &size)
        || ! DuplicateTokenEx (linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                               &primary))
        return 1;

    STARTUPINFOW startup { sizeof (startup) };
    PROCESS_INFORMATION child {};
    auto line = commandLine;

    if (! CreateProcessAsUserW (primary, nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                &child))
        return 1;

    DWORD status = 1;
    WaitForSingleObject (child.hProcess, INFINITE);
    GetExitCodeProcess (child.hProcess, &status);
    return (int) status;
}
}  // namespace

int wmain (int count, wchar_t** arguments)
{
    const std::wstring step = count > 1 ? arguments[1] : L"";

    if (step == L"hold-lock" && count == 3)
        return holdLock (arguments[2]);

    if (step == L"not-elevated" && count >= 3)
    {
        // The rest of this process's own command line, as it was given.
        const std::wstring line = GetCommandLineW();
        const auto at = line.find (L"not-elevated");
        return runNotElevated (line.substr (at + std::wstring (L"not-elevated").size() + 1));
    }

    return 2;
}
