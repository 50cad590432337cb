/*
 * Computes an archive file's digest from its content cut into blockSize blocks. Each block gets
 * its own SHA-256, and ofBlockDigests hashes those digests as lines into the file's digest.
 * Content in memory has its blocks hashed side by side through onEveryCore; a stream is read and
 * hashed one block at a time. A block whose hash comes back empty makes the whole result empty.
 */
#include "ContentDigest.h"

#include "Sha256.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

size_t ContentDigest::blocksOf (juce::int64 size)
{
    // Rounds up, so 4 MiB makes 1 block and 4 MiB plus 1 byte makes 2.
    return size <= 0 ? 0 : (size_t) ((size + (juce::int64) blockSize - 1) / (juce::int64) blockSize);
}

juce::String ContentDigest::ofBlockDigests (const std::vector<juce::String>& blockDigests)
{
    Sha256 list;

    for (const auto& digest : blockDigests)
    {
        // An empty digest means that block's hashing failed, so no digest is made from it.
        if (digest.isEmpty())
            return {};

        const auto line = digest + "\n";
        list.add (line.toRawUTF8(), line.getNumBytesAsUTF8());
    }

    return list.finish();
}

size_t ContentDigest::workersFor (size_t count)
{
    // hardware_concurrency may report 0, hence at least 1; never more workers than tasks, so 0
    // tasks start no thread.
    return std::min<size_t> (count, std::max (1u, std::thread::hardware_concurrency()));
}

void ContentDigest::onEveryCore (size_t count, const std::function<void (size_t task, size_t worker)>& work)
{
    std::atomic<size_t> next { 0 };
    const auto takeTasks = [&] (size_t worker)
    {
        // Each atomic increment hands out a distinct index, so every task runs once whichever
        // worker takes it.
        for (auto task = next++; task < count; task = next++)
            work (task, worker);
    };

    // Where no thread can be had, the calling thread does the tasks alone.
    std::vector<std::future<void>> others;

    for (size_t worker = 1; worker < workersFor (count); ++worker)
        others.push_back (std::async (std::launch::async | std::launch::deferred, takeTasks, worker));

    takeTasks (0);

    // Waiting on every future keeps next and takeTasks, which live in this frame, alive until all
    // workers stop.
    for (auto& other : others)
        other.get();
}

juce::String ContentDigest::of (const void* data, size_t size)
{
    std::vector<juce::String> digests (blocksOf ((juce::int64) size));

    onEveryCore (digests.size(),
                 [&] (size_t block, size_t)
                 {
                     // For 5 MiB, block 1 starts at 4 MiB and takes min(4 MiB, 1 MiB), which is 1
                     // MiB; each task writes only its own slot.
                     const auto start = block * blockSize;
                     digests[block] =
                         Sha256::of (static_cast<const char*> (data) + start, std::min (blockSize, size - start));
                 });

    return ofBlockDigests (digests);
}

std::optional<juce::String> ContentDigest::of (juce::InputStream& in, juce::int64 size)
{
    juce::HeapBlock<char> block (blockSize);
    std::vector<juce::String> digests;
    juce::int64 total = 0;

    for (;;)
    {
        int filled = 0;

        // Reads may come back short, so the block is filled until full or the stream ends; only
        // the last block is then short.
        while (filled < (int) blockSize)
        {
            const auto got = in.read (block + filled, (int) blockSize - filled);

            if (got <= 0)
                break;

            filled += got;
        }

        if (filled == 0)
            break;

        total += filled;
        digests.push_back (Sha256::of (block, (size_t) filled));

        // Stops reading as soon as the stream holds more than size.
        if (total > size || digests.back().isEmpty())
            return std::nullopt;
    }

    // A stream that ends before size bytes fails too.
    if (total != size)
        return std::nullopt;

    return ofBlockDigests (digests);
}
