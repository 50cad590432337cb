#pragma once

#include "Format.h"

#include <juce_core/juce_core.h>

// The plug-in folder of each format in force, and what is known beyond "no folder": why a
// format has none (a path that is not absolute, a scope that does not offer it), and what
// was wrong with the settings file that should have named them.
struct FoldersInForce : PerFormat<juce::File>
{
    PerFormat<juce::String> whyNone;
    juce::StringArray warnings;

    // What a pass says of a format the settings file gives no folder.
    static constexpr const char* noFolderReason = "the settings file names no folder for this format";

    // A failure's reason as these folders explain it: "no folder" becomes why there is none.
    juce::String reasonFor (Format, const juce::String& reason) const;
};
