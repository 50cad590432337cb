#pragma once

#include "Format.h"
#include <juce_core/juce_core.h>

#include <array>

// The names of the formats and their items' file extensions, in format order, as the
// window lists them (see FormatFacts::nameOf and extensionOf).
extern const juce::StringArray formatNames;
extern const juce::StringArray formatExtensions;

// What each format is on this platform: its name, its item's file extension, and where
// its plug-ins live when the shared settings file names no other folder (the one table
// used for the first write of that file and for the defaults).
class FormatFacts final
{
public:
    // "VST3", "CLAP", "AAX".
    static juce::String nameOf (Format);
    // The item's file extension: ".vst3", ".clap", ".aaxplugin".
    static juce::String extensionOf (Format);

    // The folder the default plug-in folders lie below.
    static juce::File platformBase();

    // The default plug-in folder of each format below a base folder, by format index.
    static PerFormat<juce::File> defaultFolders (const juce::File& base);

    // The per-user plug-in folders hosts look in, below the user's home (on Windows, the
    // user's common programs folder, %LOCALAPPDATA%\Programs\Common): AAX has none, and
    // its entry is empty.
    static PerFormat<juce::File> userFolders (const juce::File& userBase);

private:
    FormatFacts() = delete;

    // Each format's folder below platformBase(): hosts look where their platform's
    // convention says; Linux paths are case-sensitive.
    static const std::array<const char*, 3> formatFolderNames;
};
