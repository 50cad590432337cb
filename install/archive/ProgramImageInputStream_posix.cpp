/*
 * Hands back the whole pages of a stretch of the program image with madvise.
 */
#include "ProgramImageInputStream.h"

#include <sys/mman.h>
#include <unistd.h>

void ProgramImageInputStream::release (const void* start, size_t size)
{
    const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    // Start rounds up and end rounds down, so partly covered edge pages stay.
    const auto first = ((std::uintptr_t) start + pageSize - 1) & ~(pageSize - 1);
    const auto end = ((std::uintptr_t) start + size) & ~(pageSize - 1);

    if (end > first)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_DONTNEED);
}
