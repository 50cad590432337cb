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
OwnedHandle openLockFile (const juce::File& settingsFolder, juce::String& whyNot)
{
    if (whyNot = makeFolder (settingsFolder); whyNot.isNotEmpty())
        return {};

    OwnedHandle folder (
        ::open (settingsFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (! folder.isOpen())
    {
        whyNot = FailureReason::ofError (errno, settingsFolder.getFullPathName());
        return {};
    }

    const auto lockFile = settingsFolder.getChildFile (PassLock::fileName).getFullPathName();
    OwnedHandle file (::openat (folder.get(), PassLock::fileName.toRawUTF8(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    const auto openError = errno;
    folder.close();

    // A link in its place is never followed (ELOOP), and says so.
    if (! file.isOpen())
    {
        whyNot = openError == ELOOP ? "the lock file " + lockFile + " is a link, not a plain file of this program's own"
                                    : FailureReason::ofError (openError, lockFile);
        return {};
    }

    struct stat info
    {};

    if (::fstat (file.get(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != ::geteuid()
        || info.st_nlink != 1)
    {
        whyNot = "the lock file " + lockFile + " is not a plain file of this program's own";
        return {};
    }

    return file;
}
}  // namespace

PassLock::PassLock (const juce::File& settingsFolder, juce::RelativeTime wait)
    : descriptor (openLockFile (settingsFolder, whyNot))
{
    if (! descriptor.isOpen())
        return;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + wait.inSeconds() * 1000.0;

    while (! (held = ::flock (descriptor.get(), LOCK_EX | LOCK_NB) == 0)
           && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (50);
}
