/*
 * Checks, decodes and escapes bytes from outside the program, with characterAt as the one UTF-8
 * validator. isStrictUtf8 walks it across a buffer, text() adds size and NUL limits before
 * building a string, and escape() keeps good characters while turning the rest into backslash
 * escapes. decodeFile picks an encoding from the first bytes, converts to UTF-8 where needed and
 * still hands the result to text().
 */
#include "TextDecoding.h"

#include "platform/Utf8.h"

namespace
{
// The length of the well-formed character that starts at bytes[i], with its code point;
// 0 when none starts there.
size_t characterAt (const juce::uint8* bytes, size_t i, size_t size, juce::uint32& codePoint)
{
    const auto lead = bytes[i];

    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }

    size_t length = 0;
    // lowest is the smallest code point that needs this length, so anything below it was written
    // overlong; leads 0xc0 and 0xc1 can only start overlong forms, which is why the two-byte row
    // begins at 0xc2.
    juce::uint32 lowest = 0;

    // Laid out as a table: one row per lead-byte range.
    // clang-format off
    if (lead >= 0xc2 && lead <= 0xdf)      { length = 2; lowest = 0x80; }
    else if (lead >= 0xe0 && lead <= 0xef) { length = 3; lowest = 0x800; }
    else if (lead >= 0xf0 && lead <= 0xf4) { length = 4; lowest = 0x10000; }
    else                                   return 0;
    // clang-format on

    if (size - i < length)
        return 0;

    // The lead keeps its low 7 - length bits: for e2 82 ac the mask is 0x0f, giving 2, and each
    // continuation adds six bits, 0x82 and then 0x20ac.
    codePoint = lead & (0xffu >> (length + 1));

    for (size_t k = 1; k < length; ++k)
    {
        const auto next = bytes[i + k];

        if (next < 0x80 || next > 0xbf)
            return 0;

        codePoint = (codePoint << 6) | (next & 0x3fu);
    }

    // Refuses overlong forms (e0 80 80 decodes to 0, below 0x800), surrogates, and anything above
    // the Unicode range, such as f4 90 80 80, which decodes to 0x110000.
    if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;

    return length;
}

bool isControl (juce::uint32 codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f) || codePoint == 0x2028 || codePoint == 0x2029;
}

// UTF-16 units, pairs joined; a lone surrogate becomes U+FFFD.
std::string utf8FromUtf16 (const juce::uint8* bytes, size_t size, bool bigEndian)
{
    const auto unitAt = [&] (size_t i)
    { return (juce::uint32) (bigEndian ? (bytes[i] << 8) | bytes[i + 1] : (bytes[i + 1] << 8) | bytes[i]); };

    std::string out;

    for (size_t i = 0; i + 1 < size; i += 2)
    {
        auto unit = unitAt (i);

        // A high surrogate joins only a low one that follows in full: d83d de00 gives 0x10000 +
        // (0x3d << 10) + 0x200 = 0x1f600.
        if (unit >= 0xd800 && unit <= 0xdbff && i + 3 < size && unitAt (i + 2) >= 0xdc00 && unitAt (i + 2) <= 0xdfff)
        {
            unit = 0x10000 + ((unit - 0xd800) << 10) + (unitAt (i + 2) - 0xdc00);
            i += 2;
        }
        else if (unit >= 0xd800 && unit <= 0xdfff)
        {
            // Replacing lone surrogates keeps appendUtf8 from writing WTF-8, which text() would
            // then refuse.
            unit = 0xfffd;
        }

        // A NUL unit ends the text, as the NUL cut does for UTF-8 files.
        if (unit == 0)
            break;

        TextDecoding::appendUtf8 (out, unit);
    }

    return out;
}
}  // namespace

bool TextDecoding::isStrictUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::uint32 codePoint = 0;

    for (size_t i = 0, length = 0; i < size; i += length)
        if ((length = characterAt (bytes, i, size, codePoint)) == 0)
            return false;

    return true;
}

std::optional<juce::String> TextDecoding::text (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    // The size must fit the int that fromUTF8 takes; bytes holding a NUL are refused along with
    // malformed ones.
    if (size > (size_t) std::numeric_limits<int>::max() || std::find (bytes, bytes + size, 0) != bytes + size
        || ! isStrictUtf8 (bytes, size))
        return std::nullopt;

    return juce::String::fromUTF8 (bytes, (int) size);
}

std::optional<juce::String> TextDecoding::text (const char* nulTerminated)
{
    if (nulTerminated == nullptr)
        return std::nullopt;

    return text (nulTerminated, std::strlen (nulTerminated));
}

namespace
{
// Escapes of what may not be shown as it is. With each backslash escaped too, as two of
// them, every shown text stands for exactly one sequence of bytes.
juce::String escape (const void* data, size_t size, bool backslashes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    std::string shown;
    shown.reserve (size);

    for (size_t i = 0; i < size;)
    {
        juce::uint32 codePoint = 0;
        const auto length = characterAt (bytes, i, size, codePoint);

        // With backslashes false, as withoutControls calls it, an escape such as \x1b already in a
        // message stays as written, so an escaped name is not escaped a second time.
        if (length > 0 && ! isControl (codePoint) && ! (backslashes && codePoint == '\\'))
        {
            shown.append (reinterpret_cast<const char*> (bytes + i), length);
            i += length;
            continue;
        }

        // A control character is escaped whole, a stray byte alone.
        for (const auto end = i + juce::jmax ((size_t) 1, length); i < end; ++i)
        {
            // Example: U+0085 is c2 85, well-formed but a C1 control, and is shown as \xc2\x85; a
            // lone 0xff is shown as \xff.
            const auto byte = bytes[i];
            shown += byte == '\n' ? std::string ("\\n")
                   : byte == '\r' ? std::string ("\\r")
                   : byte == '\t' ? std::string ("\\t")
                   : byte == '\\' ? std::string ("\\\\")
                                  : "\\x" + juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toStdString();
        }
    }

    return TextDecoding::text (shown.data(), shown.size()).value_or (juce::String());
}
}  // namespace

juce::String TextDecoding::escaped (const void* data, size_t size)
{
    return escape (data, size, true);
}

juce::String TextDecoding::escaped (const juce::String& text)
{
    return escaped (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String TextDecoding::withoutControls (const juce::String& text)
{
    return escape (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
}

void TextDecoding::appendUtf8 (std::string& out, juce::uint32 c)
{
    Utf8::append (out, c);
}

juce::String TextDecoding::decodeFile (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    auto size = block.getSize();

    // ff fe marks little-endian and fe ff big-endian UTF-16; the mark itself is skipped, and the
    // byte order follows from the first byte.
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        const auto utf8 = utf8FromUtf16 (bytes + 2, size - 2, bytes[0] == 0xfe);
        return text (utf8.data(), utf8.size()).value_or (juce::String());
    }

    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }

    // Text stops at the first NUL, as the framework's strings do.
    size = (size_t) (std::find (bytes, bytes + size, 0) - bytes);

    if (const auto decoded = text (bytes, size))
        return *decoded;

    // Latin-1: every byte is the code point of the same number.
    std::string utf8;
    // Each byte becomes one or two UTF-8 bytes: 0x41 stays 0x41 and 0xe9 becomes c3 a9, so twice
    // the size is always enough.
    utf8.reserve (size * 2);

    for (size_t i = 0; i < size; ++i)
        TextDecoding::appendUtf8 (utf8, bytes[i]);

    // Every byte gives a code point below 0x100, and no NUL remains after the cut, so text()
    // accepts this unless the doubled size passes its limit.
    return text (utf8.data(), utf8.size()).value_or (juce::String());
}
