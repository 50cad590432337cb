/*
 * Swaps the generic no-folder reason for the one recorded for that format, when present.
 */
#include "PluginFolders.h"

#include "ArchiveInstaller.h"

juce::String PluginFolders::reasonFor (Format format, const juce::String& reason) const
{
    return reason == ArchiveInstaller::noFolderReason && whyNone[format].isNotEmpty() ? whyNone[format] : reason;
}
