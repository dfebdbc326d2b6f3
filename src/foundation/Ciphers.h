// Cipher helpers over Botan: AES-128/CBC and AES-256/CBC under a text pass phrase (key and
// initialisation vector derived by one fixed rule), and public-key decryption with a PEM key.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zel {

// A shared byte buffer and its length; empty (null, 0) means failure or nothing to do.
struct SharedBytes {
    std::shared_ptr<uint8_t[]> data;
    uint32_t length = 0;

    bool empty() const { return !data || length == 0; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data.get()), length}; }
    std::string str() const { return std::string(view()); }
    static SharedBytes copyOf(const void* bytes, size_t length);
};

// Key MD5(P), vector MD5("0" + P), PKCS#7 padding.
SharedBytes transformAes128Cbc(const void* data, size_t length, std::string_view passPhrase, bool encrypt);
// The same encipherment as transformAes128Cbc, handed on to the sink in pieces (in order, each a
// whole number of blocks) instead of as one buffer, so a large body is never copied whole. False
// when it failed (what was handed on is then of no use); an empty text or pass phrase gives nothing.
bool encipherAes128CbcTo(const void* data, size_t length, std::string_view passPhrase,
                         const std::function<void(const uint8_t*, size_t)>& sink);
// Key SHA-256(P), vector the first 16 bytes of SHA-256("0" + P), PKCS#7 padding.
SharedBytes transformAes256Cbc(const void* data, size_t length, std::string_view passPhrase, bool encrypt);
// EME-PKCS1-v1_5 decryption with a PKCS#8 private key given as PEM text.
SharedBytes decryptWithPrivateKey(std::string_view cipherText, std::string_view privateKeyPem);
// EME-PKCS1-v1_5 encryption with an X.509 public key given as PEM text.
SharedBytes encryptWithPublicKey(std::string_view plainText, std::string_view publicKeyPem);

}  // namespace zel
