#include "LogFile.h"

#include "FailureReason.h"
#include "FolderHandle.h"

#if ! JUCE_WINDOWS
# include <cerrno>
# include <cstring>
# include <fcntl.h>
# include <sys/stat.h>
# include <unistd.h>
#endif

#if JUCE_WINDOWS

juce::Result LogFile::append (const juce::String& path, const juce::String& lines)
{
    juce::FileOutputStream stream (juce::File::getCurrentWorkingDirectory().getChildFile (path));

    if (! stream.openedOk() || ! stream.writeText (lines, false, false, nullptr))
        return juce::Result::fail (stream.getStatus().getErrorMessage());

    stream.flush();
    return stream.getStatus();
}

// The window's log lies in the maker's folder under ProgramData, which only administrators
// may write, or in the running user's own local application data: no other user can race a
// path there, so the path may be used.
juce::Result LogFile::appendKeepingRecent (const juce::File& file, const juce::String& lines, juce::int64 limit)
{
    file.getParentDirectory().createDirectory();

    if (file.getSize() > limit)
        file.moveFileTo (file.withFileExtension (file.getFileExtension().substring (1) + ".1"));

    return append (file.getFullPathName(), lines);
}

#else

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

juce::String refusal (const struct stat& info, const juce::String& path)
{
    if (! S_ISREG (info.st_mode))
        return path + " is not a plain file";

    if (info.st_uid != ::geteuid())
        return path + " belongs to " + FailureReason::ownerName (info.st_uid) + ", not to the user writing the log";

    if (info.st_nlink != 1)
        return path + " has other names (hard links), and is not written";

    return {};
}

// Appends to the file name in a folder already held, so that nothing on the way is looked up again.
juce::Result appendIn (const FolderHandle& folder, const juce::String& name, const juce::String& path,
                       const juce::String& lines)
{
    const auto fd = ::openat (folder.native(), name.toRawUTF8(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);

    if (fd < 0)
        return juce::Result::fail (FailureReason::ofError (errno, path));

    struct stat info
    {};
    auto problem = ::fstat (fd, &info) != 0 ? FailureReason::ofError (errno, path) : refusal (info, path);

    if (problem.isEmpty() && (info.st_mode & 07777) != 0644 && ::fchmod (fd, 0644) != 0)
        problem = FailureReason::ofError (errno, path);

    if (problem.isEmpty())
    {
        const auto* text = lines.toRawUTF8();
        const auto size = std::strlen (text);

        if (::write (fd, text, size) != (ssize_t) size)
            problem = FailureReason::ofError (errno, path);
    }

    if (::close (fd) != 0 && problem.isEmpty())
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

#endif
