#include "PluginFormats.h"

const std::array<const char*, 3> PluginFormats::formatFolderNames { "vst3", "clap", "aax" };

juce::File PluginFormats::platformBase()
{
    return juce::File ("/usr/lib");
}

PerFormat<juce::File> PluginFormats::userFolders (const juce::File& userBase)
{
    // Steinberg's and CLAP's own lists of where hosts look for a user's plug-ins.
    return { userBase.getChildFile (".vst3"), userBase.getChildFile (".clap"), {} };
}
