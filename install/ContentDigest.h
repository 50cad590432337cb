#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The digest the build carries for each file of an archive: SHA-256 over the lines
// "<SHA-256 of the block>\n" of the file's 4 MiB blocks in order, all in lower-case hex.
// As strong as one SHA-256 over the file, but the blocks of a large module can be hashed
// on every core at once. In a shell:
//   split -b 4194304 FILE part. && for p in part.*; do sha256sum <"$p" | cut -c1-64; done | sha256sum
namespace ContentDigest
{
constexpr size_t blockSize = 4u << 20;

// Of content in memory, its blocks hashed side by side.
juce::String of (const void* data, size_t size);

// Of what a stream holds from where it stands, read a block at a time; nothing when it
// cannot be read or holds another count of bytes than size.
std::optional<juce::String> of (juce::InputStream&, juce::int64 size);
}  // namespace ContentDigest
