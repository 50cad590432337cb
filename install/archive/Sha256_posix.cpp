/*
 * SHA-256 through OpenSSL's EVP interface; ok stays true only while every step has succeeded.
 */
#include "Sha256.h"

#include <openssl/evp.h>

struct Sha256::State
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // A failed allocation or init leaves ok false, so finish returns empty.
    bool ok = context != nullptr && EVP_DigestInit_ex (context, EVP_sha256(), nullptr) == 1;

    ~State() { EVP_MD_CTX_free (context); }
};

Sha256::Sha256() : state (std::make_unique<State>())
{
}

Sha256::~Sha256() = default;

void Sha256::add (const void* data, size_t size)
{
    state->ok = state->ok && EVP_DigestUpdate (state->context, data, size) == 1;
}

juce::String Sha256::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;

    if (! state->ok || EVP_DigestFinal_ex (state->context, digest, &length) != 1)
        return {};

    // The context is spent now, so a later add or finish gives empty.
    state->ok = false;
    return juce::String::toHexString (digest, (int) length, 0);
}
