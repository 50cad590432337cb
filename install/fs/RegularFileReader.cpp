/*
 * Reads a whole regular file into memory through open(), refusing one longer than maxBytes before
 * any byte is read.
 */
#include "RegularFileReader.h"

std::optional<juce::MemoryBlock> RegularFileReader::readAll (const juce::File& folder, const juce::String& name,
                                                             size_t maxBytes)
{
    const auto stream = open (folder, name);

    if (stream == nullptr || stream->getTotalLength() > (juce::int64) maxBytes)
        return std::nullopt;

    juce::MemoryBlock content;
    const auto size = (size_t) stream->getTotalLength();

    // An empty file skips the read and yields an empty block; a short read yields nothing.
    if (size > 0 && stream->readIntoMemoryBlock (content, (ssize_t) size) != size)
        return std::nullopt;

    return content;
}
