#include "ProgramImageInputStream.h"

// Nothing is handed back on Windows: the system trims the image's pages from the working set
// itself when memory runs short.
void ProgramImageInputStream::release (const void* start, size_t size)
{
    juce::ignoreUnused (start, size);
}
