#include "WindowsPlatform.h"

#ifndef NOMINMAX
# define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
# define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <io.h>
#include <memory>
#include <vector>

namespace
{
std::wstring wide (const std::string& text)
{
    if (text.empty())
        return {};

    const auto size = static_cast<int> (text.size());
    const auto length = MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);

    if (length <= 0)
        return {};

    std::wstring result (static_cast<size_t> (length), L'\0');
    MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, result.data(), length);
    return result;
}

std::string utf8 (const wchar_t* text, size_t length)
{
    if (length == 0)
        return {};

    const auto size = static_cast<int> (length);
    const auto bytes = WideCharToMultiByte (CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);

    if (bytes <= 0)
        return {};

    std::string result (static_cast<size_t> (bytes), '\0');
    WideCharToMultiByte (CP_UTF8, 0, text, size, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::string utf8 (const wchar_t* text)
{
    return text != nullptr ? utf8 (text, wcslen (text)) : std::string();
}

/** The system's own words for an error code, without the line break it ends them with. */
std::string errorText (DWORD error)
{
    wchar_t* text = nullptr;
    const auto length =
        FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                        nullptr, error, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    auto message = utf8 (text, length);
    LocalFree (text);

    while (! message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();

    return message.empty() ? "error " + std::to_string (error) : message;
}

/** The path of this process's executable, however long. */
std::wstring ownExecutable()
{
    for (DWORD size = MAX_PATH;; size *= 2)
    {
        std::wstring path (size, L'\0');
        const auto length = GetModuleFileNameW (nullptr, path.data(), size);

        if (length == 0)
            return {};

        if (length < size)
            return path.substr (0, length);

        if (size >= 32768)
            return {};
    }
}

struct HandleCloser
{
    void operator() (HANDLE h) const noexcept { CloseHandle (h); }
};

using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle adopt (HANDLE h)
{
    return UniqueHandle (h == INVALID_HANDLE_VALUE ? nullptr : h);
}

struct LocalFreer
{
    void operator() (void* p) const noexcept { LocalFree (p); }
};

// Owned by the administrators. SYSTEM and administrators: full control; users: read,
// list and execute. Passed on to everything created inside; nothing inherited from
// ProgramData, whose own list lets every user create files and folders there.
constexpr char settingsFolderAccess[] = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

/** Opens a plain folder or a plain file, never a link or junction nor what it points to:
    refused by its attributes before the open, and by the handle's after it (Windows opens
    the link itself; Wine follows a Unix link even then, but shows it in the attributes). */
UniqueHandle openPlain (const std::wstring& path, DWORD access, bool folder)
{
    const DWORD kind = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
    const auto isPlain = [kind] (DWORD attributes)
    { return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == kind; };
    const auto attributes = GetFileAttributesW (path.c_str());

    if (attributes == INVALID_FILE_ATTRIBUTES || ! isPlain (attributes))
        return {};

    auto handle =
        adopt (CreateFileW (path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};

    if (handle == nullptr || ! GetFileInformationByHandle (handle.get(), &info) || ! isPlain (info.dwFileAttributes))
        return {};

    return handle;
}

// A version block's length is a 16-bit field; the size the version functions ask for adds
// room for a converted copy of it.
constexpr DWORD maxVersionBlockSize = 3 * 0x10000;

/** A C stream with no handle behind it, as in a GUI-subsystem program nobody redirected. */
bool leadsNowhere (FILE* stream)
{
    const auto fd = _fileno (stream);
    return fd < 0 || _get_osfhandle (fd) < 0;
}
}  // namespace

bool WindowsPlatform::createSettingsFolder (const std::string& path)
{
    const auto widePath = wide (path);
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (widePath.empty()
        || ! ConvertStringSecurityDescriptorToSecurityDescriptorA (settingsFolderAccess, SDDL_REVISION_1, &descriptor,
                                                                   nullptr))
        return false;

    const std::unique_ptr<void, LocalFreer> descriptorOwner (descriptor);
    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor, FALSE };

    if (! CreateDirectoryW (widePath.c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;

    // A folder that was already there (made by an older installer, or by a user before
    // us) gets the same owner and list, so its earlier owner keeps no say over it.
    const auto folder = openPlain (widePath, READ_CONTROL | WRITE_DAC | WRITE_OWNER, true);
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;

    return folder != nullptr && GetSecurityDescriptorOwner (descriptor, &owner, &defaulted)
        && GetSecurityDescriptorDacl (descriptor, &present, &dacl, &defaulted)
        && SetSecurityInfo (folder.get(), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION
                                | PROTECTED_DACL_SECURITY_INFORMATION,
                            owner, nullptr, dacl, nullptr)
               == ERROR_SUCCESS;
}

std::string WindowsPlatform::settingsFolderAccessList()
{
    return settingsFolderAccess;
}

bool WindowsPlatform::attachToParentConsole()
{
    // Already attached (a console build, or Wine, which keeps a GUI program started from
    // a console on that console) is as good as attached now.
    if (! AttachConsole (ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return false;

    // Output the caller redirected to a file or pipe stays where it was sent.
    if (leadsNowhere (stdout))
        std::freopen ("CONOUT$", "w", stdout);

    if (leadsNowhere (stderr))
        std::freopen ("CONOUT$", "w", stderr);

    return true;
}

bool WindowsPlatform::isProcessElevated()
{
    HANDLE token = nullptr;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;

    const auto tokenOwner = adopt (token);
    TOKEN_ELEVATION elevation {};
    DWORD size = 0;
    return GetTokenInformation (token, TokenElevation, &elevation, sizeof (elevation), &size)
        && elevation.TokenIsElevated != 0;
}

std::wstring WindowsPlatform::quotedArgument (const std::wstring& argument)
{
    if (! argument.empty() && argument.find_first_of (L" \t\n\v\"") == std::wstring::npos)
        return argument;

    // Backslashes are literal except in a run that ends at a quote: there each pair reads
    // as one, and an odd one out escapes the quote.
    std::wstring quoted (1, L'"');
    size_t backslashes = 0;

    for (const auto c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }

        quoted.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }

    quoted.append (backslashes * 2, L'\\');
    return quoted + L'"';
}

std::wstring WindowsPlatform::argumentLine (const std::vector<std::string>& arguments)
{
    std::wstring line;

    for (const auto& argument : arguments)
    {
        const auto converted = wide (argument);

        if (converted.empty() != argument.empty() || converted.find (L'\0') != std::wstring::npos)
            return {};

        line += (line.empty() ? L"" : L" ") + quotedArgument (converted);
    }

    return line;
}

std::vector<std::string> WindowsPlatform::processArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    const std::unique_ptr<void, LocalFreer> words (CommandLineToArgvW (GetCommandLineW(), &count));
    const auto* list = static_cast<wchar_t**> (words.get());

    for (int i = 1; list != nullptr && i < count; ++i)
        arguments.push_back (utf8 (list[i]));

    return arguments;
}

WindowsPlatform::Relaunch WindowsPlatform::relaunchElevated (const std::vector<std::string>& arguments,
                                                             void* ownerWindow, const std::function<void()>& started)
{
    Relaunch relaunch;
    const auto program = ownExecutable();
    const auto line = argumentLine (arguments);

    if (program.empty() || (line.empty() && ! arguments.empty()))
    {
        relaunch.reason = program.empty() ? "the program's own file cannot be named"
                                          : "an argument cannot be passed on the command line";
        return relaunch;
    }

    // This very file, never one found by a search: the prompt names it, and it is what runs.
    SHELLEXECUTEINFOW execute {};
    execute.cbSize = sizeof (execute);
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.hwnd = static_cast<HWND> (ownerWindow);
    execute.lpVerb = L"runas";
    execute.lpFile = program.c_str();
    execute.lpParameters = line.empty() ? nullptr : line.c_str();
    execute.nShow = SW_SHOWNORMAL;

    if (! ShellExecuteExW (&execute) || execute.hProcess == nullptr)
    {
        const auto error = GetLastError();
        relaunch.reason = error == ERROR_CANCELLED
                            ? "the administrator prompt was declined"
                            : "the program could not be started with administrator rights: " + errorText (error);
        return relaunch;
    }

    const auto process = adopt (execute.hProcess);

    if (started)
        started();

    DWORD status = 0;

    if (WaitForSingleObject (process.get(), INFINITE) != WAIT_OBJECT_0 || ! GetExitCodeProcess (process.get(), &status))
    {
        relaunch.reason = "the elevated program's end could not be awaited: " + errorText (GetLastError());
        return relaunch;
    }

    relaunch.ran = true;
    relaunch.exitCode = status;
    return relaunch;
}

namespace
{
std::string systemFolder (const KNOWNFOLDERID& id)
{
    wchar_t* path = nullptr;

    // The process's own token: the account that runs it, which after an administrator
    // typed a password at the prompt is the administrator's.
    const auto found = SHGetKnownFolderPath (id, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK;
    auto result = found ? utf8 (path) : std::string();
    CoTaskMemFree (path);
    return result;
}
}  // namespace

std::string WindowsPlatform::knownFolder (KnownFolder folder)
{
    if (folder == KnownFolder::roamingAppData)
        return systemFolder (FOLDERID_RoamingAppData);

    const auto local = systemFolder (FOLDERID_LocalAppData);

    if (folder == KnownFolder::localAppData)
        return local;

    // A system that does not know the folder (older Wine) gets its documented place.
    const auto common = systemFolder (FOLDERID_UserProgramFilesCommon);
    return common.empty() && ! local.empty() ? local + "\\Programs\\Common" : common;
}

void WindowsPlatform::removeTemporaryScript()
{
    std::vector<wchar_t> folder (MAX_PATH + 1);
    const auto length = GetTempPathW (static_cast<DWORD> (folder.size()), folder.data());

    if (length == 0 || length >= folder.size())
        return;

    const auto path = std::wstring (folder.data(), length) + L"script.sh";

    // Checked and deleted through one handle, so nothing put in its place between the two
    // is deleted instead. Older installers left a plain file; a link is left alone.
    const auto file = openPlain (path, DELETE | FILE_READ_ATTRIBUTES, false);

    if (file == nullptr)
        return;

    FILE_DISPOSITION_INFO disposition { TRUE };
    SetFileInformationByHandle (file.get(), FileDispositionInfo, &disposition, sizeof (disposition));
}

bool WindowsPlatform::runsUnderWine()
{
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}

std::string WindowsPlatform::fileVersion (const std::string& path)
{
    const auto widePath = wide (path);
    DWORD handle = 0;
    const auto size = widePath.empty() ? 0 : GetFileVersionInfoSizeW (widePath.c_str(), &handle);

    // The size comes unchecked from the module's resource table, and the version functions
    // copy that many bytes from the mapped file: a damaged or hostile module claiming more
    // than a version block can hold asks for gigabytes and reads past its end (Wine crashes).
    if (size == 0 || size > maxVersionBlockSize)
        return {};

    std::vector<unsigned char> block (size);
    void* value = nullptr;
    UINT valueLength = 0;

    if (! GetFileVersionInfoW (widePath.c_str(), 0, size, block.data())
        || ! VerQueryValueW (block.data(), L"\\", &value, &valueLength) || value == nullptr
        || valueLength < sizeof (VS_FIXEDFILEINFO))
        return {};

    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*> (value);

    // A block without the signature is not a version block; show no version rather than noise.
    if (fixed.dwSignature != 0xfeef04bdu)
        return {};

    return std::to_string (HIWORD (fixed.dwFileVersionMS)) + "." + std::to_string (LOWORD (fixed.dwFileVersionMS)) + "."
         + std::to_string (HIWORD (fixed.dwFileVersionLS)) + "." + std::to_string (LOWORD (fixed.dwFileVersionLS));
}

#include <bcrypt.h>

namespace WindowsPlatform
{
Sha256Hash::Sha256Hash()
{
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_HASH_HANDLE handle = nullptr;
    ok = BCryptOpenAlgorithmProvider (&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0
      && BCryptCreateHash (provider, &handle, nullptr, 0, nullptr, 0, 0) == 0;
    algorithm = provider;
    hash = handle;
}

Sha256Hash::~Sha256Hash()
{
    if (hash != nullptr)
        BCryptDestroyHash (static_cast<BCRYPT_HASH_HANDLE> (hash));

    if (algorithm != nullptr)
        BCryptCloseAlgorithmProvider (static_cast<BCRYPT_ALG_HANDLE> (algorithm), 0);
}

void Sha256Hash::add (const void* data, std::size_t size)
{
    // BCryptHashData takes a 32-bit length: larger blocks go in pieces.
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (std::size_t done = 0; ok && done < size;)
    {
        const auto piece = (ULONG) std::min<std::size_t> (size - done, 1u << 30);
        ok = BCryptHashData (static_cast<BCRYPT_HASH_HANDLE> (hash), const_cast<PUCHAR> (bytes + done), piece, 0) == 0;
        done += piece;
    }
}

std::string Sha256Hash::finish()
{
    unsigned char digest[32] {};

    if (! ok || BCryptFinishHash (static_cast<BCRYPT_HASH_HANDLE> (hash), digest, sizeof (digest), 0) != 0)
        return {};

    ok = false;
    std::string hex;

    for (const auto byte : digest)
    {
        constexpr char digits[] = "0123456789abcdef";
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }

    return hex;
}
}  // namespace WindowsPlatform
