/*
 * Opens an item's file on Windows as a stream from RegularFileReader and asks the held folder, by
 * the same name, for its protection problem, storing that text for later calls. The stream keeps
 * one read position, so each read locks the file's mutex, sets the position and fills the buffer
 * before another thread can move it.
 */
#include "ItemVerifierFile.h"

#include "install/fs/FolderHandle.h"
#include "install/fs/RegularFileReader.h"

#include <mutex>

struct ItemVerifierFile::Opened
{
    std::unique_ptr<juce::InputStream> stream;
    juce::String problem;
    std::mutex reading;  // the stream reads from one position at a time
};

ItemVerifierFile::ItemVerifierFile (std::unique_ptr<Opened> file) : opened (std::move (file))
{
}

ItemVerifierFile::~ItemVerifierFile() = default;

std::unique_ptr<ItemVerifierFile> ItemVerifierFile::open (const FolderHandle& folder, const juce::String& name)
{
    auto file = std::make_unique<Opened>();
    file->stream = RegularFileReader::open (folder, name);
    // Asked before the stream is checked, and kept as text, so protectionProblem later returns
    // what was found at opening.
    file->problem = folder.protectionProblem (name);

    // Only a file whose stream opened is handed out, so size and read can use the stream without a
    // null check.
    if (file->stream == nullptr)
        return nullptr;

    return std::unique_ptr<ItemVerifierFile> (new ItemVerifierFile (std::move (file)));
}

juce::int64 ItemVerifierFile::size() const
{
    return opened->stream->getTotalLength();
}

juce::String ItemVerifierFile::protectionProblem() const
{
    return opened->problem;
}

bool ItemVerifierFile::read (juce::int64 offset, void* destination, size_t length) const
{
    // Held across setPosition and the whole fill loop; without it another thread could move the
    // position between the two.
    const std::scoped_lock lock (opened->reading);

    if (! opened->stream->setPosition (offset))
        return false;

    for (size_t filled = 0; filled < length;)
    {
        const auto got = opened->stream->read (static_cast<char*> (destination) + filled, (int) (length - filled));

        // Zero or fewer bytes means the stream ended or failed before length bytes, so the read
        // reports false.
        if (got <= 0)
            return false;

        filled += (size_t) got;
    }

    return true;
}
