/*
 * Opens files on Windows by plain path, refusing a link only at the final name; the held-folder
 * variant turns its handle back into a path and goes the same way.
 */
#include "RegularFileReader.h"

#include "FolderHandle.h"
#include "platform/windows/WindowsFolders.h"

// Windows has no FIFOs below a plug-in folder, and opening a file does not block.
std::unique_ptr<juce::InputStream> RegularFileReader::open (const juce::File& folder, const juce::String& relativePath)
{
    const auto file = folder.getChildFile (relativePath);

    if (! file.existsAsFile() || file.isSymbolicLink())
        return nullptr;

    auto stream = std::make_unique<juce::FileInputStream> (file);
    return stream->openedOk() ? std::move (stream) : nullptr;
}

std::unique_ptr<juce::InputStream> RegularFileReader::open (const FolderHandle& folder,
                                                            const juce::String& relativePath)
{
    // An empty result refuses the read instead of resolving relativePath against nothing.
    const auto path = WindowsFolders::finalPath (folder.native());

    if (path.empty())
        return nullptr;

    return open (juce::File (juce::String (path.c_str(), path.size())), relativePath);
}

bool RegularFileReader::anythingAt (const juce::File& item)
{
    // A link counts even when exists() does not report it.
    return item.exists() || item.isSymbolicLink();
}
