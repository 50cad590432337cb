#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

// The digest the build carries for each file of an archive: SHA-256 over the lines
// "<SHA-256 of the block>\n" of the file's 4 MiB blocks in order, all in lower-case hex.
// As strong as one SHA-256 over the file, but the blocks of a large module can be hashed
// on every core at once. In a shell:
//   split -b 4194304 FILE part. && for p in part.*; do sha256sum <"$p" | cut -c1-64; done | sha256sum
// For a file of more than one block the build also carries the blocks' digests, one line
// each before the file's own line, so that a block that differs is known as soon as it is
// hashed.
namespace ContentDigest
{
constexpr size_t blockSize = 4u << 20;

// How many blocks size bytes make: none for an empty file.
size_t blocksOf (juce::int64 size);

// The file's digest from its blocks' digests; empty when one of them is.
juce::String ofBlockDigests (const std::vector<juce::String>& blockDigests);

// Of content in memory, its blocks hashed side by side.
juce::String of (const void* data, size_t size);

// Of what a stream holds from where it stands, read a block at a time; nothing when it
// cannot be read or holds another count of bytes than size.
std::optional<juce::String> of (juce::InputStream&, juce::int64 size);

// Calls work (task, worker) once for every task below count, on as many threads as the
// machine has cores (worker counts them from 0; the calling thread is worker 0), and
// returns when all are done. Tasks are taken in order.
void onEveryCore (size_t count, const std::function<void (size_t task, size_t worker)>& work);

// How many workers onEveryCore uses for count tasks.
size_t workersFor (size_t count);
}  // namespace ContentDigest
