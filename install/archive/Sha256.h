#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// SHA-256, fed a block at a time: OpenSSL's libcrypto, which uses the processor's SHA
// instructions, or on Windows the system's CNG. An item's files are compared with the
// carried archive by digest, which unlike a CRC nobody can forge by fixing up a few bytes.
class Sha256 final
{
public:
    Sha256();
    ~Sha256();

    void add (const void* data, size_t size);

    // The digest as 64 lower-case hex digits; empty when hashing failed.
    juce::String finish();

    static juce::String of (const void* data, size_t size);

private:
    struct State;
    std::unique_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (Sha256)
};
