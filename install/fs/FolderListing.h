#pragma once

#include "FolderHandle.h"

#include <dirent.h>

#include <memory>

// A held folder's names, read a batch at a time through a descriptor of its own, opened
// from the held one: nothing is resolved by path, and the held folder is not disturbed.
// Names are the bytes the system holds, whatever they are: never made text here.
class FolderListing final
{
public:
    explicit FolderListing (const FolderHandle& folder);

    bool isOpen() const { return stream != nullptr; }

    // The next name but "." and "..", as a NUL-terminated run of bytes that stays valid
    // until the next call; null at the end, or when the folder could not be read.
    const char* next();

private:
    struct Closer
    {
        void operator() (DIR* dir) const { ::closedir (dir); }
    };

    std::unique_ptr<DIR, Closer> stream;

    JUCE_DECLARE_NON_COPYABLE (FolderListing)
};
