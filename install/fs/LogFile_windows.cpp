#include "LogFile.h"

#include "FailureReason.h"
#include "FolderHandle.h"
#include "OwnedHandle.h"
#include "install/text/TextDecoding.h"
#include "platform/windows/WindowsFolders.h"

#include <cerrno>

namespace
{
// What keeps a file from being the log, in words that follow its path; empty when it may be.
juce::String refusal (void* file, const juce::String& path)
{
    if (! WindowsFolders::isOwnedByThisProcess (file))
    {
        const auto owner = WindowsFolders::ownerOf (file);
        return path + " belongs to " + TextDecoding::escaped (owner.data(), owner.size())
             + ", not to the user writing the log";
    }

    if (WindowsFolders::linkCount (file) != 1)
        return path + " has other names (hard links), and is not written";

    return {};
}
}  // namespace

// The log's folder is opened part by part, never through a junction or a link, and the
// file in it through that handle, as itself: a user who may write somewhere on the way
// cannot aim an administrator's lines at another file.
juce::Result LogFile::append (const juce::String& path, const juce::String& lines)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::String why;
    const auto folder = FolderHandle::open (file.getParentDirectory(), false, &why);

    if (! folder.isOpen())
        return juce::Result::fail (why);

    auto made = false;
    const OwnedHandle log (
        WindowsFolders::openFileToAppend (folder.native(), file.getFileName().toWideCharPointer(), made));

    if (! log.isOpen())
        return juce::Result::fail (errno == ELOOP || errno == EISDIR ? path + " is not a plain file on a disk"
                                                                      : FailureReason::ofError (errno, path));

    // A file just made is the program's own; one found there has to be as it would have made it.
    const auto problem = made ? juce::String() : refusal (log.get(), path);

    if (problem.isNotEmpty())
        return juce::Result::fail (problem);

    const auto text = lines.toStdString();

    if (! WindowsFolders::write (log.get(), text.data(), text.size()))
        return juce::Result::fail (FailureReason::ofError (EIO, path));

    return juce::Result::ok();
}

// The window's log lies in the settings folder under ProgramData, which only administrators
// may write, or in the running user's own local application data: no other user can race a
// path there, so the folder may be made and the full log moved aside by path.
juce::Result LogFile::appendKeepingRecent (const juce::File& file, const juce::String& lines, juce::int64 limit)
{
    file.getParentDirectory().createDirectory();

    if (file.getSize() > limit)
        file.moveFileTo (file.withFileExtension (file.getFileExtension().substring (1) + ".1"));

    return append (file.getFullPathName(), lines);
}
