#include "RemovalRule.h"

// Plug-in folders there are the system's, below Program Files, which only administrators
// may change.
RemovalRule::RemovalRule (const FolderHandle&, const juce::String&)
{
}

juce::String RemovalRule::refusal (const FolderHandle&, const FolderHandle&) const
{
    return {};
}

bool RemovalRule::mark (const FolderHandle&, const juce::String&)
{
    return true;
}
