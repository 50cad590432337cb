#include "FormatFacts.h"

const std::array<const char*, 3> FormatFacts::formatFolderNames { "vst3", "clap", "aax" };

juce::File FormatFacts::platformBase()
{
    return juce::File ("/usr/lib");
}

PerFormat<juce::File> FormatFacts::userFolders (const juce::File& userBase)
{
    // Steinberg's and CLAP's own lists of where hosts look for a user's plug-ins.
    return { userBase.getChildFile (".vst3"), userBase.getChildFile (".clap"), {} };
}
