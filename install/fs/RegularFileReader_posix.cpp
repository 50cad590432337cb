/*
 * Opens a file below a held folder by walking one name at a time with openat, refusing a link at
 * every step, then serves the regular file it reaches through a stream that reads by offset with
 * pread. The length comes from fstat once, at opening, so it stays fixed; reads past the real end
 * return zero bytes.
 */
#include "RegularFileReader.h"

#include "FolderHandle.h"
#include "OwnedHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads at any position through a descriptor that is never re-resolved.
class DescriptorInputStream final : public juce::InputStream
{
public:
    DescriptorInputStream (OwnedHandle fd, juce::int64 size) : descriptor (std::move (fd)), length (size) {}

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // A position outside 0..length is clamped rather than refused, so this always reports
        // success.
        position = juce::jlimit ((juce::int64) 0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        // pread leaves the descriptor's own offset alone, so position is the only cursor; a
        // negative maxBytes reads nothing.
        const auto got = ::pread (descriptor.get(), destination, (size_t) juce::jmax (0, maxBytes), (off_t) position);

        if (got <= 0)
            return 0;

        position += got;
        return (int) got;
    }

private:
    OwnedHandle descriptor;
    juce::int64 length, position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DescriptorInputStream)
};

// O_NONBLOCK keeps opening a FIFO from waiting for a writer; O_NOFOLLOW makes a link at the opened
// name fail.
constexpr int noFollow = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

// Walks down from folder one name at a time, refusing a link at every step, and
// returns the last step opened for reading when it is a regular file.
OwnedHandle openRegular (const FolderHandle& folder, const juce::String& relativePath, struct stat& info)
{
    // Reopens the held folder itself, so the walk can replace current without touching the
    // caller's handle.
    OwnedHandle current (::openat (folder.native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));

    if (! current.isOpen())
        return {};

    auto names = juce::StringArray::fromTokens (relativePath, "/", {});
    // Empty parts from leading, trailing or doubled slashes are dropped, so "a//b/" walks a, then
    // b.
    names.removeEmptyStrings();

    for (int index = 0; index < names.size(); ++index)
    {
        const auto last = index == names.size() - 1;
        // Every part but the last must be a folder; the last may be anything until fstat checks it
        // below.
        const auto flags = noFollow | O_RDONLY | (last ? 0 : O_DIRECTORY);
        OwnedHandle next (::openat (current.get(), names[index].toRawUTF8(), flags));

        if (! next.isOpen())
            return {};

        current = std::move (next);
    }

    // An empty path would leave the folder itself open, so it yields nothing.
    if (names.isEmpty() || ::fstat (current.get(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    return current;
}
}  // namespace

std::unique_ptr<juce::InputStream> RegularFileReader::open (const juce::File& folder, const juce::String& relativePath)
{
    const auto held = FolderHandle::open (folder, false);
    return held.isOpen() ? open (held, relativePath) : nullptr;
}

std::unique_ptr<juce::InputStream> RegularFileReader::open (const FolderHandle& folder,
                                                            const juce::String& relativePath)
{
    struct stat info
    {};
    auto descriptor = openRegular (folder, relativePath, info);

    if (! descriptor.isOpen())
        return nullptr;

    return std::make_unique<DescriptorInputStream> (std::move (descriptor), (juce::int64) info.st_size);
}

bool RegularFileReader::anythingAt (const juce::File& item)
{
    struct stat info
    {};
    return item != juce::File() && ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0;
}
