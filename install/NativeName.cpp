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

NativeName NativeName::fromWide (const wchar_t* units, size_t count)
{
    std::string bytes;

    for (size_t i = 0; i < count; ++i)
    {
        auto c = (juce::uint32) units[i];

        if (c >= 0xd800 && c <= 0xdbff && i + 1 < count && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff)
            c = 0x10000 + ((c - 0xd800) << 10) + ((juce::uint32) units[++i] - 0xdc00);

        // A lone surrogate is kept as its three-byte form, which is never well-formed UTF-8.
        TextDecoding::appendUtf8 (bytes, c);
    }

    return NativeName (bytes.data(), bytes.size());
}

std::wstring NativeName::wide() const
{
    std::wstring units;
    const auto* bytes = reinterpret_cast<const unsigned char*> (name.data());

    // Only fromWide and well-formed strings fill a name, so every sequence is complete.
    for (size_t i = 0; i < name.size();)
    {
        const auto lead = bytes[i];
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        juce::uint32 c = length == 1 ? lead : lead & (0xffu >> (length + 1));

        for (size_t k = 1; k < length && i + k < name.size(); ++k)
            c = (c << 6) | (bytes[i + k] & 0x3fu);

        i += length;

        if (c >= 0x10000)
        {
            units += (wchar_t) (0xd800 + ((c - 0x10000) >> 10));
            units += (wchar_t) (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        else
        {
            units += (wchar_t) c;
        }
    }

    return units;
}

#endif
