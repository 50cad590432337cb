/*
 * Opens a ZIP archive over a stream chosen by the kind of memory that holds it and reads its
 * central directory alongside; forEach then pairs each entry with its central directory record by
 * index, checks its name through entryParts, and hands it on with a pointer to its packed data,
 * stopping at the first refused entry.
 */
#include "ItemEntries.h"

#include "install/archive/ProgramImageInputStream.h"
#include "install/text/TextDecoding.h"

namespace
{
juce::InputStream* streamOver (const void* archive, size_t size, ArchiveMemory memory)
{
    // The ZipFile below owns the stream it is given.
    if (memory == ArchiveMemory::programImage)
        return new ProgramImageInputStream (archive, size);

    return new juce::MemoryInputStream (archive, size, false);
}

bool namesFolder (const juce::String& entryName)
{
    return entryName.endsWithChar ('/') || entryName.endsWithChar ('\\');
}
}  // namespace

ItemEntries::ItemEntries (const void* data, size_t size, ArchiveMemory memory, const juce::String& item)
    : archive (static_cast<const char*> (data)), stored (ZipCentralDirectory::read (data, size)),
      zip (streamOver (data, size, memory), true), itemName (item)
{
}

ItemEntries::Walk ItemEntries::forEach (const std::function<bool (const Entry&)>& visit) const
{
    // The central directory records are looked up by the ZIP entry's own index, so the two lists
    // must be the same length; an archive with no entries counts as damaged too.
    if (zip.getNumEntries() == 0 || (size_t) zip.getNumEntries() != stored.size())
        return Walk::damaged;

    for (int index = 0; index < zip.getNumEntries(); ++index)
    {
        const auto& entry = *zip.getEntry (index);
        auto parts = entryParts (entry.filename, itemName);

        // Entries visited before a refused one have already been acted on by the visitor.
        if (parts.isEmpty() || entry.isSymbolicLink)
            return Walk::outsideItem;

        const auto& where = stored[(size_t) index];

        if (! visit ({ entry, where, archive + where.dataOffset, std::move (parts), namesFolder (entry.filename) }))
            return Walk::stopped;
    }

    return Walk::whole;
}

juce::StringArray ItemEntries::entryParts (const juce::String& name, const juce::String& itemName)
{
    // The framework keeps an entry name's bytes as they are, valid UTF-8 or not.
    const auto* bytes = name.toRawUTF8();

    if (! TextDecoding::isStrictUtf8 (bytes, strlen (bytes)))
        return {};

    const auto path = name.replaceCharacter ('\\', '/');

    // A drive-letter path such as "C:x" is refused like an absolute one.
    if (path.startsWithChar ('/') || (path.length() >= 2 && path[1] == ':'))
        return {};

    auto parts = juce::StringArray::fromTokens (path, "/", {});
    parts.removeEmptyStrings();

    // Names of nothing but dots mean "here" or "up" somewhere, or are names that tools
    // and hosts cannot address.
    const auto onlyDots = [] (const juce::String& part) { return part.containsOnly ("."); };

    // For example, "Item//a/" gives {"Item", "a"}, while "Item/../x" or "Other/a" gives nothing.
    if (parts.isEmpty() || parts[0] != itemName || std::any_of (parts.begin(), parts.end(), onlyDots))
        return {};

    return parts;
}
