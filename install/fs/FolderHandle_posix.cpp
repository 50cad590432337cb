#include "FolderHandle.h"

#include "FailureReason.h"
#include "FolderListing.h"
#include "NameRemoval.h"
#include "PathWalk.h"
#include "RemovalRule.h"
#include "TreeRemoval.h"
#include "WriteAccess.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ctime>
#include <unistd.h>

#if __has_include(<linux/openat2.h>)
# include <linux/openat2.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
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
// time, that cannot be told: such a folder is then only ever used as a holder (see
// makeUniqueChild), never given a mode, an owner or a mark.
bool bornSince (int fd, const timespec& since)
{
    struct statx info
    {};

    if (statx (fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0)
        return true;

    return info.stx_btime.tv_sec > since.tv_sec
        || (info.stx_btime.tv_sec == since.tv_sec && info.stx_btime.tv_nsec >= (juce::uint32) since.tv_nsec);
}
}  // namespace

bool FolderHandle::randomBytes (void* bytes, size_t size)
{
    return getrandom (bytes, size, 0) == (ssize_t) size;
}

FolderHandle FolderHandle::makeUniqueChild (const juce::String& prefix, juce::String& madeName,
                                            juce::String* whyNot) const
{
    // The folder is made inside a private holder and only then moved here: a folder opened
    // by the name it was made under may be one that the owner of this folder renamed onto
    // it, and where the file system keeps no birth time an older one cannot be told from a
    // new one. Inside a holder that only this process's user may write, nobody can.
    juce::String holderName;
    const auto holder = makeHolder (prefix, holderName, whyNot);

    if (! holder.isOpen())
        return {};

    constexpr const char* inner = "made";
    auto made = mkdirat (holder.native(), inner, 0700) == 0 ? holder.openChild (inner, false) : FolderHandle();

    // Another attempt only when a folder of that name exists already.
    for (int attempt = 0; made.isOpen() && attempt < 8; ++attempt)
    {
        madeName = prefix + randomHex();

        if (madeName != prefix && holder.move (inner, *this, madeName, Move::noReplace) == MoveResult::moved)
        {
            removeEmptyChild (holderName, holder);
            return made;
        }

        if (errno != EEXIST)
            break;
    }

    const auto error = errno;

    if (made.isOpen())
        holder.removeEmptyChild (inner, made);

    removeEmptyChild (holderName, holder);
    errno = error;
    return {};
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
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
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
#endif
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

FolderHandle FolderHandle::makeNewFolder (const NativeName& name, juce::String& whyNot) const
{
    const auto started = fileClockNow();

    if (mkdirat (native(), name.bytes(), 0700) != 0)
        return {};

    // Opened by name: the owner of this folder may have renamed something else onto it in
    // between, and what is held has to be an empty folder nobody else may write in. One
    // that a birth time shows older is never worked in at all.
    auto made = openChild (name, false);
    struct stat info
    {};
    const auto isNew = made.isPrivateFolder() && made.childNames().empty() && fstat (made.native(), &info) == 0
                    && ! WriteAccess::othersMay (made.native(), info);

    if (isNew && bornSince (made.native(), started))
        return made;

    // What was made here goes; a folder shown older is the folder owner's to keep.
    if (made.isPrivateFolder() && bornSince (made.native(), started))
        removeEmptyChild (name, made);

    whyNot = "something else took the place of the folder " + name.shown() + " it made there before it could open it";
    errno = EAGAIN;
    return {};
}

FolderHandle FolderHandle::openChild (const NativeName& name, bool createMissing) const
{
    constexpr auto flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    auto fd = openat (native(), name.bytes(), flags);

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
    const auto given = fchmod (made.native(), 0755) == 0
                    && (! owner.has_value() || fchown (made.native(), owner->user, owner->group) == 0);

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
    const auto fd = openat (native(), name.bytes(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (fd < 0)
        return {};

    auto file = std::make_unique<ExtractedFile> (fd);
    return fchmod (fd, 0644) == 0 ? std::move (file) : nullptr;
}

FolderHandle::Kind FolderHandle::kindOf (const NativeName& name) const
{
    struct stat info
    {};

    if (fstatat (native(), name.bytes(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::missing : Kind::unknown;

    return S_ISREG (info.st_mode) ? Kind::file : S_ISDIR (info.st_mode) ? Kind::folder : Kind::other;
}

namespace
{
bool folderInfo (int handle, const NativeName& name, struct stat& info)
{
    const auto found =
        name.isEmpty() ? fstat (handle, &info) == 0 : fstatat (handle, name.bytes(), &info, AT_SYMLINK_NOFOLLOW) == 0;

    return found && S_ISDIR (info.st_mode) && info.st_uid == geteuid();
}
}  // namespace

bool FolderHandle::isOwnFolder (const NativeName& name) const
{
    struct stat info
    {};
    return folderInfo (native(), name, info);
}

bool FolderHandle::isPrivateFolder (const NativeName& name) const
{
    // A folder made in a set-group-ID folder inherits the bit, which grants nothing.
    struct stat info
    {};
    return folderInfo (native(), name, info) && (info.st_mode & 07777 & ~(mode_t) S_ISGID) == 0700;
}

juce::String FolderHandle::protectionProblem (const NativeName& name) const
{
    struct stat info
    {};

    if (fstatat (native(), name.bytes(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return FailureReason::ofError (errno, name.shown());

    return protectionProblem (info);
}

juce::String FolderHandle::protectionProblem (const struct stat& info)
{
    const auto mode = info.st_mode & 07777;
    const auto wanted = S_ISDIR (info.st_mode) ? 0755u : 0644u;

    if (info.st_uid != geteuid())
        return "owned by " + FailureReason::ownerName (info.st_uid);

    return mode == wanted ? juce::String() : juce::String::formatted ("mode %04o, not %04o", (unsigned) mode, wanted);
}

std::vector<NativeName> FolderHandle::childNames() const
{
    std::vector<NativeName> names;
    FolderListing listing (*this);

    while (const auto* name = listing.next())
        names.emplace_back (name, std::strlen (name));

    return names;
}

bool FolderHandle::removeContents (double deadline, const RemovalRule* rule) const
{
    return TreeRemoval (*this, deadline, rule).run();
}

bool FolderHandle::removeChild (const NativeName& name, double deadline, const RemovalRule* rule) const
{
    auto emptied = false;
    auto emptyingError = 0;

    const auto emptyFolder = [&] (const FolderHandle& child)
    {
        emptied = child.removeContents (deadline, rule);
        emptyingError = errno;
        return emptied ? NameRemoval::Emptied::all : NameRemoval::Emptied::notAll;
    };

    const auto result = NameRemoval::remove (*this, name.bytes(), rule, emptyFolder, [] { return true; });

    // What stopped the emptying is the reason, not the folder that is not empty.
    if (result == NameRemoval::Result::folderStayed && ! emptied)
        errno = emptyingError;

    return result == NameRemoval::Result::removed;
}

bool FolderHandle::removeEmptyChild (const NativeName& name, const FolderHandle& expected) const
{
    struct stat named
    {
    }, held {};

    return fstatat (native(), name.bytes(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat (expected.native(), &held) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino
        && unlinkat (native(), name.bytes(), AT_REMOVEDIR) == 0;
}

FolderHandle::MoveResult FolderHandle::move (const NativeName& name, const FolderHandle& destination,
                                             const NativeName& newName, Move how) const
{
    const auto flags = (unsigned int) (how == Move::exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE);
    auto moved = renameat2 (native(), name.bytes(), destination.native(), newName.bytes(), flags) == 0;

    // A file system that cannot refuse to replace (some network and FUSE ones): the name
    // is checked free just before. Only the folder's owner could fill it in between, and
    // a folder of theirs that is not empty is never replaced.
    if (! moved && how == Move::noReplace && errno == EINVAL)
    {
        if (destination.kindOf (newName) != Kind::missing)
            return MoveResult::failed;

        moved = renameat (native(), name.bytes(), destination.native(), newName.bytes()) == 0;
    }

    if (moved)
        return MoveResult::moved;

    if (errno == ENOENT)
        return MoveResult::destinationMissing;

    return errno == EINVAL || errno == ENOSYS ? MoveResult::notSupported : MoveResult::failed;
}

bool FolderHandle::sync (bool recursive) const
{
    return recursive ? sync (0) : fsync (native()) == 0;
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

    return fsync (native()) == 0 && synced;
}
