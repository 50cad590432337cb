#include "FormatFacts.h"

const std::array<const char*, 3> FormatFacts::formatFolderNames { "VST3", "CLAP", "Avid/Audio/Plug-Ins" };

juce::File FormatFacts::platformBase()
{
    return juce::File ("C:/Program Files/Common Files");
}

PerFormat<juce::File> FormatFacts::userFolders (const juce::File& userBase)
{
    // Steinberg's and CLAP's own lists of where hosts look for a user's plug-ins.
    return { userBase.getChildFile ("VST3"), userBase.getChildFile ("CLAP"), {} };
}
