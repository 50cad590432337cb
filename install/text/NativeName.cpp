/*
 * Holds a name as raw bytes and makes text of it only through the strict decoding: as optional
 * text, or escaped for showing.
 */
#include "NativeName.h"

#include "TextDecoding.h"

NativeName::NativeName (const juce::String& text)
    : name (text.toRawUTF8(), text.getNumBytesAsUTF8())
{
}

NativeName::NativeName (const char* nulTerminated) : name (nulTerminated)
{
}

NativeName::NativeName (const char* data, size_t count) : name (data, count)
{
}

std::optional<juce::String> NativeName::text() const
{
    return TextDecoding::text (name.data(), name.size());
}

juce::String NativeName::shown() const
{
    return TextDecoding::escaped (name.data(), name.size());
}

// A plain byte-prefix test: an empty prefix always matches.
bool NativeName::startsWith (const NativeName& prefix) const
{
    return name.compare (0, prefix.name.size(), prefix.name) == 0;
}
