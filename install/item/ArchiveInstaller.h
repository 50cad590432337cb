#pragma once

#include "ItemEntries.h"
#include "install/archive/ArchiveMemory.h"
#include "install/fs/FolderHandle.h"
#include "install/model/Leftover.h"
#include "install/model/FoldersInForce.h"

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

class RemovalRule;

// Puts one plug-in item (a bundle folder or a single file) into a plug-in folder
// from a ZIP archive, or takes it away, without ever leaving a broken item behind
// and without touching anything in that folder but the item itself.
//
// An install unpacks the whole archive into a staging folder beside the item and
// checks every byte before the new item and the earlier one trade places in one
// step; a failure anywhere leaves the earlier item exactly as it was, and a power
// cut leaves either the whole earlier item or the whole new one.
//
// The program runs as root, and a plug-in folder may belong to a user. Everything
// below the plug-in folder is done through folder handles (see FolderHandle): the
// folder is opened without following a link on its path, the staging folder has a
// name nobody can guess and is never one that existed before, and nothing is ever
// copied, followed or re-resolved by path.
class ArchiveInstaller final
{
public:
    // An empty folder means the format has no folder: nothing is ever touched then.
    ArchiveInstaller (const juce::File& pluginFolder, const juce::String& itemName);

    // The archive is read in place (see ItemEntries): it is not copied. A failure says why
    // in plain words, with the path concerned.
    juce::Result install (const void* archive, size_t size, ArchiveMemory memory = ArchiveMemory::ordinary) const;
    juce::Result uninstall() const;

    // Finishes what an interrupted install left behind: restores the earlier item
    // when it was moved aside but the new one never arrived, and removes the rest,
    // within cleanupTime. Says what it had to leave, and why.
    std::vector<Leftover> removeLeftovers() const;

    juce::RelativeTime cleanupTime { juce::RelativeTime::seconds (5.0) };

    // Whether install and uninstall first finish what interrupted passes left; a pass that
    // has just done so for every format (see InstallPass) turns it off.
    bool removesLeftovers = true;

    // How long removing one item may take: a tree that someone keeps adding to stops the
    // removal with its reason (ETIMEDOUT) instead of holding the pass for ever.
    juce::RelativeTime removalTime { juce::RelativeTime::seconds (60.0) };

    juce::File target() const;

    // Why install and uninstall would leave what now carries the item's name as it is (it
    // is not this program's to replace or remove), in the words their failure uses; empty
    // when they may go ahead. Reads only.
    juce::String whyLeftAsItIs() const;

    // Staging folders of this item in the plug-in folder: the name pattern below, a
    // real folder (not a link), made by this program's user and private to it (0700,
    // which no installed item is), and in a folder a user controls marked as the
    // program's own (see RemovalRule). Anything else that carries such a name is left alone.
    juce::Array<juce::File> leftovers() const;

    // A staging folder is named stagingPrefix() and 16 random hex digits. Inside it, the
    // new item has the item's name; where the file system cannot swap two items in
    // one step, the earlier item waits there under earlierItemName until the new one
    // is in place.
    juce::String stagingPrefix() const;
    static constexpr const char* earlierItemName = ".earlier";

    static constexpr const char* noFolderReason = FoldersInForce::noFolderReason;

    // Why nothing is installed in a folder that others control on a file system that keeps no
    // marks (extended attributes); follows the folder's path.
    static constexpr const char* unmarkableReason =
        "is on a file system without extended attributes, where this program cannot mark what it installs in a "
        "folder that others control; it could never replace or remove the item there, so it installs nothing";

private:
    bool hasFolder() const;
    bool isOwnStaging (const FolderHandle& pluginFolder, const FolderHandle& staging) const;
    juce::String refusalOf (const FolderHandle& holder, const NativeName& name, const RemovalRule&) const;
    juce::Result notOwn (const juce::String& why) const;
    juce::Result giveBackForeignItem (const FolderHandle& pluginFolder, const FolderHandle& staging,
                                      const RemovalRule&) const;
    double removalDeadline() const;
    std::vector<Leftover> removeLeftovers (const FolderHandle& pluginFolder) const;
    juce::Result extract (const void* archive, size_t size, ArchiveMemory, const FolderHandle& staging) const;
    juce::Result extractEntry (const ItemEntries::Entry&, ArchiveMemory, const FolderHandle& staging,
                               juce::HeapBlock<char>& block, std::set<juce::String>& marked) const;
    juce::Result swapIntoPlace (const FolderHandle& pluginFolder, const FolderHandle& staging) const;
    juce::Result failure (int error) const;
    FolderHandle::MoveResult swapInTwoSteps (const FolderHandle& pluginFolder, const FolderHandle& staging) const;

    const juce::File folder;
    const juce::String itemName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArchiveInstaller)
};
