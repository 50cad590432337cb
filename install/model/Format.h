#pragma once

#include <array>
#include <cstddef>

// The plug-in formats the product comes in, in the order every per-format table follows
// (formatNames, formatExtensions, the folders, the selections and the archives).
enum class Format
{
    VST3,
    CLAP,
    AAX
};

constexpr std::array<Format, 3> allFormats { Format::VST3, Format::CLAP, Format::AAX };

// A format's position in those tables, where the framework or a stored table counts by index.
constexpr int indexOf (Format format)
{
    return (int) format;
}

// One value for each format: three values that travel together, read by Format or, at a
// boundary that counts, by index.
template <typename Value>
struct PerFormat : std::array<Value, 3>
{
    using std::array<Value, 3>::operator[];

    Value& operator[] (Format format) { return (*this)[(size_t) format]; }
    const Value& operator[] (Format format) const { return (*this)[(size_t) format]; }
};
