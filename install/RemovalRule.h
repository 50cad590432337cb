#pragma once

#include "FolderHandle.h"

#include <juce_core/juce_core.h>

// What root may remove in a plug-in folder: only what it can show is its own.
//
// In a folder that only this process's user controls, whatever carries the item's name is
// the program's to replace or remove. In a folder that a user controls (theirs, or one
// that others may write in), that user may have renamed anything onto the item's name:
// a neighbour's folder, another program's root-installed bundle. There a folder is emptied
// only when it belongs to the folder's own user (who could empty it themselves) or when it
// is root's and carries the mark the program writes on every folder it makes for the item.
// The mark is a trusted extended attribute, which only root can write or read. Files and
// links need no mark: a name is only ever removed from a folder that passed the rule, and
// so from one the folder's user could remove it from themselves or that only the program
// wrote in.
//
// Without root's rights nothing here applies: the system lets the process remove only what
// its user could remove anyway.
class RemovalRule final
{
public:
    // Everything may be removed.
    RemovalRule() = default;

    // The rule for the items named itemName in pluginFolder.
    RemovalRule (const FolderHandle& pluginFolder, const juce::String& itemName);

    // Empty when folder may be emptied and removed; otherwise why not, in words that follow
    // its path ("belongs to <owner>", "was not made by this program ..."). The first
    // refusal is kept for refused().
    juce::String refusal (const FolderHandle& folder) const;

    // What the first refusal said; empty when there was none.
    juce::String refused() const { return firstRefusal; }

    // Marks a folder made for itemName as the program's own. Where the system cannot keep
    // the mark (no rights, a file system without extended attributes) the folder stays
    // unmarked: it is then removed only from a folder that root alone controls.
    static void mark (const FolderHandle& folder, const juce::String& itemName);

    // The extended attribute that holds the mark; its value is the item's name.
    static constexpr const char* markName = "trusted.TovinDrift.PluginManager.item";

private:
    bool checks = false;
    juce::uint32 folderOwner = 0;
    juce::String item;
    mutable juce::String firstRefusal;
};
