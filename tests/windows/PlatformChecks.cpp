// The Windows platform layer, run on Windows' own API (under Wine here). A GUI-subsystem
// program like the installer, so every line below reaches the caller only because
// attaching to the parent's console worked.
//
// PlatformChecks SCRATCH_FOLDER [VERSION_LIST]
// VERSION_LIST: one "path<TAB>version" line per file, what the portable PE reader says.
#include "Checks.h"
#include "platform/windows/WindowsPlatform.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Totals bumped by check and reported once at the end of main, which exits with 1 if failed is not
// zero.
int passed = 0, failed = 0;
}  // namespace

// Records and prints one result; the relaunch checks call this too.
void check (bool ok, const std::string& what)
{
    ++(ok ? passed : failed);
    std::cout << (ok ? "ok: " : "FAILED: ") << what << "\n";
}

namespace
{
// Wine maps the Unix root to drive Z:.
std::string windowsPath (std::string path)
{
    // Only an absolute Unix path gets the drive prefix: "/tmp/x" becomes "Z:\tmp\x", while "C:/a"
    // only has its slashes turned and becomes "C:\a".
    if (! path.empty() && path[0] == '/')
        path = "Z:" + path;

    for (auto& c : path)
        if (c == '/')
            c = '\\';

    return path;
}

std::wstring wide (const std::string& text)
{
    return std::wstring (text.begin(), text.end());  // the paths here are ASCII
}

DWORD attributesOf (const std::wstring& path)
{
    return GetFileAttributesW (path.c_str());
}

/** Starts a Unix program on Windows paths: Wine starts Unix programs for Windows ones (without
    a handle to wait on), and names a Windows path's Unix file. */
void startUnix (const wchar_t* program, const std::wstring& arguments, const std::vector<std::wstring>& paths)
{
    using UnixName = char*(CDECL*) (const wchar_t*);
    // Looked up at run time from kernel32; where the export is absent the function does nothing,
    // so the callers' waits run out and report failure.
    const auto unixName = reinterpret_cast<UnixName> (
        reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"kernel32"), "wine_get_unix_file_name")));

    if (unixName == nullptr)
        return;

    // Each path becomes its Unix name in double quotes so spaces survive; a null name gives an
    // empty quoted word.
    auto commandLine = std::wstring (program) + L" " + arguments;

    for (const auto& path : paths)
    {
        auto* name = unixName (path.c_str());
        commandLine += L" \"" + wide (name != nullptr ? name : "") + L"\"";
        // The name was allocated on the process heap, so it is freed there once it has been
        // appended.
        HeapFree (GetProcessHeap(), 0, name);
    }

    STARTUPINFOW startup { sizeof (startup) };
    PROCESS_INFORMATION child {};

    // The program is taken from Z:\bin, the Unix /bin; its handles are closed at once because
    // nothing waits on it, and callers poll for the result instead.
    if (CreateProcessW ((L"Z:\\bin\\" + std::wstring (program)).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &child))
    {
        CloseHandle (child.hProcess);
        CloseHandle (child.hThread);
    }
}

template <typename Condition>
bool within5Seconds (Condition done)
{
    // 100 tries of 50 ms make the five seconds; the condition is tested once more after the last
    // sleep, so a change during that sleep still counts.
    for (int i = 0; i < 100 && ! done(); ++i)
        Sleep (50);

    return done();
}

}  // namespace

std::wstring fromUtf8 (const std::string& text)
{
    // One UTF-16 unit per input byte is enough, since UTF-8 never gives more units than bytes: the
    // two bytes of "é" give one unit. The result is then trimmed to the returned count, or emptied
    // when conversion fails and returns 0.
    std::wstring result (text.size(), L'\0');
    const auto length =
        MultiByteToWideChar (CP_UTF8, 0, text.data(), (int) text.size(), result.data(), (int) result.size());
    result.resize ((size_t) std::max (length, 0));
    return result;
}

bool isLink (const std::wstring& path)
{
    const auto attributes = attributesOf (path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the reparse flag included, so a missing path has
    // to be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

/** A symbolic link, which Wine shows as a reparse point; Wine 8 makes none itself. */
bool makeLink (const std::wstring& target, const std::wstring& link)
{
    startUnix (L"ln", L"-s", { target, link });
    // ln runs detached, so success is judged only by the link showing up as a reparse point within
    // five seconds.
    return within5Seconds ([&] { return isLink (link); });
}

bool giveToAnotherUnixUser (const std::wstring& path)
{
    startUnix (L"chown", L"nobody", { path });
    // Polls until the owner reads back as the anonymous SID; a read that fails counts as not yet.
    return within5Seconds (
        [&]
        {
            PSID owner = nullptr;
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            const auto read = GetNamedSecurityInfoW (path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                                     nullptr, nullptr, nullptr, &descriptor)
                           == ERROR_SUCCESS;
            const auto anonymous = read && IsWellKnownSid (owner, WinAnonymousSid);
            // owner points inside the descriptor, so it is not used after this free.
            LocalFree (descriptor);
            return anonymous;
        });
}

void removeLink (const std::wstring& link)
{
    // Only a reparse point is handed to rm, so a real folder at that path is never touched here.
    if (! isLink (link))
        return;

    startUnix (L"rm", L"-f", { link });
    // Waits for the path to vanish so that the caller can reuse the name straight away.
    within5Seconds ([&] { return attributesOf (link) == INVALID_FILE_ATTRIBUTES; });
}

namespace
{
//==============================================================================
struct ListedFile
{
    // path is already in Windows form; portableVersion is empty both when the portable reader
    // found no version and when the line had no tab.
    std::string path, portableVersion;
};

std::vector<ListedFile> readList (const std::string& listPath)
{
    std::ifstream list (listPath);
    std::vector<ListedFile> files;

    for (std::string line; std::getline (list, line);)
    {
        const auto tab = line.find ('\t');
        // The version part is taken only when a tab exists; a line without one keeps the whole
        // line as its path.
        files.push_back ({ windowsPath (line.substr (0, tab)), tab == std::string::npos ? "" : line.substr (tab + 1) });
    }

    return files;
}

/** Child mode: prints "index<TAB>version" per file from the first one on, each line flushed
    before the next read, so a read that crashes names itself by its missing line. */
int printWindowsVersions (const std::string& listPath, size_t first)
{
    // A crash ends the child at once with status 99 instead of leaving it to the system's crash
    // handling; the parent reads only the output, not this status.
    SetUnhandledExceptionFilter (
        [] (EXCEPTION_POINTERS*) -> LONG
        {
            TerminateProcess (GetCurrentProcess(), 99);
            return EXCEPTION_EXECUTE_HANDLER;
        });
    const auto files = readList (listPath);

    // std::endl flushes each line into the pipe before the next file is read, which is how the
    // parent sees how far a crashed child got.
    for (auto i = first; i < files.size(); ++i)
        std::cout << i << '\t' << WindowsPlatform::fileVersion (files[i].path) << std::endl;

    return 0;
}

/** Windows' version for each file; none where Windows' reader crashed on it. */
std::vector<std::optional<std::string>> windowsVersions (const std::string& listPath, size_t count)
{
    // Every entry starts empty; one still empty after the loop marks a file whose read crashed or
    // was never reached.
    std::vector<std::optional<std::string>> versions (count);
    wchar_t self[MAX_PATH] {};
    // This program's own path, so it can start itself in --read-versions child mode.
    GetModuleFileNameW (nullptr, self, MAX_PATH);

    // Each round starts a child at next; a child that crashes on file k has printed files next to
    // k-1, so the following round starts at k+1 and k stays empty.
    for (size_t next = 0; next < count;)
    {
        SECURITY_ATTRIBUTES inherit { sizeof (inherit), nullptr, TRUE };
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        CreatePipe (&readEnd, &writeEnd, &inherit, 0);
        // Only the write end is inherited; the read end stays with the parent.
        SetHandleInformation (readEnd, HANDLE_FLAG_INHERIT, 0);

        auto commandLine =
            L"\"" + std::wstring (self) + L"\" --read-versions \"" + wide (listPath) + L"\" " + std::to_wstring (next);
        STARTUPINFOW startup { sizeof (startup) };
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        PROCESS_INFORMATION child {};

        // If the child cannot be started, the remaining files stay empty and count as crashes.
        if (! CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &child))
            break;

        // While the parent still holds a write end, the pipe never reports end of file, and the
        // read loop below would block after the child exits.
        CloseHandle (writeEnd);
        std::string output;
        char buffer[4096];
        DWORD got = 0;

        // Reads until ReadFile fails or returns no bytes, which happens once the child's write end
        // is closed by its exit.
        while (ReadFile (readEnd, buffer, sizeof (buffer), &got, nullptr) && got > 0)
            output.append (buffer, got);

        // The wait comes after draining, because waiting first could hang on a child blocked
        // writing to a full pipe.
        WaitForSingleObject (child.hProcess, INFINITE);
        CloseHandle (child.hProcess);
        CloseHandle (child.hThread);
        CloseHandle (readEnd);

        auto last = next;
        std::istringstream lines (output);

        for (std::string line; std::getline (lines, line);)
        {
            const auto tab = line.find ('\t');
            // index comes from the child's output; the bound check below keeps a stray number from
            // writing outside versions.
            const auto index = std::stoul (line.substr (0, tab));
            auto version = line.substr (tab + 1);

            // The child writes through its standard output, so lines can arrive ending in "\r\n",
            // and getline leaves the "\r".
            if (! version.empty() && version.back() == '\r')
                version.pop_back();

            if (index < count)
                versions[index] = version;

            last = index + 1;
        }

        // With count 10 and next 0: a crash on file 4 leaves last at 4, so next becomes 5; a child
        // printing 0 to 9 leaves last and next at 10, which ends the loop; a child printing
        // nothing moves next on by one.
        next = last + (last < count ? 1 : 0);  // skip the one it crashed on
    }

    return versions;
}

void checkVersions (const std::string& listPath)
{
    const auto files = readList (listPath);
    // Windows' versions come from child processes, so a crash in Windows' reader cannot end this
    // run.
    const auto windows = windowsVersions (listPath, files.size());
    int withVersion = 0, stricter = 0, crashed = 0;

    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto& [path, portable] = files[i];
        const auto hostile = path.find ("\\hostile\\") != std::string::npos;
        // crashed counts empty entries, which also covers files never reached because a child
        // could not be started.
        crashed += windows[i] ? 0 : 1;
        withVersion += windows[i] && ! windows[i]->empty() ? 1 : 0;

        // An optional compared with a string is equal only when Windows' reader returned the same
        // text, so a crash never matches, not even an empty portable version.
        if (windows[i] == portable)
            continue;

        // On a damaged image the portable reader may give up where Windows' reader still
        // finds a version, or crashes; no version is the safe answer there. Anywhere else
        // the two must agree.
        if (hostile && portable.empty())
        {
            ++stricter;
            std::cout << "note: no version from the portable reader, "
                      << (windows[i] ? "'" + *windows[i] + "'" : std::string ("a crash")) << " from Windows': " << path
                      << "\n";
            continue;
        }

        // Any other difference fails, including a crash on a file that is not a damaged copy.
        check (false, "versions differ: portable '" + portable + "', Windows '" + windows[i].value_or ("(crash)")
                          + "': " + path);
    }

    // Guards against an empty pass: an empty or unreadable list, or a Windows reader that gives
    // nothing for every file, fails here.
    check (! files.empty() && withVersion > 0,
           "versions: " + std::to_string (files.size()) + " files compared, " + std::to_string (withVersion)
               + " with a version, " + std::to_string (stricter)
               + " damaged ones only Windows' reader reads or crashes on (" + std::to_string (crashed) + " crashes)");
    // The list's own path plus ".missing" names a file expected not to exist beside the list.
    check (WindowsPlatform::fileVersion (windowsPath (listPath) + ".missing").empty()
               && WindowsPlatform::fileVersion ("C:\\windows").empty(),
           "versions: a missing file and a folder have none");
}

//==============================================================================
PSID wellKnown (WELL_KNOWN_SID_TYPE type, BYTE (&storage)[SECURITY_MAX_SID_SIZE])
{
    // Builds the SID in the caller's buffer and returns a pointer into it, so the result is valid
    // only while that buffer lives; returns nullptr when it cannot be built.
    DWORD size = sizeof (storage);
    return CreateWellKnownSid (type, nullptr, storage, &size) ? storage : nullptr;
}

// Any of these bits lets the holder change the content, attributes, the list itself or the owner;
// the generic bits are included because an entry may carry them unmapped.
constexpr DWORD writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES
                            | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Totals of the allowed entries in one access list, split by the SID they name.
struct Grants
{
    // system, admins, users and everyone hold the OR of all masks granted to that SID; othersWrite
    // holds only write bits, from every SID but the first three, everyone included.
    DWORD system = 0, admins = 0, users = 0, everyone = 0, othersWrite = 0;
    // Stays true only while every allowed entry is passed on to both files and subfolders; an
    // empty list leaves it true.
    bool passedOn = true;
};

Grants grantsOf (const ACL& dacl)
{
    BYTE systemSid[SECURITY_MAX_SID_SIZE], adminSid[SECURITY_MAX_SID_SIZE], usersSid[SECURITY_MAX_SID_SIZE],
        everyoneSid[SECURITY_MAX_SID_SIZE];
    const auto system = wellKnown (WinLocalSystemSid, systemSid);
    const auto admins = wellKnown (WinBuiltinAdministratorsSid, adminSid);
    const auto users = wellKnown (WinBuiltinUsersSid, usersSid);
    const auto everyone = wellKnown (WinWorldSid, everyoneSid);
    Grants grants;

    for (DWORD i = 0; i < dacl.AceCount; ++i)
    {
        void* ace = nullptr;

        // Deny entries and any other type are skipped, so only what is granted is summed; an entry
        // GetAce cannot read is skipped as well.
        if (! GetAce (const_cast<ACL*> (&dacl), i, &ace)
            || static_cast<ACE_HEADER*> (ace)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;

        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*> (ace);
        const auto sid = const_cast<DWORD*> (&allowed->SidStart);
        const auto flags = allowed->Header.AceFlags;
        grants.passedOn = grants.passedOn && (flags & OBJECT_INHERIT_ACE) && (flags & CONTAINER_INHERIT_ACE);

        // The first three SIDs exclude each other; everyone is tested apart below because it also
        // lands in othersWrite.
        if (EqualSid (sid, system))
            grants.system |= allowed->Mask;
        else if (EqualSid (sid, admins))
            grants.admins |= allowed->Mask;
        else if (EqualSid (sid, users))
            grants.users |= allowed->Mask;
        else
            grants.othersWrite |= allowed->Mask & writeRights;

        if (EqualSid (sid, everyone))
            grants.everyone |= allowed->Mask;
    }

    return grants;
}

/** The list as Windows' own security functions read it back from an object that keeps it:
    Wine keeps a file's list only as Unix mode bits, and ignores one given to a registry key,
    but keeps a kernel object's in full. */
void checkAccessListMeaning()
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The platform's text form of the list becomes a descriptor; if that fails, descriptor stays
    // null, no event is made, and the check below fails.
    ConvertStringSecurityDescriptorToSecurityDescriptorA (WindowsPlatform::settingsFolderAccessList().c_str(),
                                                          SDDL_REVISION_1, &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor, FALSE };
    // An event is a kernel object, so the list given here is kept in full and can be read back as
    // Windows understood the text.
    const auto event = descriptor != nullptr ? CreateEventW (&attributes, TRUE, FALSE, nullptr) : nullptr;
    PSECURITY_DESCRIPTOR stored = nullptr;
    const auto readBack =
        event != nullptr
        && GetSecurityInfo (event, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &stored)
               == ERROR_SUCCESS;
    // The owner and DACL read back belong to stored, so the converted descriptor can be freed now.
    LocalFree (descriptor);

    PACL dacl = nullptr;
    PSID owner = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;

    // A missing DACL means no list at all, which grants everyone every right, so it fails too.
    if (! readBack || ! GetSecurityDescriptorDacl (stored, &present, &dacl, &defaulted) || dacl == nullptr
        || ! GetSecurityDescriptorOwner (stored, &owner, &defaulted)
        || ! GetSecurityDescriptorControl (stored, &control, &revision))
    {
        check (false, "maker folder list: cannot be applied and read back");
        return;
    }

    BYTE adminSid[SECURITY_MAX_SID_SIZE];
    const auto grants = grantsOf (*dacl);
    // Every bit of FILE_ALL_ACCESS must be present; extra bits are allowed.
    const auto full = [] (DWORD mask) { return (mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS; };
    check (full (grants.system) && full (grants.admins),
           "maker folder list: SYSTEM and administrators have full control");
    // Users need every read bit and no write bit, and no SID outside SYSTEM, administrators and
    // users may hold any write bit.
    check ((grants.users & FILE_GENERIC_READ) == FILE_GENERIC_READ && (grants.users & writeRights) == 0
               && grants.othersWrite == 0,
           "maker folder list: users may read, nobody else may write");
    // SE_DACL_PROTECTED keeps the parent's entries from being merged in; passedOn requires every
    // entry to reach files and subfolders made inside.
    check ((control & SE_DACL_PROTECTED) != 0 && grants.passedOn,
           "maker folder list: nothing inherited from above, all passed on inside");
    check (owner != nullptr && EqualSid (owner, wellKnown (WinBuiltinAdministratorsSid, adminSid)),
           "maker folder list: owned by the administrators");
    LocalFree (stored);
    CloseHandle (event);
}

/** What Wine keeps of a folder's list: the rights of everyone, as the Unix mode's "other" bits. */
bool everyoneMayWrite (const std::string& folder)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;

    // A list that cannot be read, or a null one, is reported as writable, so the "may not write"
    // checks fail rather than pass on a folder whose list is unreadable.
    if (GetNamedSecurityInfoW (wide (folder).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               &dacl, nullptr, &descriptor)
            != ERROR_SUCCESS
        || dacl == nullptr)
        return true;

    // Only write bits granted to everyone count here.
    const auto writes = (grantsOf (*dacl).everyone & writeRights) != 0;
    LocalFree (descriptor);
    return writes;
}

void openToEveryone (const std::string& folder)
{
    PSECURITY_DESCRIPTOR open = nullptr;
    PACL openList = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    // The text grants everyone full file access, passed on to files and subfolders, to make a
    // folder anyone could write.
    ConvertStringSecurityDescriptorToSecurityDescriptorA ("D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open, nullptr);
    GetSecurityDescriptorDacl (open, &present, &openList, &defaulted);
    // Replaces only the DACL; the owner and group are left as they were.
    SetNamedSecurityInfoW (wide (folder).data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, openList,
                           nullptr);
    LocalFree (open);
}

void checkSettingsFolder (const std::string& scratch)
{
    // The list is checked on its own first, since the folder checks below see only the rights of
    // everyone that Wine keeps.
    checkAccessListMeaning();

    const auto base = scratch + "\\ProgramData";
    const auto folder = base + "\\Tovin Drift";
    CreateDirectoryW (wide (scratch).c_str(), nullptr);
    CreateDirectoryW (wide (base).c_str(), nullptr);
    // Clears what an earlier run may have left: a link first, then an empty folder.
    removeLink (wide (folder));
    RemoveDirectoryW (wide (folder).c_str());

    // Below ProgramData everyone gets a list that lets them write; the folder must not keep it.
    const auto created = WindowsPlatform::createSettingsFolder (folder);
    check (created && (attributesOf (wide (folder)) & FILE_ATTRIBUTE_DIRECTORY) && ! everyoneMayWrite (folder),
           "maker folder: created, and everyone may not write it");

    RemoveDirectoryW (wide (folder).c_str());
    CreateDirectoryW (wide (folder).c_str(), nullptr);
    openToEveryone (folder);
    // Confirms the open list took hold, so a closed list afterwards can only come from
    // createSettingsFolder.
    const auto wasOpen = everyoneMayWrite (folder);
    check (wasOpen && WindowsPlatform::createSettingsFolder (folder) && ! everyoneMayWrite (folder),
           "maker folder: one that everyone could write is taken over and closed");
    RemoveDirectoryW (wide (folder).c_str());

    // A user who could put a link there must not get another folder's list changed.
    const auto elsewhere = base + "\\elsewhere";
    CreateDirectoryW (wide (elsewhere).c_str(), nullptr);
    openToEveryone (elsewhere);
    // The link takes the folder's name and points to a folder everyone can write; if makeLink
    // fails, the check fails instead of testing nothing.
    const auto linked = makeLink (wide (elsewhere), wide (folder));
    check (linked && ! WindowsPlatform::createSettingsFolder (folder) && everyoneMayWrite (elsewhere),
           "maker folder: a link in its place is refused, and what it points to keeps its list");
    removeLink (wide (folder));
    RemoveDirectoryW (wide (elsewhere).c_str());

    const auto plainFile = base + "\\a file";
    // An empty file is created and closed at once, only to take the name.
    CloseHandle (CreateFileW (wide (plainFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    // Two refusals: a plain file where the folder should be, and a path whose parent folder does
    // not exist.
    check (! WindowsPlatform::createSettingsFolder (plainFile)
               && ! WindowsPlatform::createSettingsFolder (base + "\\no\\such"),
           "maker folder: a file in its place or a missing parent is a failure");
    DeleteFileW (wide (plainFile).c_str());
    RemoveDirectoryW (wide (folder).c_str());
}

//==============================================================================
void checkTemporaryScript()
{
    wchar_t temp[MAX_PATH + 1] {};
    // GetTempPathW gives the folder with a trailing backslash, so the name is appended directly.
    GetTempPathW (MAX_PATH, temp);
    const auto script = std::wstring (temp) + L"script.sh";
    // Removes a folder of that name left by an interrupted run, which would make creating the file
    // below fail.
    RemoveDirectoryW (script.c_str());

    CloseHandle (CreateFileW (script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const auto made = attributesOf (script) != INVALID_FILE_ATTRIBUTES;
    WindowsPlatform::removeTemporaryScript();
    check (made && attributesOf (script) == INVALID_FILE_ATTRIBUTES, "script.sh: the file is removed");

    // Empty, so that only the check for a folder keeps it.
    CreateDirectoryW (script.c_str(), nullptr);
    WindowsPlatform::removeTemporaryScript();
    // The directory bit alone proves nothing, since INVALID_FILE_ATTRIBUTES has it set; the second
    // test rules out a missing path.
    check ((attributesOf (script) & FILE_ATTRIBUTE_DIRECTORY) && attributesOf (script) != INVALID_FILE_ATTRIBUTES,
           "script.sh: a folder of that name is left alone");
    RemoveDirectoryW (script.c_str());
}

void checkElevation()
{
    BYTE adminSid[SECURITY_MAX_SID_SIZE];
    BOOL member = FALSE;
    // A null token means the calling thread's own token; the platform's answer must match whether
    // it counts as an administrator.
    CheckTokenMembership (nullptr, wellKnown (WinBuiltinAdministratorsSid, adminSid), &member);
    check (WindowsPlatform::isProcessElevated() == (member != FALSE),
           std::string ("elevation: the token is ") + (member ? "" : "not ")
               + "elevated, as its administrators membership says");
}
}  // namespace

// The published test vectors, fed whole and a byte at a time.
void checkSha256()
{
    // Feeds the text in one add call or one byte per call; empty text gives one add of zero bytes.
    const auto digestOf = [] (const std::string& text, bool byteByByte)
    {
        WindowsPlatform::Sha256Hash hash;

        // One byte per call makes the hash keep partial blocks across calls instead of receiving
        // whole 64-byte blocks.
        for (size_t i = 0; byteByByte && i < text.size(); ++i)
            hash.add (text.data() + i, 1);

        if (! byteByByte)
            hash.add (text.data(), text.size());

        return hash.finish();
    };

    // 56 bytes plus the padding byte and the 8-byte length make 65, one more than a 64-byte block
    // holds, so the padding spills into a second block.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    check (digestOf ("", false) == "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
           "sha-256 of nothing");
    check (digestOf ("abc", false) == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
           "sha-256 of abc");
    check (digestOf (twoBlocks, true) == "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
           "sha-256 over two blocks, fed a byte at a time");
}

int main (int argc, char** argv)
{
    // Child modes come before the console attach, so a child without a console is not ended with
    // status 3.
    if (argc == 4 && std::string (argv[1]) == "--read-versions")
        return printWindowsVersions (argv[2], std::stoul (argv[3]));

    // Needs the output file after the flag; the relaunch checks start this program elevated with
    // it.
    if (argc > 2 && std::string (argv[1]) == "--echo-arguments")
        return echoArguments();

    // Without a console nothing below could be seen, so the run ends with status 3.
    if (! WindowsPlatform::attachToParentConsole())
        return 3;

    std::cout << "console: attached to the caller's console\n";

    if (argc < 2)
    {
        std::cout << "usage: PlatformChecks SCRATCH_FOLDER [VERSION_LIST]\n";
        return 2;
    }

    // The version comparison runs only when a list is given.
    if (argc > 2)
        checkVersions (argv[2]);

    // The later checks get the scratch folder in Windows form.
    checkSettingsFolder (windowsPath (argv[1]));
    checkTemporaryScript();
    checkElevation();
    checkSha256();
    checkFolders (windowsPath (argv[1]));
    checkRelaunch (windowsPath (argv[1]));

    std::cout << "platform checks: " << passed << " passed, " << failed << " failed" << std::endl;
    // 0 only when no check failed; 2 and 3 above mean that no checks ran.
    return failed == 0 ? 0 : 1;
}
