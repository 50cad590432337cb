/*
 * Computes a file digest from 4 MiB blocks. Each block is hashed with SHA-256, the hex digests are
 * joined one per line, and that list is hashed again. The in-memory overload hands blocks to
 * threads by stride, and the stream overload reads the blocks in order and checks the byte count.
 * Both feed the same list hash, so they agree on the same bytes. An empty block digest counts as a
 * failed hash and yields an empty or absent result.
 */
#include "ContentDigest.h"

#include "Sha256.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace
{
juce::String digestOfList (const std::vector<juce::String>& blockDigests)
{
    Sha256 list;

    for (const auto& digest : blockDigests)
    {
        const auto line = digest + "\n";
        list.add (line.toRawUTF8(), line.getNumBytesAsUTF8());
    }

    return list.finish();
}
}  // namespace

juce::String ContentDigest::of (const void* data, size_t size)
{
    // Rounds up, so 9 MiB gives 3 blocks and the last holds 1 MiB. A size of 0 gives no blocks and
    // the digest of an empty list.
    const auto blocks = (size + blockSize - 1) / blockSize;
    // hardware_concurrency may report 0, hence the floor of 1. No more workers are started than
    // there are blocks.
    const auto workers = std::min<size_t> (blocks, std::max (1u, std::thread::hardware_concurrency()));
    std::vector<juce::String> digests (blocks);

    // Every worker takes every workers-th block; the calling thread is the first of them.
    const auto hashBlocks = [&] (size_t first)
    {
        // With 3 workers and 7 blocks, worker 0 takes blocks 0, 3 and 6, worker 1 takes 1 and 4,
        // and worker 2 takes 2 and 5. Each writes only its own slots, so no lock is needed.
        for (auto block = first; block < blocks; block += workers)
        {
            const auto start = block * blockSize;
            digests[block] = Sha256::of (static_cast<const char*> (data) + start, std::min (blockSize, size - start));
        }
    };

    std::vector<std::future<void>> others;

    for (size_t worker = 1; worker < workers; ++worker)
        others.push_back (std::async (std::launch::async, hashBlocks, worker));

    hashBlocks (0);

    // The digests must not be read before every worker has finished writing, and the lambda's
    // captured locals must outlive the workers. get() waits for each worker and passes on anything
    // it threw.
    for (auto& other : others)
        other.get();

    const auto failed = std::any_of (digests.begin(), digests.end(), [] (const auto& d) { return d.isEmpty(); });
    return failed ? juce::String() : digestOfList (digests);
}

std::optional<juce::String> ContentDigest::of (juce::InputStream& in, juce::int64 size)
{
    juce::HeapBlock<char> block (blockSize);
    std::vector<juce::String> digests;
    juce::int64 total = 0;

    for (;;)
    {
        int filled = 0;

        // Short reads are joined until the block is full, so block boundaries match those of the
        // in-memory overload.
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

        // Stops as soon as more than size bytes have come, without reading the rest of the stream.
        if (total > size || digests.back().isEmpty())
            return std::nullopt;
    }

    if (total != size)
        return std::nullopt;

    return digestOfList (digests);
}
