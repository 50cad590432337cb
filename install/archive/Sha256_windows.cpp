/*
 * Passes each call on to WindowsPlatform's Sha256Hash, which holds all of the hashing state.
 */
#include "Sha256.h"

#include "platform/windows/WindowsPlatform.h"

struct Sha256::State
{
    WindowsPlatform::Sha256Hash hash;
};

Sha256::Sha256() : state (std::make_unique<State>())
{
}

Sha256::~Sha256() = default;

void Sha256::add (const void* data, size_t size)
{
    state->hash.add (data, size);
}

juce::String Sha256::finish()
{
    return juce::String (state->hash.finish());
}
