/*
 * Lists a held folder through a new descriptor handed to a directory stream, returning names one
 * at a time without the dot entries.
 */
#include "FolderListing.h"

#include "OwnedHandle.h"

#include <cstring>
#include <fcntl.h>

FolderListing::FolderListing (const FolderHandle& folder)
{
    // A separate descriptor on "." leaves the held folder's own read position alone.
    OwnedHandle own (::openat (folder.native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (! own.isOpen())
        return;

    stream.reset (::fdopendir (own.get()));

    // From here on the stream closes the descriptor.
    if (stream != nullptr)
        own.release();
}

const char* FolderListing::next()
{
    if (stream == nullptr)
        return nullptr;

    while (const auto* entry = ::readdir (stream.get()))
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
            return entry->d_name;

    return nullptr;
}
