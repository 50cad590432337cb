/*
 * Lists format names and extensions in format order, and builds each format's default folder below
 * a base.
 */
#include "PluginFormats.h"

const juce::StringArray formatNames { "VST3", "CLAP", "AAX" };
const juce::StringArray formatExtensions { ".vst3", ".clap", ".aaxplugin" };

PerFormat<juce::File> PluginFormats::defaultFolders (const juce::File& base)
{
    return { base.getChildFile (formatFolderNames[0]), base.getChildFile (formatFolderNames[1]),
             base.getChildFile (formatFolderNames[2]) };
}
