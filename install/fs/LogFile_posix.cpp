#include "LogFile.h"

#include "FailureReason.h"
#include "FolderHandle.h"
#include "OwnedHandle.h"
#include "WriteAccess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// The folder that holds the log: an absolute one through the link rule, a relative one
// from the working folder, part by part, never through a link.
FolderHandle folderOf (const juce::String& path, juce::String& why)
{
    const auto folderPath = path.upToLastOccurrenceOf ("/", false, false);

    if (path.startsWithChar ('/'))
        return FolderHandle::open (juce::File (folderPath.isEmpty() ? "/" : folderPath), false, &why);

    auto folder = FolderHandle::reopen (AT_FDCWD);
    auto parts = juce::StringArray::fromTokens (path.containsChar ('/') ? folderPath : juce::String(), "/", {});
    parts.removeEmptyStrings();

    for (const auto& part : parts)
    {
        if (! folder.isOpen())
            break;

        folder = folder.openChild (part, false);
    }

    if (! folder.isOpen())
        why = FailureReason::ofError (errno, folderPath);

    return folder;
}

// Marks a log that the program made, so that it is written again where others could have
// put a file of its user's. Only root can write a trusted attribute; a user one only those
// who may write the file.
const char* logMarkName()
{
    return ::geteuid() == 0 ? "trusted.TovinDrift.PluginManager.log" : "user.TovinDrift.PluginManager.log";
}

// File systems that are the kernel's interfaces, where writing a "file" changes the system.
bool isKernelInterface (int fd)
{
    struct statfs system
    {};

    if (::fstatfs (fd, &system) != 0)
        return true;

    switch ((unsigned long) system.f_type)
    {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case SELINUX_MAGIC:
        case SMACK_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case BPF_FS_MAGIC:
        case PSTOREFS_MAGIC:
        case EFIVARFS_MAGIC:
        case BINFMTFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case NSFS_MAGIC:
        case 0x62656570:  // configfs
        case 0x65735543:  // fusectl
            return true;
        default: return false;
    }
}

juce::String refusal (int fd, const struct stat& info, const juce::String& path)
{
    if (! S_ISREG (info.st_mode) || isKernelInterface (fd))
        return path + " is not a plain file on a disk";

    if (info.st_uid != ::geteuid())
        return path + " belongs to " + FailureReason::ownerName (info.st_uid) + ", not to the user writing the log";

    if (info.st_nlink != 1)
        return path + " has other names (hard links), and is not written";

    return {};
}

bool carriesLogMark (int fd)
{
    char value[8];
    return ::fgetxattr (fd, logMarkName(), value, sizeof (value)) == 3 && std::memcmp (value, "log", 3) == 0;
}

// An existing file is this process's user's own log only where nobody else could have put
// a file of that user's there: in a folder of that user's or root's that nobody else may
// write, or one that carries the mark the program gives the logs it makes.
juce::String foreignFileRefusal (const FolderHandle& folder, int fd, const juce::String& path)
{
    struct stat holder
    {};

    if (::fstat (folder.native(), &holder) == 0 && (holder.st_uid == ::geteuid() || holder.st_uid == 0)
        && ! WriteAccess::othersMay (folder.native(), holder))
        return {};

    return carriesLogMark (fd) ? juce::String()
                               : path
                                     + " was not made by this program, and lies in a folder where another user could "
                                       "have put it; it is not written";
}

// Appends to the file name in a folder already held, so that nothing on the way is looked up again.
juce::Result appendIn (const FolderHandle& folder, const juce::String& name, const juce::String& path,
                       const juce::String& lines)
{
    constexpr auto flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    OwnedHandle file (::openat (folder.native(), name.toRawUTF8(), flags | O_CREAT | O_EXCL, 0644));
    const auto made = file.isOpen();

    if (! made && errno == EEXIST)
        file = OwnedHandle (::openat (folder.native(), name.toRawUTF8(), flags));

    if (! file.isOpen())
        return juce::Result::fail (FailureReason::ofError (errno, path));

    const auto fd = file.get();
    struct stat info
    {};
    auto problem = ::fstat (fd, &info) != 0 ? FailureReason::ofError (errno, path) : refusal (fd, info, path);

    // Only the file just made is given its mode (whatever the umask) and mark.
    if (problem.isEmpty() && made)
    {
        if (::fchmod (fd, 0644) != 0)
            problem = FailureReason::ofError (errno, path);
        else
            ::fsetxattr (fd, logMarkName(), "log", 3, 0);
    }
    else if (problem.isEmpty())
        problem = foreignFileRefusal (folder, fd, path);

    if (problem.isEmpty())
    {
        const auto* text = lines.toRawUTF8();
        const auto size = std::strlen (text);

        if (::write (fd, text, size) != (ssize_t) size)
            problem = FailureReason::ofError (errno, path);
    }

    if (! file.close() && problem.isEmpty())
        problem = FailureReason::ofError (errno, path);

    return problem.isEmpty() ? juce::Result::ok() : juce::Result::fail (problem);
}
}  // namespace

juce::Result LogFile::append (const juce::String& path, const juce::String& lines)
{
    juce::String why;
    const auto folder = folderOf (path, why);

    if (! folder.isOpen())
        return juce::Result::fail (why);

    return appendIn (folder, path.fromLastOccurrenceOf ("/", false, false), path, lines);
}

juce::Result LogFile::appendKeepingRecent (const juce::File& file, const juce::String& lines, juce::int64 limit)
{
    juce::String why;
    const auto folder = FolderHandle::open (file.getParentDirectory(), true, &why);

    if (! folder.isOpen())
        return juce::Result::fail (why);

    const auto name = file.getFileName();
    struct stat info
    {};

    if (::fstatat (folder.native(), name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode)
        && info.st_uid == ::geteuid() && info.st_size > limit)
        ::renameat (folder.native(), name.toRawUTF8(), folder.native(), (name + ".1").toRawUTF8());

    return appendIn (folder, name, file.getFullPathName(), lines);
}
