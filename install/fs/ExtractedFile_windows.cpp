/*
 * On Windows, writing, setting the time and flushing all go to WindowsFolders with the raw handle,
 * and the time is passed as milliseconds.
 */
#include "ExtractedFile.h"

#include "platform/windows/WindowsFolders.h"

bool ExtractedFile::write (const void* data, size_t size)
{
    return WindowsFolders::write (handle.get(), data, size);
}

bool ExtractedFile::finish (juce::Time entryTime)
{
    return WindowsFolders::finish (handle.get(), entryTime.toMilliseconds());
}
