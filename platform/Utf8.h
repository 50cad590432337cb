#pragma once

#include <cstdint>
#include <string>

// One code point as UTF-8, with nothing beyond the standard library, so that the Windows
// platform layer and the framework side write names alike. A surrogate becomes its
// three-byte form (WTF-8), which the strict check refuses, so a lone one survives a round
// trip and still reads as not text.
namespace Utf8
{
inline void append (std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
        out += { (char) (0xc0 | (c >> 6)), (char) (0x80 | (c & 0x3f)) };
    else if (c < 0x10000)
        out += { (char) (0xe0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3f)), (char) (0x80 | (c & 0x3f)) };
    else
        out += { (char) (0xf0 | (c >> 18)), (char) (0x80 | ((c >> 12) & 0x3f)), (char) (0x80 | ((c >> 6) & 0x3f)),
                 (char) (0x80 | (c & 0x3f)) };
}
}  // namespace Utf8
