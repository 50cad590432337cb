#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class FolderHandle;

// A file of an installed item as the verifier reads it: opened once through its held
// folder, never through a link and without waiting, and from then on only read, at any
// position, from any thread. Its size and protection are those of the opened file, so nothing
// put in its place after the opening is ever looked at.
class ItemVerifierFile final
{
public:
    // The regular file name in folder; nothing when it cannot be opened or is no regular file.
    static std::unique_ptr<ItemVerifierFile> open (const FolderHandle& folder, const juce::String& name);

    ~ItemVerifierFile();

    juce::int64 size() const;

    // What keeps the file from counting as installed (see FolderHandle::protectionProblem).
    juce::String protectionProblem() const;

    // Reads length bytes from offset into destination; false unless all of them could be
    // read. Safe on several threads at once.
    bool read (juce::int64 offset, void* destination, size_t length) const;

private:
    struct Opened;
    explicit ItemVerifierFile (std::unique_ptr<Opened>);
    std::unique_ptr<Opened> opened;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemVerifierFile)
};
