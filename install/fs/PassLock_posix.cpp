#include "PassLock.h"

#include "FailureReason.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Makes a folder and its missing parents; why it could not, else nothing. The settings folder
// lies in the machine-wide application-data folder, which only root may write, or in the
// user's own configuration folder, written as that user: no one else can race a path there,
// unlike below a plug-in folder.
juce::String makeFolder (const juce::File& folder)
{
    const auto parent = folder.getParentDirectory();

    if (parent != folder && ! parent.isDirectory())
        if (auto problem = makeFolder (parent); problem.isNotEmpty())
            return problem;

    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0 || errno == EEXIST)
        return {};

    // A file on the way: name the file, not the folder that could not be made below it.
    return FailureReason::ofError (errno, (errno == ENOTDIR ? parent : folder).getFullPathName());
}

// Opens the lock file without following a link, and only when it is a plain file of
// this process's user that no other name shares, so nobody else can take or fake it.
int openLockFile (const juce::File& settingsFolder, juce::String& whyNot)
{
    if (whyNot = makeFolder (settingsFolder); whyNot.isNotEmpty())
        return -1;

    const auto folder =
        ::open (settingsFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (folder < 0)
    {
        whyNot = FailureReason::ofError (errno, settingsFolder.getFullPathName());
        return -1;
    }

    const auto lockFile = settingsFolder.getChildFile (PassLock::fileName).getFullPathName();
    auto fd =
        ::openat (folder, PassLock::fileName.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    const auto openError = errno;
    ::close (folder);

    // A link in its place is never followed (ELOOP), and says so.
    if (fd < 0)
    {
        whyNot = openError == ELOOP ? "the lock file " + lockFile + " is a link, not a plain file of this program's own"
                                    : FailureReason::ofError (openError, lockFile);
        return -1;
    }

    struct stat info
    {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1)
    {
        ::close (fd);
        whyNot = "the lock file " + lockFile + " is not a plain file of this program's own";
        return -1;
    }

    return fd;
}
}  // namespace

PassLock::PassLock (const juce::File& settingsFolder, juce::RelativeTime wait)
    : descriptor (openLockFile (settingsFolder, whyNot))
{
    if (descriptor < 0)
        return;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + wait.inSeconds() * 1000.0;

    while (! (held = ::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
           && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (50);
}

PassLock::~PassLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}
