/*
 * Hashes one buffer in a single pass with a fresh Sha256.
 */
#include "Sha256.h"

juce::String Sha256::of (const void* data, size_t size)
{
    Sha256 hash;
    hash.add (data, size);
    return hash.finish();
}
