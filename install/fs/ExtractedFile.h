#pragma once

#include "OwnedHandle.h"

#include <juce_core/juce_core.h>

// One file being written by an install, through the handle it was created with
// (see FolderHandle::createFile). Its content, times and size are made safe on disk
// before the install goes on.
class ExtractedFile final
{
public:
    using Native = NativeHandle;
    static Native invalid() { return invalidNativeHandle(); }

    explicit ExtractedFile (Native);

    bool write (const void* data, size_t size);

    // Gives the file its archive entry's time as modification and access time, and
    // flushes content and times to disk.
    bool finish (juce::Time entryTime);

private:
    OwnedHandle handle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtractedFile)
};
