#pragma once

#include "install/archive/ArchiveMemory.h"
#include "install/archive/ZipCentralDirectory.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The entries of an archive that make up one item, as an install unpacks them and a
// verification expects them: one walk, in archive order, that decides for every entry
// whether it belongs to the item, and whether it is a folder or a file, before anyone
// acts on it. The archive is read in place: it is not copied.
class ItemEntries final
{
public:
    ItemEntries (const void* archive, size_t size, ArchiveMemory, const juce::String& itemName);

    struct Entry
    {
        const juce::ZipFile::ZipEntry& zip;        // the name as the archive holds it, sizes and time
        const ZipCentralDirectory::Entry& stored;  // its CRC-32, and where and how its data lies
        const char* data;                          // its packed data inside the archive
        juce::StringArray parts;                   // its path inside the plug-in folder, the item's name first
        bool isFolder;
    };

    enum class Walk
    {
        whole,        // every entry was visited
        damaged,      // no entries, or not the ones the central directory lists
        outsideItem,  // an entry would land outside the item (or is a link); nothing from it on was visited
        stopped       // the visitor asked to stop
    };

    // Visits each entry in archive order; visit returns false to stop the walk there.
    Walk forEach (const std::function<bool (const Entry&)>& visit) const;

    // Entry names use backslashes; an entry may only ever land inside the item. The name's
    // parts come back with empty ones (doubled separators) left out, the item's name
    // first; none when the entry is refused. The name stays bytes until it has proven to
    // be strict UTF-8.
    static juce::StringArray entryParts (const juce::String& entryName, const juce::String& itemName);

private:
    const char* const archive;
    const std::vector<ZipCentralDirectory::Entry> stored;
    juce::ZipFile zip;
    const juce::String itemName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemEntries)
};
