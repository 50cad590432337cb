#include "LogFile.h"

juce::Result LogFile::append (const juce::String& path, const juce::String& lines)
{
    juce::FileOutputStream stream (juce::File::getCurrentWorkingDirectory().getChildFile (path));

    if (! stream.openedOk() || ! stream.writeText (lines, false, false, nullptr))
        return juce::Result::fail (stream.getStatus().getErrorMessage());

    stream.flush();
    return stream.getStatus();
}

// The window's log lies in the settings folder under ProgramData, which only administrators
// may write, or in the running user's own local application data: no other user can race a
// path there, so the path may be used.
juce::Result LogFile::appendKeepingRecent (const juce::File& file, const juce::String& lines, juce::int64 limit)
{
    file.getParentDirectory().createDirectory();

    if (file.getSize() > limit)
        file.moveFileTo (file.withFileExtension (file.getFileExtension().substring (1) + ".1"));

    return append (file.getFullPathName(), lines);
}
