/*
 * Turns the generic no-folder reason into the format's own explanation.
 */
#include "PluginFolders.h"

juce::String PluginFolders::reasonFor (Format format, const juce::String& reason) const
{
    return reason == noFolderReason && whyNone[format].isNotEmpty() ? whyNone[format] : reason;
}
