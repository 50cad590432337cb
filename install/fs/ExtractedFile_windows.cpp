#include "ExtractedFile.h"

#include "platform/windows/WindowsFolders.h"

ExtractedFile::~ExtractedFile()
{
    WindowsFolders::close (handle);
}

bool ExtractedFile::write (const void* data, size_t size)
{
    return WindowsFolders::write (handle, data, size);
}

bool ExtractedFile::finish (juce::Time entryTime)
{
    return WindowsFolders::finish (handle, entryTime.toMilliseconds());
}
