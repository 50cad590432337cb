#include "PluginFormats.h"

const std::array<const char*, 3> PluginFormats::formatFolderNames { "VST3", "CLAP", "Avid/Audio/Plug-Ins" };

juce::File PluginFormats::platformBase()
{
    return juce::File ("C:/Program Files/Common Files");
}

PerFormat<juce::File> PluginFormats::userFolders (const juce::File& userBase)
{
    // Steinberg's and CLAP's own lists of where hosts look for a user's plug-ins.
    return { userBase.getChildFile ("VST3"), userBase.getChildFile ("CLAP"), {} };
}
