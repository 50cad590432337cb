/*
 * Holds each format's name and extension in format order, built into the string arrays the window
 * lists, and builds the default folders from each platform's formatFolderNames. Lookups by Format
 * index these same PerFormat tables.
 */
#include "FormatFacts.h"

namespace
{
const PerFormat<const char*> names { "VST3", "CLAP", "AAX" };
const PerFormat<const char*> extensions { ".vst3", ".clap", ".aaxplugin" };

// PerFormat::begin points at its three values in format order, so these become the array's entries
// in that order.
juce::StringArray inFormatOrder (const PerFormat<const char*>& values)
{
    return juce::StringArray (values.begin(), (int) allFormats.size());
}
}  // namespace

// names and extensions are defined above in this file, so they are initialised before these arrays
// are built from them.
const juce::StringArray formatNames = inFormatOrder (names);
const juce::StringArray formatExtensions = inFormatOrder (extensions);

juce::String FormatFacts::nameOf (Format format)
{
    return names[format];
}

juce::String FormatFacts::extensionOf (Format format)
{
    return extensions[format];
}

PerFormat<juce::File> FormatFacts::defaultFolders (const juce::File& base)
{
    return { base.getChildFile (formatFolderNames[0]), base.getChildFile (formatFolderNames[1]),
             base.getChildFile (formatFolderNames[2]) };
}
