#pragma once

#include <array>
#include <cstddef>
#include <utility>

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

// The format at a position in those tables, where the window counts its rows by index.
constexpr Format formatAt (int index)
{
    return allFormats[(size_t) index];
}

// One value for each format: three values that travel together, asked by Format only.
// Where the window counts its rows by index, it hands over its array in format order.
template <typename Value>
class PerFormat
{
public:
    PerFormat() = default;
    PerFormat (Value vst3, Value clap, Value aax) : values { std::move (vst3), std::move (clap), std::move (aax) } {}
    PerFormat (std::array<Value, 3> inFormatOrder) : values (std::move (inFormatOrder)) {}  // NOLINT: the window's rows

    Value& operator[] (Format format) { return values[(size_t) format]; }
    const Value& operator[] (Format format) const { return values[(size_t) format]; }

    auto begin() { return values.begin(); }
    auto end() { return values.end(); }
    auto begin() const { return values.begin(); }
    auto end() const { return values.end(); }

    // The values in format order, for the window, which counts its rows by index.
    std::array<Value, 3> inFormatOrder() const { return values; }

    friend bool operator== (const PerFormat& one, const PerFormat& other) { return one.values == other.values; }
    friend bool operator!= (const PerFormat& one, const PerFormat& other) { return one.values != other.values; }

private:
    std::array<Value, 3> values {};
};
