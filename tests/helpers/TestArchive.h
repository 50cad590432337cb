#pragma once

#include "install/item/ItemVerifier.h"
#include "install/archive/ContentDigest.h"
#include "install/archive/Sha256.h"

#include <juce_core/juce_core.h>

// A small ZIP archive made on the spot: entry names (UTF-8) and their text.
inline juce::MemoryBlock zipOf (std::initializer_list<std::pair<const char*, const char*>> entries)
{
    juce::ZipFile::Builder builder;

    for (const auto& [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content, strlen (content), true), 9,
                          juce::String::fromUTF8 (name), juce::Time (2024, 0, 1, 12, 0));

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// The digest lines the build writes beside an archive, for the same entries: a file of
// more than one block has its blocks' digests first.
inline juce::String digestsOf (std::initializer_list<std::pair<const char*, const char*>> entries)
{
    juce::String lines;

    for (const auto& [name, content] : entries)
    {
        if (juce::String (name).endsWithChar ('/'))
            continue;

        const auto size = strlen (content);

        for (size_t start = 0; size > ContentDigest::blockSize && start < size; start += ContentDigest::blockSize)
            lines << Sha256::of (content + start, std::min (ContentDigest::blockSize, size - start)) << "\n";

        lines << ContentDigest::of (content, size) << "  " << juce::String::fromUTF8 (name) << "\n";
    }

    return lines;
}

inline ItemVerifier::Digests digestsIn (const juce::String& lines)
{
    return { lines.toRawUTF8(), lines.getNumBytesAsUTF8() };
}
