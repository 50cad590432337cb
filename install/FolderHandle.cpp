#include "FolderHandle.h"

#include "FailureReason.h"
#include "RemovalRule.h"
#if ! JUCE_WINDOWS
# include "PathWalk.h"
# include "TreeRemoval.h"
#endif

#if ! JUCE_WINDOWS
# include <dirent.h>
# include <fcntl.h>
# include <sys/random.h>
# include <sys/stat.h>
# include <sys/syscall.h>
# include <ctime>
# include <unistd.h>

# if __has_include(<linux/openat2.h>)
#  include <linux/openat2.h>
# endif

#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
// A folder deeper than this is refused rather than holding a handle per level.
constexpr int deepestFolder = 200;

// Parts of an absolute path; empty when a part would step anywhere but down.
juce::StringArray partsOf (const juce::File& folder)
{
    auto parts = juce::StringArray::fromTokens (folder.getFullPathName(), juce::File::getSeparatorString(), {});
    parts.removeEmptyStrings();

    for (const auto& part : parts)
        if (part == "." || part == "..")
            return {};

    return parts;
}

juce::String randomHex()
{
    juce::uint8 bytes[8] {};
#if JUCE_WINDOWS
    if (BCryptGenRandom (nullptr, bytes, sizeof (bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        return {};
#else
    if (getrandom (bytes, sizeof (bytes), 0) != (ssize_t) sizeof (bytes))
        return {};
#endif
    return juce::String::toHexString (bytes, (int) sizeof (bytes), 0);
}

#if ! JUCE_WINDOWS
// The clock file times are taken from, so that a folder made after the reading is never
// dated before it.
timespec fileClockNow()
{
    timespec now {};
    clock_gettime (CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Whether the held folder came into being at since or later. One that the owner of the
// folder traded in for the one just made is older. Where the file system keeps no birth
// time, that cannot be told, and the other checks stand alone.
bool bornSince (int fd, const timespec& since)
{
    struct statx info
    {};

    if (statx (fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0)
        return true;

    return info.stx_btime.tv_sec > since.tv_sec
        || (info.stx_btime.tv_sec == since.tv_sec && info.stx_btime.tv_nsec >= (juce::uint32) since.tv_nsec);
}
#endif
}  // namespace

FolderHandle::FolderHandle (Native native) : handle (native)
{
}

FolderHandle::FolderHandle (FolderHandle&& other) noexcept
    : handle (std::exchange (other.handle, ExtractedFile::invalid()))
{
}

FolderHandle& FolderHandle::operator= (FolderHandle&& other) noexcept
{
    std::swap (handle, other.handle);
    return *this;
}

bool FolderHandle::isOpen() const
{
    return handle != ExtractedFile::invalid();
}

bool FolderHandle::isUniqueChildName (const NativeName& name, const juce::String& prefix)
{
    const NativeName start (prefix);
    const auto* tail = name.bytes() + start.size();
    const auto isHex = [] (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };

    return name.size() == start.size() + 16 && name.startsWith (start) && std::all_of (tail, tail + 16, isHex);
}

FolderHandle FolderHandle::makeUniqueChild (const juce::String& prefix, juce::String& madeName) const
{
    // Another attempt only when a folder of that name exists already.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto suffix = randomHex();

        if (suffix.isEmpty())
            return {};

        madeName = prefix + suffix;
#if ! JUCE_WINDOWS
        const auto started = fileClockNow();
#endif

        if (! makeChildFolder (madeName, true))
        {
            if (errno == EEXIST)
                continue;

            return {};
        }

        // Opened by name, so it is checked to be the empty private folder just made: the
        // owner of this folder may have renamed something else onto the name in between,
        // even an empty private folder of this program's user that lay in their folder.
        auto made = openChild (madeName, false);
        auto isNew = made.isPrivateFolder() && made.childNames().empty();
#if ! JUCE_WINDOWS
        isNew = isNew && bornSince (made.handle, started);
#endif
        return isNew ? std::move (made) : FolderHandle();
    }

    return {};
}

#if ! JUCE_WINDOWS

FolderHandle::~FolderHandle()
{
    if (isOpen())
        ::close (handle);
}

FolderHandle FolderHandle::root()
{
    return FolderHandle (::open ("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FolderHandle FolderHandle::reopen (Native item)
{
    return FolderHandle (::openat (item, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FolderHandle FolderHandle::open (const juce::File& folder, bool createMissing, juce::String* whyNot)
{
    const auto parts = partsOf (folder);
    const auto path = "/" + parts.joinIntoString ("/");
    juce::String reason;

    if (parts.isEmpty() || ! folder.getFullPathName().startsWithChar ('/'))
    {
        reason = "not an absolute path to a folder: " + folder.getFullPathName();
        errno = EINVAL;
    }
    else
    {
        // One call where the kernel resolves the whole path refusing links: most paths hold
        // none, and then there is nothing to judge.
# if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
        open_how how {};
        how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const auto fd = (int) syscall (SYS_openat2, AT_FDCWD, path.toRawUTF8(), &how, sizeof (how));

        if (fd >= 0)
            return FolderHandle (fd);

        const auto walkOn = errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == ELOOP || errno == ENOTDIR
                         || (errno == ENOENT && createMissing);

        if (! walkOn)
            reason = FailureReason::ofError (errno, path);
        else
# endif
        {
            // A link on the way, folders to make, or a part to name: one part at a time.
            auto opened = PathWalk::open (juce::File (path), createMissing, reason);

            if (opened.isOpen())
                return opened;
        }
    }

    const auto error = errno;

    if (whyNot != nullptr)
        *whyNot = reason;

    errno = error;
    return {};
}

bool FolderHandle::makeChildFolder (const NativeName& name, bool ownerOnly) const
{
    return mkdirat (handle, name.bytes(), ownerOnly ? 0700 : 0755) == 0;
}

FolderHandle FolderHandle::openChild (const NativeName& name, bool createMissing) const
{
    constexpr auto flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    auto fd = openat (handle, name.bytes(), flags);

    if (fd >= 0 || errno != ENOENT || ! createMissing)
        return FolderHandle (fd);

    return makeChild (name);
}

FolderHandle FolderHandle::makeChild (const NativeName& name, std::optional<Owner> owner) const
{
    juce::String madeName;
    auto made = makeUniqueChild (".plugin-manager-new-", madeName);

    if (! made.isOpen())
        return {};

    // Whatever the caller's umask, on the very folder made and checked here.
    const auto given = fchmod (made.handle, 0755) == 0
                    && (! owner.has_value() || fchown (made.handle, owner->user, owner->group) == 0);

    if (given && move (madeName, *this, name, Move::noReplace) == MoveResult::moved)
        return made;

    const auto error = errno;
    removeEmptyChild (madeName, made);

    // Made by another install meanwhile: as good as one made here.
    if (given && error == EEXIST)
        return openChild (name, false);

    errno = error;
    return {};
}

std::unique_ptr<ExtractedFile> FolderHandle::createFile (const NativeName& name) const
{
    const auto fd = openat (handle, name.bytes(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (fd < 0)
        return {};

    auto file = std::make_unique<ExtractedFile> (fd);
    return fchmod (fd, 0644) == 0 ? std::move (file) : nullptr;
}

FolderHandle::Kind FolderHandle::kindOf (const NativeName& name) const
{
    struct stat info
    {};

    if (fstatat (handle, name.bytes(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::missing : Kind::unknown;

    return S_ISREG (info.st_mode) ? Kind::file : S_ISDIR (info.st_mode) ? Kind::folder : Kind::other;
}

namespace
{
bool folderInfo (int handle, const NativeName& name, struct stat& info)
{
    const auto found = name.isEmpty() ? fstat (handle, &info) == 0
                                      : fstatat (handle, name.bytes(), &info, AT_SYMLINK_NOFOLLOW) == 0;

    return found && S_ISDIR (info.st_mode) && info.st_uid == geteuid();
}
}  // namespace

bool FolderHandle::isOwnFolder (const NativeName& name) const
{
    struct stat info
    {};
    return folderInfo (handle, name, info);
}

bool FolderHandle::isPrivateFolder (const NativeName& name) const
{
    struct stat info
    {};
    return folderInfo (handle, name, info) && (info.st_mode & 07777) == 0700;
}

juce::String FolderHandle::protectionProblem (const NativeName& name) const
{
    struct stat info
    {};

    if (fstatat (handle, name.bytes(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return FailureReason::ofError (errno, name.shown());

    const auto mode = info.st_mode & 07777;
    const auto wanted = S_ISDIR (info.st_mode) ? 0755u : 0644u;

    if (info.st_uid != geteuid())
        return "owned by " + FailureReason::ownerName (info.st_uid);

    return mode == wanted ? juce::String() : juce::String::formatted ("mode %04o, not %04o", (unsigned) mode, wanted);
}

std::vector<NativeName> FolderHandle::childNames() const
{
    std::vector<NativeName> names;
    const auto fd = openat (handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return names;

    auto* dir = fdopendir (fd);

    if (dir == nullptr)
    {
        ::close (fd);
        return names;
    }

    while (const auto* entry = readdir (dir))
    {
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
            names.emplace_back (entry->d_name, std::strlen (entry->d_name));
    }

    closedir (dir);
    return names;
}

bool FolderHandle::removeContents (double deadline, const RemovalRule* rule) const
{
    return TreeRemoval (*this, deadline, rule).run();
}

bool FolderHandle::removeChild (const NativeName& name, double deadline, const RemovalRule* rule) const
{
    const auto* path = name.bytes();

    // The owner of the folder may swap a folder for a link or a file at any moment:
    // whatever is found is taken as it is then, a few times over.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        if (unlinkat (handle, path, 0) == 0 || errno == ENOENT)
            return true;

        if (errno != EISDIR && errno != EPERM)
            return false;

        const auto child = openChild (name, false);

        if (! child.isOpen())
        {
            if (errno == ENOENT)
                return true;

            if (errno == ELOOP || errno == ENOTDIR)
                continue;

            return false;
        }

        if (rule != nullptr && rule->refusal (child).isNotEmpty())
        {
            errno = EPERM;
            return false;
        }

        const auto emptied = child.removeContents (deadline, rule);
        const auto error = errno;

        if (unlinkat (handle, path, AT_REMOVEDIR) == 0 || errno == ENOENT)
            return emptied;

        if (errno != ENOTDIR)
        {
            // What stopped the emptying is the reason, not the folder that is not empty.
            if (! emptied)
                errno = error;

            return false;
        }
    }

    return false;
}

bool FolderHandle::removeEmptyChild (const NativeName& name, const FolderHandle& expected) const
{
    struct stat named
    {
    }, held {};

    return fstatat (handle, name.bytes(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat (expected.handle, &held) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino
        && unlinkat (handle, name.bytes(), AT_REMOVEDIR) == 0;
}

FolderHandle::MoveResult FolderHandle::move (const NativeName& name, const FolderHandle& destination,
                                             const NativeName& newName, Move how) const
{
    const auto flags = (unsigned int) (how == Move::exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE);
    auto moved = renameat2 (handle, name.bytes(), destination.handle, newName.bytes(), flags) == 0;

    // A file system that cannot refuse to replace (some network and FUSE ones): the name
    // is checked free just before. Only the folder's owner could fill it in between, and
    // a folder of theirs that is not empty is never replaced.
    if (! moved && how == Move::noReplace && errno == EINVAL)
    {
        if (destination.kindOf (newName) != Kind::missing)
            return MoveResult::failed;

        moved = renameat (handle, name.bytes(), destination.handle, newName.bytes()) == 0;
    }

    if (moved)
        return MoveResult::moved;

    if (errno == ENOENT)
        return MoveResult::destinationMissing;

    return errno == EINVAL || errno == ENOSYS ? MoveResult::notSupported : MoveResult::failed;
}

bool FolderHandle::sync (bool recursive) const
{
    return recursive ? sync (0) : fsync (handle) == 0;
}

bool FolderHandle::sync (int depth) const
{
    if (depth > deepestFolder)
        return false;

    auto synced = true;

    for (const auto& name : childNames())
        if (kindOf (name) == Kind::folder)
        {
            const auto child = openChild (name, false);
            synced = child.isOpen() && child.sync (depth + 1) && synced;
        }

    return fsync (handle) == 0 && synced;
}

#endif

#if JUCE_WINDOWS

// Windows has no openat(): a child is reached by the held folder's final path and the
// child's name, which stays safe because every handle here is opened without delete
// sharing (the folder cannot be renamed or replaced while it is held, nor can any
// folder above it while something inside is open) and with FILE_FLAG_OPEN_REPARSE_POINT,
// so a junction, a symbolic link or any other reparse point is opened as itself and
// refused, never followed. Renames and deletions are made on the handle itself
// (SetFileInformationByHandle with FileRenameInfo relative to the destination folder's
// handle, and FileDispositionInfo), never by a path resolved again. There is no atomic
// exchange: items are swapped in two steps, and an interrupted swap is put right by the
// next clean-up.
# include <aclapi.h>
# include <sddl.h>

namespace
{
constexpr DWORD openFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD noDeleteSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The held folder's own path, as the system's UTF-16 units: never made text.
std::wstring finalPathOf (HANDLE handle)
{
    std::wstring path (32768, L'\0');
    const auto length = GetFinalPathNameByHandleW (handle, path.data(), (DWORD) path.size(), FILE_NAME_NORMALIZED);
    path.resize (length > 0 && length < path.size() ? length : 0);
    return path;
}

std::wstring pathIn (HANDLE folder, const NativeName& name)
{
    return finalPathOf (folder) + L"\\" + name.wide();
}

HANDLE openItem (const std::wstring& path, DWORD access, DWORD sharing)
{
    return CreateFileW (path.c_str(), access, sharing, nullptr, OPEN_EXISTING, openFlags, nullptr);
}

bool informationOf (HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle (handle, &info);
}

bool isPlainFolder (const BY_HANDLE_FILE_INFORMATION& info)
{
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool markDeleted (HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition { TRUE };
    return SetFileInformationByHandle (handle, FileDispositionInfo, &disposition, sizeof (disposition));
}
}  // namespace

FolderHandle::~FolderHandle()
{
    if (isOpen())
        CloseHandle (handle);
}

FolderHandle FolderHandle::open (const juce::File& folder, bool createMissing, juce::String* whyNot)
{
    auto opened = openByParts (folder, createMissing);

    if (! opened.isOpen() && whyNot != nullptr)
        *whyNot = errno == ELOOP
                    ? "the path holds a link or junction, which is never followed: " + folder.getFullPathName()
                    : FailureReason::ofError (errno, folder.getFullPathName());

    return opened;
}

FolderHandle FolderHandle::openByParts (const juce::File& folder, bool createMissing)
{
    const auto parts = partsOf (folder);

    // A drive root ("C:") is the start; a network share ("\\server\share") is too.
    if (parts.size() < 2 || ! juce::File::isAbsolutePath (folder.getFullPathName()))
        return {};

    const auto sharePath = folder.getFullPathName().startsWith ("\\\\");
    const auto rootParts = sharePath ? 2 : 1;
    const auto root = (sharePath ? "\\\\" : "") + parts[0] + (sharePath ? "\\" + parts[1] : juce::String()) + "\\";

    FolderHandle current (openItem (std::wstring (root.toWideCharPointer()), FILE_LIST_DIRECTORY | FILE_TRAVERSE, noDeleteSharing));

    for (int i = rootParts; i < parts.size() && current.isOpen(); ++i)
        current = current.openChild (NativeName (parts[i]), createMissing);

    return current;
}

bool FolderHandle::makeChildFolder (const NativeName& name, bool) const
{
    // The staging folder inherits the plug-in folder's access list; administrators own it.
    if (CreateDirectoryW (pathIn (handle, name).c_str(), nullptr))
        return true;

    errno = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
    return false;
}

FolderHandle FolderHandle::openChild (const NativeName& name, bool createMissing) const
{
    const auto path = pathIn (handle, name);

    if (createMissing)
        CreateDirectoryW (path.c_str(), nullptr);

    FolderHandle child (openItem (path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | DELETE | SYNCHRONIZE, noDeleteSharing));
    BY_HANDLE_FILE_INFORMATION info {};

    if (! informationOf (child.handle, info))
    {
        errno = GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return {};
    }

    if (! isPlainFolder (info))
    {
        errno = ELOOP;
        return {};
    }

    return child;
}

std::unique_ptr<ExtractedFile> FolderHandle::createFile (const NativeName& name) const
{
    const auto file = CreateFileW (pathIn (handle, name).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    return file != INVALID_HANDLE_VALUE ? std::make_unique<ExtractedFile> (file) : nullptr;
}

FolderHandle::Kind FolderHandle::kindOf (const NativeName& name) const
{
    const auto item = openItem (pathIn (handle, name), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    BY_HANDLE_FILE_INFORMATION info {};
    const auto found = informationOf (item, info);
    const auto error = GetLastError();

    if (item != INVALID_HANDLE_VALUE)
        CloseHandle (item);

    if (! found)
        return error == ERROR_FILE_NOT_FOUND ? Kind::missing : Kind::unknown;

    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Kind::other;

    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::folder : Kind::file;
}

bool FolderHandle::isOwnFolder (const NativeName& name) const
{
    const auto folder = name.isEmpty() ? FolderHandle() : openChild (name, false);
    const auto held = name.isEmpty() ? handle : folder.handle;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (held == INVALID_HANDLE_VALUE
        || GetSecurityInfo (held, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                            &descriptor)
               != ERROR_SUCCESS)
        return false;

    // Folders made by an elevated process belong to the administrators.
    const auto ours = IsWellKnownSid (owner, WinBuiltinAdministratorsSid) || IsWellKnownSid (owner, WinLocalSystemSid);
    LocalFree (descriptor);
    return ours;
}

bool FolderHandle::isPrivateFolder (const NativeName& name) const
{
    // Folders here carry no mode bits; the access list is the plug-in folder's.
    return isOwnFolder (name);
}

juce::String FolderHandle::protectionProblem (const NativeName&) const
{
    // Items inherit the plug-in folder's access list; there are no modes to compare.
    return {};
}

std::vector<NativeName> FolderHandle::childNames() const
{
    std::vector<NativeName> names;
    WIN32_FIND_DATAW found {};
    const auto search = FindFirstFileW ((finalPathOf (handle) + L"\\*").c_str(), &found);

    if (search == INVALID_HANDLE_VALUE)
        return names;

    do
    {
        const auto name = NativeName::fromWide (found.cFileName, wcslen (found.cFileName));

        if (name != NativeName (".") && name != NativeName (".."))
            names.push_back (name);
    } while (FindNextFileW (search, &found));

    FindClose (search);
    return names;
}

bool FolderHandle::removeChild (const NativeName& name, double, const RemovalRule*) const
{
    return removeChildAt (name, 0);
}

bool FolderHandle::removeContents (double, const RemovalRule*) const
{
    return removeContentsAt (0);
}

// Windows paths are bounded: the depth is too.
bool FolderHandle::removeContentsAt (int depth) const
{
    if (depth > deepestFolder)
        return false;

    auto removedAll = true;

    for (const auto& name : childNames())
        removedAll = removeChildAt (name, depth) && removedAll;

    return removedAll;
}

bool FolderHandle::removeChildAt (const NativeName& name, int depth) const
{
    // The item as it is, a reparse point included, opened for deletion on its handle.
    const auto item = openItem (pathIn (handle, name), DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    BY_HANDLE_FILE_INFORMATION info {};

    if (! informationOf (item, info))
        return GetLastError() == ERROR_FILE_NOT_FOUND;

    FolderHandle held (item);
    const auto emptied = ! isPlainFolder (info) || held.removeContentsAt (depth + 1);
    return markDeleted (item) && emptied;
}

bool FolderHandle::removeEmptyChild (const NativeName& name, const FolderHandle& expected) const
{
    BY_HANDLE_FILE_INFORMATION named {}, held {};
    FolderHandle item (openItem (pathIn (handle, name), DELETE | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));

    return informationOf (item.handle, named) && informationOf (expected.handle, held)
        && named.dwVolumeSerialNumber == held.dwVolumeSerialNumber && named.nFileIndexHigh == held.nFileIndexHigh
        && named.nFileIndexLow == held.nFileIndexLow && markDeleted (item.handle);
}

FolderHandle::MoveResult FolderHandle::move (const NativeName& name, const FolderHandle& destination,
                                             const NativeName& newName, Move how) const
{
    if (how == Move::exchange)
        return kindOf (name) == Kind::missing || destination.kindOf (newName) != Kind::missing
                 ? MoveResult::notSupported
                 : MoveResult::destinationMissing;

    FolderHandle item (openItem (pathIn (handle, name), DELETE | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));

    if (! item.isOpen())
        return MoveResult::failed;

    // The new name is relative to the destination folder's handle.
    const auto wide = newName.wide();
    const auto nameBytes = (DWORD) (wide.size() * sizeof (WCHAR));
    juce::HeapBlock<char> buffer (sizeof (FILE_RENAME_INFO) + nameBytes, true);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*> (buffer.get());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = destination.handle;
    rename->FileNameLength = nameBytes;
    memcpy (rename->FileName, wide.data(), nameBytes);

    return SetFileInformationByHandle (item.handle, FileRenameInfo, rename,
                                       (DWORD) (sizeof (FILE_RENAME_INFO) + nameBytes))
             ? MoveResult::moved
             : MoveResult::failed;
}

bool FolderHandle::sync (bool recursive) const
{
    return recursive ? sync (0) : true;
}

bool FolderHandle::sync (int) const
{
    // NTFS journals every change of names; a rename is on disk once its log record is,
    // which the file system flushes itself. Files are flushed by ExtractedFile.
    return true;
}

#endif
