/*
 * Opens an item's file on POSIX through the descriptor of its held folder and keeps the descriptor
 * with the file's fstat result, so the size and protection reported later are those of what was
 * opened. Reads go through pread, which takes its own offset and moves no shared file position, so
 * several threads can read the same file at once without a lock.
 */
#include "ItemVerifierFile.h"

#include "install/fs/FolderHandle.h"
#include "install/fs/OwnedHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct ItemVerifierFile::Opened
{
    OwnedHandle fd;
    // Zero-initialised; it is filled by the fstat in open, and a file whose fstat fails is never
    // handed out.
    struct stat info
    {};
};

ItemVerifierFile::ItemVerifierFile (std::unique_ptr<Opened> file) : opened (std::move (file))
{
}

ItemVerifierFile::~ItemVerifierFile() = default;

std::unique_ptr<ItemVerifierFile> ItemVerifierFile::open (const FolderHandle& folder, const juce::String& name)
{
    auto file = std::make_unique<Opened>();
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, and O_NONBLOCK keeps an
    // open of a FIFO or device from waiting for a writer.
    file->fd =
        OwnedHandle (::openat (folder.native(), name.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));

    // fstat runs only on a descriptor that opened, and S_ISREG then turns away directories,
    // devices, FIFOs and sockets, so a non-null result is always a regular file.
    if (! file->fd.isOpen() || ::fstat (file->fd.get(), &file->info) != 0 || ! S_ISREG (file->info.st_mode))
        return nullptr;

    // The constructor is private, so std::make_unique cannot reach it here.
    return std::unique_ptr<ItemVerifierFile> (new ItemVerifierFile (std::move (file)));
}

juce::int64 ItemVerifierFile::size() const
{
    return (juce::int64) opened->info.st_size;
}

juce::String ItemVerifierFile::protectionProblem() const
{
    return FolderHandle::protectionProblem (opened->info);
}

bool ItemVerifierFile::read (juce::int64 offset, void* destination, size_t length) const
{
    for (size_t filled = 0; filled < length;)
    {
        // The offset is advanced by what has been filled, so a short read resumes where it
        // stopped.
        const auto got = ::pread (opened->fd.get(), static_cast<char*> (destination) + filled, length - filled,
                                  (off_t) offset + (off_t) filled);

        // An error gives -1 and the end of the file gives 0; either way the destination is not
        // fully filled and the read fails.
        if (got <= 0)
            return false;

        filled += (size_t) got;
    }

    return true;
}
