// The project-data envelope: the content encrypted with AES-256/CBC under a fresh random
// 128-character key, and that key encrypted for the envelope key pair (ElGamal, 2048-bit group).
// Layout: format flag 0, varint 2600, key blob (string), cipher text (string).
#pragma once

#include <string>

#include "foundation/Ciphers.h"

namespace zel {

// Empty when the envelope cannot be opened. Never raises.
SharedBytes openProjectEnvelope(const void* bytes, size_t length);
// Empty when it cannot be made (no public key, a cipher failure).
SharedBytes makeProjectEnvelope(const void* content, size_t length);

// The envelope key pair of the installation, as PEM texts. See EnvelopeKeys.cpp for where they
// are kept; tests install their own pair.
struct EnvelopeKeyPair {
    std::string privateKeyPem;
    std::string publicKeyPem;
};
// The pair in use; loaded (or, on a fresh installation, created) on first use.
const EnvelopeKeyPair& envelopeKeys();
void setEnvelopeKeysForTesting(EnvelopeKeyPair keys);

}  // namespace zel
