/*
 * Holds a file name as raw bytes, UTF-8 from JUCE text or bytes as the system gave them, so names
 * that are not valid text still round-trip. text() decodes them when it can, shown() gives an
 * escaped form for messages, and on Windows wide names convert through WTF-8 both ways.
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

bool NativeName::startsWith (const NativeName& prefix) const
{
    return name.compare (0, prefix.name.size(), prefix.name) == 0;
}

#if JUCE_WINDOWS
# include "platform/windows/WindowsFolders.h"

NativeName NativeName::fromWide (const wchar_t* units, size_t count)
{
    const auto bytes = WindowsFolders::wtf8 (units, count);
    return NativeName (bytes.data(), bytes.size());
}

std::wstring NativeName::wide() const
{
    return WindowsFolders::units (name);
}

#endif
