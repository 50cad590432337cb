#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The few Windows calls the installer makes itself, in plain C++ and Win32 so they
// build with any Windows compiler and can be tested without the application
// framework. Paths and texts are UTF-8.
namespace WindowsPlatform
{
/** Creates the settings folder (its parent must exist) or takes over the one that is there,
    and gives it an access list of its own: SYSTEM and administrators full control, users
    read and execute only, nothing inherited from the parent. Refuses a link or junction in
    its place. True when the folder exists with that list afterwards. */
bool createSettingsFolder (const std::string& path);

/** The owner and access list createSettingsFolder gives, in the security descriptor language. */
std::string settingsFolderAccessList();

/** For a GUI-subsystem program started from a console: attaches to the caller's console
    and points standard output and error at it, unless they already lead somewhere
    (a pipe or file the caller gave). False when there is no parent console. */
bool attachToParentConsole();

/** Whether the process runs with an elevated (administrator) token. */
bool isProcessElevated();

/** One argument as the command line must spell it for CommandLineToArgvW (and the C
    runtime) to read it back unchanged: quoted when it is empty or holds white space or a
    quote, with the backslashes before a quote or the closing quote doubled. */
std::wstring quotedArgument (const std::wstring& argument);

/** The arguments, UTF-8, quoted as above and joined by spaces; empty when one is not
    well-formed UTF-8 or holds a NUL. */
std::wstring argumentLine (const std::vector<std::string>& arguments);

/** The process's own arguments after the program's name, as CommandLineToArgvW reads them
    (what the framework hands the application), in UTF-8. */
std::vector<std::string> processArguments();

struct Relaunch
{
    bool ran = false;            // the elevated process started and ended
    unsigned long exitCode = 0;  // its exit status, when it ran
    std::string reason;          // why it did not run: a declined prompt, a failed start
};

/** Starts this very executable again through the system's elevation prompt (the "runas"
    verb), with the arguments quoted as argumentLine does, and waits for it to end. The
    prompt belongs to ownerWindow (an HWND, or none); started is called once the elevated
    process runs, before the wait. */
Relaunch relaunchElevated (const std::vector<std::string>& arguments, void* ownerWindow = nullptr,
                           const std::function<void()>& started = {});

/** The per-user folders the system names for the account that runs the process, in UTF-8
    and without checking that they exist; empty when the system names none. */
enum class KnownFolder
{
    roamingAppData,         // %APPDATA%: the per-user settings
    localAppData,           // %LOCALAPPDATA%
    userProgramFilesCommon  // %LOCALAPPDATA%\Programs\Common: the per-user plug-in folders
};

std::string knownFolder (KnownFolder);

/** The exit status for "another install is running" (ERROR_INSTALL_ALREADY_RUNNING), which
    Windows' deployment tools read as "try again later". */
constexpr int busyExitCode = 1618;

/** Removes a file named script.sh from the user's temporary folder; anything else of
    that name (a folder, a link) is left alone. */
void removeTemporaryScript();

/** Whether the process runs under Wine: its loader exports wine_get_version, which no
    Windows has. */
bool runsUnderWine();

/** The fixed file version of a module's version resource as "a.b.c.d", read through
    Windows' own version functions; empty when there is none. */
std::string fileVersion (const std::string& path);
/** SHA-256 through the system's CNG (BCryptHash), fed a block at a time. */
class Sha256Hash
{
public:
    Sha256Hash();
    ~Sha256Hash();
    Sha256Hash (const Sha256Hash&) = delete;
    Sha256Hash& operator= (const Sha256Hash&) = delete;

    void add (const void* data, std::size_t size);

    /** 64 lower-case hex digits; empty when hashing failed. */
    std::string finish();

private:
    void* algorithm = nullptr;
    void* hash = nullptr;
    bool ok = false;
};
}  // namespace WindowsPlatform
