#include "ExtractedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool ExtractedFile::write (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (handle.get(), bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        size -= (size_t) written;
    }

#if JUCE_LINUX
    // The disk starts on what has arrived while the rest is inflated, so that the flush
    // at the end finds little left to wait for.
    sync_file_range (handle.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif

    return true;
}

bool ExtractedFile::finish (juce::Time entryTime)
{
    const auto ms = entryTime.toMilliseconds();
    const auto seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    const timespec time { (time_t) seconds, (long) (ms - seconds * 1000) * 1000000L };
    const timespec times[] { time, time };

    return futimens (handle.get(), times) == 0 && fsync (handle.get()) == 0;
}
