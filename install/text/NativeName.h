#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// One name in a folder, held as the bytes the system gave: a folder's owner may name an
// entry with any bytes, and the program still lists, compares and removes it without
// ever making text of what is not well-formed. Windows names (UTF-16 units, where a
// surrogate may stand alone) are held as WTF-8, which keeps every unit and reads as
// plain UTF-8 wherever the name is well-formed.
class NativeName final
{
public:
    NativeName() = default;

    // The program's own names: item names, staging names, archive entries.
    NativeName (const juce::String& name);  // NOLINT: every string converts safely

    NativeName (const char* nulTerminated);  // NOLINT: bytes are bytes, whatever they hold
    NativeName (const char* bytes, size_t size);

    const char* bytes() const { return name.c_str(); }
    size_t size() const { return name.size(); }
    bool isEmpty() const { return name.empty(); }

    // The name as text, when it is well-formed UTF-8; nothing otherwise.
    std::optional<juce::String> text() const;

    // The name as it may be shown anywhere, escaped where it is not plain text.
    juce::String shown() const;

    bool startsWith (const NativeName& prefix) const;

    bool operator== (const NativeName& other) const { return name == other.name; }
    bool operator!= (const NativeName& other) const { return name != other.name; }

    // Windows only (NativeName_windows.cpp): the name from and as the system's UTF-16 units.
    static NativeName fromWide (const wchar_t* units, size_t count);
    std::wstring wide() const;

private:
    std::string name;
};
