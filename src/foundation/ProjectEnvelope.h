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

// The envelope key pair of the installation, as PEM texts: a PKCS#8 private key and an X.509
// public key (ElGamal over the 2048-bit group "modp/ietf/2048"). Kept in the files
// "keys/envelope.key" (mode 0600) and "keys/envelope.pub" below the start folder.
struct EnvelopeKeyPair {
    std::string privateKeyPem;
    std::string publicKeyPem;
};
// Reads the pair below the given start folder. When neither file exists it creates a new pair
// and writes both files. A file that exists but cannot be read leaves the pair empty, so that
// making and opening fail rather than producing envelopes nobody can open; a missing public key
// beside a readable private key leaves only the public half empty (opening still works). So
// does a public key that is not the private key's own (a key file copied from another
// installation): envelopes made with it could never be opened here. Then problem (when given)
// receives a message for the user naming both key files; otherwise it is cleared.
EnvelopeKeyPair loadEnvelopeKeys(const std::string& startFolder, std::string* problem = nullptr);
// True when both texts are keys of one ElGamal pair: the same group, and the public value y
// equals g to the power of the private value x. False for anything unreadable.
bool publicKeyBelongsToPrivateKey(const std::string& privateKeyPem, const std::string& publicKeyPem);
// The pair in use; loaded from the start folder (or, on a fresh installation, created) on first use.
const EnvelopeKeyPair& envelopeKeys();
// Why the pair in use cannot make envelopes, for the user (empty when nothing is known).
std::string envelopeKeysProblem();
void setEnvelopeKeysForTesting(EnvelopeKeyPair keys);
// Forgets the pair in use, so that the next envelopeKeys() reads the start folder again.
void resetEnvelopeKeysForTesting();

}  // namespace zel
