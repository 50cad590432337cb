#pragma once

#include "FolderHandle.h"

#include <juce_core/juce_core.h>

// What may be removed in a plug-in folder: only what the program can show is its own, or
// what the one who put it there could have removed themselves.
//
// In a folder that only this process's user controls, whatever carries the item's name is
// the program's to replace or remove. In a folder that a user controls (theirs, or one
// that others may write in), that user may have renamed anything onto the item's name:
// a neighbour's folder, another program's root-installed bundle. There a folder is emptied
// only when it belongs to the folder's own user (who could empty it themselves) or when it
// is root's and carries the mark the program writes on every folder it makes for the item.
// The mark is a trusted extended attribute, which only root can write or read.
//
// "The folder's own user's" proves nothing in a folder that others than its owner may
// write (group write, an access list's write, "other" write, with or without the sticky
// bit): any of them may have renamed that user's folder there, or moved one they may write
// in from elsewhere. There a folder of a user's is emptied only when it carries the mark
// too, as a user extended attribute: only its owner (or root) can write that on a folder
// that others may not write. That holds for the user's own runs as well as for root's.
//
// Files and links need no mark: a name is only ever removed from a folder that passed the
// rule, and so from one the folder's user could remove it from themselves or that only the
// program wrote in.
class RemovalRule final
{
public:
    // Everything may be removed.
    RemovalRule() = default;

    // The rule for the items named itemName in pluginFolder.
    RemovalRule (const FolderHandle& pluginFolder, const juce::String& itemName);

    // Empty when folder, found in holder, may be emptied and removed; otherwise why not, in
    // words that follow its path ("belongs to <owner>", "was not made by this program ...").
    // The first refusal is kept for refused().
    juce::String refusal (const FolderHandle& folder, const FolderHandle& holder) const;

    // Whether what is made for the item here has to carry the mark to be removed again.
    bool needsMark() const { return marksNeeded; }

    // What the first refusal said; empty when there was none.
    juce::String refused() const { return firstRefusal; }

    // Marks a folder made for itemName as the program's own. Where the system cannot keep
    // the mark (a file system without extended attributes) the folder stays unmarked: it is
    // then removed only from a folder that its user alone controls. False then.
    static bool mark (const FolderHandle& folder, const juce::String& itemName);

    // The extended attributes that hold the mark; their value is the item's name. Root writes
    // the trusted one; every process writes the user one.
    static constexpr const char* markName = "trusted.TovinDrift.PluginManager.item";
    static constexpr const char* userMarkName = "user.TovinDrift.PluginManager.item";

private:
    bool carriesMark (const FolderHandle& folder, const char* name) const;

    bool checks = false, marksNeeded = false;
    juce::uint32 folderOwner = 0;
    juce::String item;
    mutable juce::String firstRefusal;
};
