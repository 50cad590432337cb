#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// Text from outside the program (directory entries, link targets, arguments, the
// environment, the shared settings file, names inside archives) turned into strings the
// framework can work with safely. The framework sizes a string by decoding its bytes and
// then copies them raw, and its own check lets some malformed UTF-8 through: a string
// made from unchecked bytes can overrun its block, and its string and path functions
// then disagree about where characters start. Every string made from outside bytes is
// made by text() here.
class TextDecoding final
{
public:
    // Well-formed UTF-8 in the strict sense: right continuation bytes, no overlong
    // forms, no surrogates, nothing above U+10FFFF.
    static bool isStrictUtf8 (const void* bytes, size_t size);

    // The bytes as a string when they are well-formed UTF-8 (and hold no NUL); nothing
    // otherwise.
    static std::optional<juce::String> text (const void* bytes, size_t size);
    static std::optional<juce::String> text (const char* nulTerminated);

    // The bytes as a person may safely be shown them on a terminal, in a log or in JSON,
    // one to one: well-formed characters as they are, but control characters (C0, DEL,
    // C1, the line and paragraph separators) and every byte that is not part of a
    // well-formed character as escapes (\n, \r, \t, \x1b, \xf0), and a backslash as
    // \\, so that no name can add or change a line and no two names look alike.
    static juce::String escaped (const void* bytes, size_t size);
    static juce::String escaped (const juce::String& text);

    // Text that may already hold names shown by escaped(), such as a message, made safe
    // the same way but with its backslashes as they are: each name stays shown once.
    static juce::String withoutControls (const juce::String& text);

    // A text file's content: UTF-16 with a byte order mark, UTF-8 (with or without a
    // mark), and anything else byte by byte as Latin-1, as editors of old wrote it.
    static juce::String decodeFile (const juce::MemoryBlock&);

    // One code point as UTF-8; a surrogate as its three-byte form (WTF-8), which the
    // strict check refuses.
    static void appendUtf8 (std::string& out, juce::uint32 codePoint);

private:
    TextDecoding() = delete;
};
