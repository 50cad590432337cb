/*
 * Carries out the installer's Windows file work through handles. A folder is reached from its
 * drive root or share one plain part at a time: each step opens the next name beside the held
 * handle's final path, and any reparse point is refused twice, by the name's attributes before the
 * open and by the handle's own attributes after it. Held folders deny delete sharing. Items to be
 * removed or renamed are opened with every sharing mode and with DELETE access, then marked
 * deleted or renamed through that same handle. Failures set errno to a POSIX kind, and names pass
 * between UTF-16 units and WTF-8 through wtf8 and units.
 */
#include "WindowsFolders.h"

#include "WindowsPlatform.h"
#include "platform/Utf8.h"

#ifndef NOMINMAX
# define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
# define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
// Backup semantics let CreateFileW open a folder at all, and opening reparse points as themselves
// means a link is seen rather than followed.
constexpr DWORD openFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
// Held folders use this sharing, so no other handle can delete or rename them while they are open;
// anySharing is for items only inspected or about to be removed.
constexpr DWORD noDeleteSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD anySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Listing and traversal serve childNames and the part-by-part walk, and READ_CONTROL lets Owner
// read the owner. DELETE is added only where the handle itself will remove the folder.
constexpr DWORD heldFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;

// No handle, as the system's functions give it either way.
bool isHandle (void* handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

std::wstring pathIn (void* folder, const std::wstring& name)
{
    // A drive's root ends in its separator already, and a doubled one is no path there.
    const auto path = WindowsFolders::finalPath (folder);
    // "\\?\C:\" already ends in a separator and gives "\\?\C:\name"; "\\?\C:\Data" gives
    // "\\?\C:\Data\name".
    return path + (! path.empty() && path.back() == L'\\' ? L"" : L"\\") + name;
}

HANDLE openItem (const std::wstring& path, DWORD access, DWORD sharing)
{
    // OPEN_EXISTING never creates anything, and a failed open comes back as null, so callers test
    // only one value.
    const auto item = CreateFileW (path.c_str(), access, sharing, nullptr, OPEN_EXISTING, openFlags, nullptr);
    return item == INVALID_HANDLE_VALUE ? nullptr : item;
}

// Windows opens a reparse point as itself and shows it in the handle's attributes; Wine
// follows a Unix link even then, and shows it only in the attributes read by name. Both
// are asked.
bool isReparsePointByName (const std::wstring& path)
{
    const auto attributes = GetFileAttributesW (path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool informationOf (HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    // With a null handle the query is skipped, so GetLastError still holds the open's own error,
    // which openFolderIn, removeChildAt and kindOf read next.
    return isHandle (handle) && GetFileInformationByHandle (handle, &info);
}

bool isPlainFolder (const BY_HANDLE_FILE_INFORMATION& info)
{
    // A junction carries both the directory and the reparse bits, so it fails this test.
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool markDeleted (HANDLE handle)
{
    // The item goes once its last handle closes; the system refuses the mark for a folder that
    // still has entries.
    FILE_DISPOSITION_INFO disposition { TRUE };
    return SetFileInformationByHandle (handle, FileDispositionInfo, &disposition, sizeof (disposition));
}

/** The parts of an absolute path; empty when one would step anywhere but down. */
std::vector<std::wstring> partsOf (const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring part;

    // The separator appended to the loop's input flushes the last part. "C:\Data\\Plug" gives
    // {"C:", "Data", "Plug"}: the doubled separator leaves an empty part, which is dropped.
    // "C:\a\..\b" gives nothing at all.
    for (const auto c : path + L"\\")
    {
        if (c != L'\\' && c != L'/')
        {
            part += c;
            continue;
        }

        if (part == L"." || part == L"..")
            return {};

        if (! part.empty())
            parts.push_back (part);

        part.clear();
    }

    return parts;
}

/** The plain folder name inside folder, held without delete sharing, so that nobody can
    rename or replace it, nor any folder above it, while it is held. With DELETE access only
    where it is to be removed through this very handle: a folder on the way may be another
    process's working folder, held without delete sharing, which an open for DELETE fails on. */
HANDLE openFolderIn (void* folder, const std::wstring& name, bool createMissing, bool forRemoval)
{
    const auto path = pathIn (folder, name);

    // The result is ignored: the call fails on an existing name, and whatever holds the name is
    // then checked by the open below.
    if (createMissing)
        CreateDirectoryW (path.c_str(), nullptr);

    if (isReparsePointByName (path))
    {
        errno = ELOOP;
        return nullptr;
    }

    auto* child = openItem (path, heldFolderAccess | (forRemoval ? DELETE : 0), noDeleteSharing);
    BY_HANDLE_FILE_INFORMATION info {};

    if (! informationOf (child, info))
    {
        const auto error = GetLastError();
        WindowsFolders::close (child);
        // Only the two not-found errors become ENOENT; every other failure becomes EACCES.
        errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return nullptr;
    }

    if (! isPlainFolder (info))
    {
        CloseHandle (child);
        errno = ELOOP;
        return nullptr;
    }

    return child;
}

bool removeChildAt (void* folder, const std::wstring& name, int depth, int deepest);

bool removeContentsAt (void* folder, int depth, int deepest)
{
    // Windows paths are bounded: the depth is too.
    if (depth > deepest)
        return false;

    auto removedAll = true;

    // The recursive call comes first, so every child is still tried after an earlier one has
    // failed.
    for (const auto& name : WindowsFolders::childNames (folder))
        removedAll = removeChildAt (folder, name, depth, deepest) && removedAll;

    return removedAll;
}

bool removeChildAt (void* folder, const std::wstring& name, int depth, int deepest)
{
    // The item as it is, a reparse point included, opened for deletion on its handle.
    const auto path = pathIn (folder, name);
    // Read before the open because Wine follows a Unix link even with the reparse flag; a link is
    // removed as itself, and its target is never descended into.
    const auto link = isReparsePointByName (path);
    // FILE_LIST_DIRECTORY lets this same handle be listed when the item is a folder to empty.
    const auto item = openItem (path, DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY, anySharing);
    BY_HANDLE_FILE_INFORMATION info {};

    if (! informationOf (item, info))
    {
        // Only ERROR_FILE_NOT_FOUND counts as already removed; any other failed open reports
        // false.
        const auto missing = GetLastError() == ERROR_FILE_NOT_FOUND;
        WindowsFolders::close (item);
        return missing;
    }

    // A file or a link counts as emptied at once; only a plain folder is recursed into, one level
    // deeper.
    const auto emptied = link || ! isPlainFolder (info) || removeContentsAt (item, depth + 1, deepest);
    // markDeleted runs even when emptying failed, so whatever could go is still marked.
    const auto removed = markDeleted (item) && emptied;
    CloseHandle (item);
    return removed;
}
}  // namespace

std::string WindowsFolders::wtf8 (const wchar_t* text, size_t count)
{
    std::string bytes;

    for (size_t i = 0; i < count; ++i)
    {
        auto c = (std::uint32_t) text[i];

        // The pair D83D DE00 combines to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high
        // surrogate at the end, or one not followed by a low surrogate, stays unpaired.
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < count && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff)
            c = 0x10000 + ((c - 0xd800) << 10) + ((std::uint32_t) text[++i] - 0xdc00);

        // A lone surrogate is kept as its three-byte form, which is never well-formed UTF-8.
        Utf8::append (bytes, c);
    }

    return bytes;
}

std::wstring WindowsFolders::units (const std::string& name)
{
    std::wstring result;
    const auto* bytes = reinterpret_cast<const unsigned char*> (name.data());

    // Only wtf8 and well-formed strings fill a name, so every sequence is complete.
    for (size_t i = 0; i < name.size();)
    {
        const auto lead = bytes[i];
        // The lead byte gives the length. The mask keeps its payload bits: 0x1f for two bytes,
        // 0x0f for three, 0x07 for four. For C3 A9, 0x03 and then (0x03 << 6) | 0x29 = 0xE9.
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        std::uint32_t c = length == 1 ? lead : lead & (0xffu >> (length + 1));

        // The bound stops a sequence cut short at the end from reading past the string.
        for (size_t k = 1; k < length && i + k < name.size(); ++k)
            c = (c << 6) | (bytes[i + k] & 0x3fu);

        i += length;

        if (c >= 0x10000)
        {
            // 0x1F600 splits back into 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
            result += (wchar_t) (0xd800 + ((c - 0x10000) >> 10));
            result += (wchar_t) (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        else
        {
            result += (wchar_t) c;
        }
    }

    return result;
}

bool WindowsFolders::randomBytes (void* bytes, size_t size)
{
    // An NTSTATUS of zero is success.
    return BCryptGenRandom (nullptr, static_cast<PUCHAR> (bytes), (ULONG) size, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

void WindowsFolders::close (void* handle)
{
    if (isHandle (handle))
        CloseHandle (handle);
}

std::wstring WindowsFolders::finalPath (void* handle)
{
    std::wstring path (32768, L'\0');
    const auto length = GetFinalPathNameByHandleW (handle, path.data(), (DWORD) path.size(), FILE_NAME_NORMALIZED);
    // A length of zero is a failure, and one not below the buffer size is the size the call asked
    // for; both give an empty path.
    path.resize (length > 0 && length < path.size() ? length : 0);
    return path;
}

void* WindowsFolders::openFolder (const std::wstring& path, bool createMissing)
{
    const auto parts = partsOf (path);
    // Only a path that starts with two backslashes is taken as a share. "\\server\share\Plug"
    // gives parts {server, share, Plug} and two root parts.
    const auto sharePath = path.rfind (L"\\\\", 0) == 0;
    const auto drivePath = ! sharePath && ! parts.empty() && parts[0].size() == 2 && parts[0][1] == L':';
    const auto rootParts = sharePath ? 2u : 1u;

    // A drive root ("C:") is the start; a network share ("\\server\share") is too.
    if ((! sharePath && ! drivePath) || parts.size() <= rootParts)
    {
        errno = ENOENT;
        return nullptr;
    }

    const auto root = sharePath ? L"\\\\" + parts[0] + L"\\" + parts[1] + L"\\" : parts[0] + L"\\";
    auto* current = openItem (root, FILE_LIST_DIRECTORY | FILE_TRAVERSE, noDeleteSharing);

    for (auto i = rootParts; i < parts.size() && current != nullptr; ++i)
    {
        // The child is opened while its parent is still held, so no folder on the way is ever
        // released before the next one below it is held.
        auto* child = openFolderIn (current, parts[i], createMissing, false);
        const auto error = errno;
        CloseHandle (current);
        current = child;
        // The child's errno is restored after closing the parent, so the reason reported is the
        // child's.
        errno = error;
    }

    // A failed root open sets no errno; if errno is zero then, EACCES is given.
    if (current == nullptr && errno == 0)
        errno = EACCES;

    return current;
}

void* WindowsFolders::openChild (void* folder, const std::wstring& name, bool createMissing)
{
    // DELETE access lets removeEmptyChild mark the folder through this very handle.
    return openFolderIn (folder, name, createMissing, true);
}

void* WindowsFolders::makeChildFolder (void* folder, const std::wstring& name)
{
    // Made relative to the held folder's handle and opened by the same call, so nothing
    // can take the new name's place in between. It inherits the folder's access list.
    using CreateFile = LONG (WINAPI*) (HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*, LARGE_INTEGER*,
                                       ULONG, ULONG, ULONG, ULONG, void*, ULONG);
    // FILE_CREATE fails with this status when the name already exists, and that alone becomes
    // EEXIST.
    constexpr LONG nameTaken = (LONG) 0xC0000035;  // STATUS_OBJECT_NAME_COLLISION
    // NtCreateFile is looked up in ntdll at run time. The name is made relative to the held
    // folder's handle through the object attributes' root directory.
    const auto create = reinterpret_cast<CreateFile> (
        reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "NtCreateFile")));
    const auto bytes = (USHORT) (name.size() * sizeof (WCHAR));
    UNICODE_STRING objectName { bytes, bytes, const_cast<PWSTR> (name.c_str()) };
    OBJECT_ATTRIBUTES attributes {};
    InitializeObjectAttributes (&attributes, &objectName, OBJ_CASE_INSENSITIVE, static_cast<HANDLE> (folder), nullptr);
    IO_STATUS_BLOCK status {};
    HANDLE made = nullptr;

    // A missing function, an empty name or one over 255 units is reported as an invalid name
    // without any call, and so ends as EACCES.
    const auto result =
        create == nullptr || name.empty() || name.size() > 255
            ? (LONG) 0xC0000033  // STATUS_OBJECT_NAME_INVALID
            : create (&made, heldFolderAccess | DELETE, &attributes, &status, nullptr, FILE_ATTRIBUTE_DIRECTORY,
                      noDeleteSharing, FILE_CREATE,
                      FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);

    if (result == 0 && isHandle (made))
        return made;

    errno = result == nameTaken ? EEXIST : EACCES;
    return nullptr;
}

void* WindowsFolders::createFile (void* folder, const std::wstring& name)
{
    // CREATE_NEW fails whenever anything holds the name, and zero sharing keeps the new file to
    // this handle alone.
    const auto file = CreateFileW (pathIn (folder, name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void* WindowsFolders::openFileToAppend (void* folder, const std::wstring& name, bool& made)
{
    const auto path = pathIn (folder, name);
    made = false;

    if (isReparsePointByName (path))
    {
        errno = ELOOP;
        return nullptr;
    }

    // Append access without write access: the system itself puts every write at the end.
    constexpr DWORD access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
    // Sharing read only, so no other handle may write to, rename or delete the file while it is
    // held.
    const auto file = CreateFileW (path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (file == INVALID_HANDLE_VALUE)
    {
        const auto error = GetLastError();
        errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return nullptr;
    }

    // After a successful OPEN_ALWAYS, ERROR_ALREADY_EXISTS is what marks a file that was already
    // there.
    made = GetLastError() != ERROR_ALREADY_EXISTS;
    BY_HANDLE_FILE_INFORMATION info {};

    if (! informationOf (file, info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || GetFileType (file) != FILE_TYPE_DISK)
    {
        // A failed information read leaves info zeroed, so it is reported as EISDIR, as are
        // folders and anything not on a disk.
        errno = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ELOOP : EISDIR;
        CloseHandle (file);
        return nullptr;
    }

    return file;
}

unsigned WindowsFolders::linkCount (void* file)
{
    BY_HANDLE_FILE_INFORMATION info {};
    // More than one means the same file is reachable under another name.
    return informationOf (file, info) ? (unsigned) info.nNumberOfLinks : 0;
}

WindowsFolders::Kind WindowsFolders::kindOf (void* folder, const std::wstring& name)
{
    const auto path = pathIn (folder, name);

    // The name is asked first for Wine; the handle's attributes below cover Windows.
    if (isReparsePointByName (path))
        return Kind::other;

    auto* item = openItem (path, FILE_READ_ATTRIBUTES, anySharing);
    BY_HANDLE_FILE_INFORMATION info {};
    const auto found = informationOf (item, info);
    // Taken before close, so closing cannot overwrite the open's error; path-not-found or
    // access-denied give unknown.
    const auto error = GetLastError();
    close (item);

    if (! found)
        return error == ERROR_FILE_NOT_FOUND ? Kind::missing : Kind::unknown;

    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Kind::other;

    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::folder : Kind::file;
}

namespace
{
// sid points into descriptor, so both live and go together. A failed query leaves sid null, which
// callers read as no owner.
struct Owner
{
    PSID sid = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    explicit Owner (void* item)
    {
        if (isHandle (item)
            && GetSecurityInfo (item, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid, nullptr, nullptr, nullptr,
                                &descriptor)
                   != ERROR_SUCCESS)
            sid = nullptr;
    }

    ~Owner() { LocalFree (descriptor); }

    Owner (const Owner&) = delete;
    Owner& operator= (const Owner&) = delete;
};

bool isProcessUser (PSID sid)
{
    HANDLE token = nullptr;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;

    // Room for TOKEN_USER and the largest SID, aligned so that the cast below is valid.
    alignas (TOKEN_USER) char buffer[sizeof (TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const auto known = GetTokenInformation (token, TokenUser, buffer, sizeof (buffer), &size);
    CloseHandle (token);
    return known && EqualSid (sid, reinterpret_cast<TOKEN_USER*> (buffer)->User.Sid);
}
}  // namespace

bool WindowsFolders::isOwnedByThisProcess (void* item)
{
    const Owner owner (item);

    if (owner.sid == nullptr)
        return false;

    const auto elevated = WindowsPlatform::isProcessElevated();

    // Elevated: the administrators or SYSTEM count. Not elevated: only the process's user.
    // Elevated under Wine: also the process's user, through the line below.
    if (elevated
        && (IsWellKnownSid (owner.sid, WinBuiltinAdministratorsSid) || IsWellKnownSid (owner.sid, WinLocalSystemSid)))
        return true;

    return (! elevated || WindowsPlatform::runsUnderWine()) && isProcessUser (owner.sid);
}

std::string WindowsFolders::ownerOf (void* item)
{
    const Owner owner (item);
    wchar_t name[256] {}, domain[256] {};
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use {};

    if (owner.sid == nullptr)
        return {};

    // The 256-unit buffers bound the lookup; if it fails, the SID's string form is given instead.
    if (LookupAccountSidW (nullptr, owner.sid, name, &nameSize, domain, &domainSize, &use))
    {
        const auto account = (domain[0] != 0 ? std::wstring (domain) + L"\\" : std::wstring()) + name;
        return wtf8 (account.data(), account.size());
    }

    LPWSTR text = nullptr;

    if (! ConvertSidToStringSidW (owner.sid, &text))
        return {};

    const std::wstring sid (text);
    LocalFree (text);
    return wtf8 (sid.data(), sid.size());
}

std::vector<std::wstring> WindowsFolders::childNames (void* folder)
{
    // Read through the handle itself: a search by the folder's path opens it again, which
    // the delete right a held folder may carry shuts out.
    std::vector<std::wstring> names;
    // Each call fills this buffer with as many entries as fit, and the loop repeats until the call
    // fails.
    alignas (8) char buffer[64 * 1024];
    // The restart class reads from the start of the listing even when this handle was listed
    // before; later calls go on from where the last one ended.
    auto kind = FileIdBothDirectoryRestartInfo;

    while (GetFileInformationByHandleEx (folder, kind, buffer, sizeof (buffer)))
    {
        kind = FileIdBothDirectoryInfo;

        for (auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*> (buffer);;
             entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*> (reinterpret_cast<const char*> (entry)
                                                                     + entry->NextEntryOffset))
        {
            // FileNameLength counts bytes, not units, and the name has no terminator.
            const std::wstring name (entry->FileName, entry->FileNameLength / sizeof (WCHAR));

            if (name != L"." && name != L"..")
                names.push_back (name);

            if (entry->NextEntryOffset == 0)
                break;
        }
    }

    return names;
}

bool WindowsFolders::removeChild (void* folder, const std::wstring& name, int deepest)
{
    // Depth starts at zero and grows by one per folder level, until it passes deepest.
    return removeChildAt (folder, name, 0, deepest);
}

bool WindowsFolders::removeContents (void* folder, int deepest)
{
    return removeContentsAt (folder, 0, deepest);
}

bool WindowsFolders::removeEmptyChild (void* folder, const std::wstring& name, void* expected)
{
    // expected holds the folder without delete sharing, so no other handle may delete it:
    // it is removed through itself, once the name is shown to be still its own.
    BY_HANDLE_FILE_INFORMATION named {}, held {};
    auto* item = openItem (pathIn (folder, name), FILE_READ_ATTRIBUTES, anySharing);
    // Equal volume serial and file index mean the name still leads to the very folder expected
    // holds.
    const auto same = informationOf (item, named) && informationOf (expected, held)
                   && named.dwVolumeSerialNumber == held.dwVolumeSerialNumber
                   && named.nFileIndexHigh == held.nFileIndexHigh && named.nFileIndexLow == held.nFileIndexLow;
    close (item);
    return same && markDeleted (expected);
}

bool WindowsFolders::move (void* folder, const std::wstring& name, void* destination, const std::wstring& newName)
{
    // FileRenameInformation takes the new name relative to the destination folder's handle.
    // Asked of the kernel itself: Wine's SetFileInformationByHandle turns a relative name
    // into a path below the working folder first.
    struct IoStatus
    {
        // Laid out as IO_STATUS_BLOCK: a pointer-sized status, then the information word.
        void* status;
        ULONG_PTR information;
    };

    using SetInformation = LONG (WINAPI*) (HANDLE, IoStatus*, void*, ULONG, int);
    // FileRenameInformation in the kernel's file information classes.
    constexpr int fileRenameInformation = 10;
    const auto setInformation = reinterpret_cast<SetInformation> (
        reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "NtSetInformationFile")));
    // A rename needs DELETE access on the item being renamed.
    auto* item = openItem (pathIn (folder, name), DELETE | SYNCHRONIZE, anySharing);

    if (item == nullptr || setInformation == nullptr)
    {
        close (item);
        return false;
    }

    const auto nameBytes = (DWORD) (newName.size() * sizeof (WCHAR));
    // FILE_RENAME_INFO already has room for one unit of FileName, so the buffer is never short;
    // the name needs no terminator, since its byte length is given.
    std::vector<char> buffer (sizeof (FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*> (buffer.data());
    // With FALSE, a name already taken in destination makes the rename fail.
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = static_cast<HANDLE> (destination);
    rename->FileNameLength = nameBytes;
    std::memcpy (rename->FileName, newName.data(), nameBytes);

    IoStatus status {};
    const auto result = setInformation (item, &status, rename, (ULONG) buffer.size(), fileRenameInformation);
    CloseHandle (item);
    errno = result == 0 ? 0 : EACCES;
    return result == 0;
}

bool WindowsFolders::write (void* file, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        DWORD written = 0;
        // Each chunk stays within the 1 GiB cap so that it fits a DWORD. A write of zero bytes
        // ends the loop as a failure, so it cannot spin forever.
        const auto chunk = (DWORD) std::min (size, (size_t) 1 << 30);

        if (! WriteFile (file, bytes, chunk, &written, nullptr) || written == 0)
            return false;

        bytes += written;
        size -= written;
    }

    return true;
}

bool WindowsFolders::finish (void* file, std::int64_t millisecondsSince1970)
{
    // FILETIME counts 100 ns steps from 1601.
    const auto ticks = (ULONGLONG) (millisecondsSince1970 + 11644473600000LL) * 10000ULL;
    FILETIME time { (DWORD) ticks, (DWORD) (ticks >> 32) };

    // Creation, access and write times all get the same value, and the flush runs only when
    // setting them succeeded.
    return SetFileTime (file, &time, &time, &time) && FlushFileBuffers (file);
}
