/*
 * Wraps Botan's ciphers so that callers deal only with plain bytes and SharedBytes, and Botan's
 * exceptions become an empty result or false. The two AES transforms share one routine and differ
 * only in cipher and digest, while encipherAes128CbcTo follows the same rule but passes its output
 * on in pieces. The public-key pair works on PEM keys that are parsed anew on each call. No state
 * is kept between calls.
 */
#include "foundation/Ciphers.h"

#include <cstring>
#include <limits>

#include <botan/auto_rng.h>
#include <botan/cipher_mode.h>
#include <botan/data_src.h>
#include <botan/hash.h>
#include <botan/pk_keys.h>
#include <botan/pkcs8.h>
#include <botan/pubkey.h>
#include <botan/x509_key.h>

namespace zel {

// Copies the bytes into a new shared buffer. A zero length gives the empty result too, so a cipher
// text that decrypts to no bytes looks the same to the caller as a failure.
SharedBytes SharedBytes::copyOf(const void* bytes, size_t length)
{
    // The length travels as 32 bits; a larger result cannot be represented, so it counts as failure.
    if (bytes == nullptr || length == 0 || length > std::numeric_limits<uint32_t>::max())
        return {};
    SharedBytes out;
    out.data = std::shared_ptr<uint8_t[]>(new uint8_t[length]);
    std::memcpy(out.data.get(), bytes, length);
    out.length = static_cast<uint32_t>(length);
    return out;
}

namespace {

Botan::secure_vector<uint8_t> digestOf(const char* algorithm, std::string_view prefix, std::string_view text)
{
    // Throws when the algorithm is not available, so callers need to be inside their try block.
    // The two updates hash as one joined text: prefix "0" and text "abc" give the digest of
    // "0abc".
    auto hash = Botan::HashFunction::create_or_throw(algorithm);
    hash->update(reinterpret_cast<const uint8_t*>(prefix.data()), prefix.size());
    hash->update(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return hash->final();
}

// One rule for key and vector: the key is the digest of the pass phrase, the vector the digest
// of "0" followed by the pass phrase, cut to the block size. Changing it breaks every file and
// peer that uses these ciphers.
SharedBytes transformAesCbc(const char* mode, const char* digest, const void* data, size_t length,
                            std::string_view passPhrase, bool encrypt)
{
    if (data == nullptr || length == 0 || passPhrase.empty())
        return {};
    try {
        // The digest's length has to be the cipher's key length: MD5 gives 16 bytes for AES-128,
        // SHA-256 gives 32 for AES-256. A new pairing of mode and digest must keep to this or
        // set_key throws.
        const auto key = digestOf(digest, {}, passPhrase);
        auto iv = digestOf(digest, "0", passPhrase);
        // Cuts SHA-256's 32 bytes to the first 16; an MD5 digest has that length already.
        iv.resize(16);

        auto cipher = Botan::Cipher_Mode::create_or_throw(mode, encrypt ? Botan::ENCRYPTION : Botan::DECRYPTION);
        cipher->set_key(key);
        cipher->start(iv);
        const auto* bytes = static_cast<const uint8_t*>(data);
        // finish works in place and changes the size, so it gets a copy and the caller's data
        // stays untouched. Encrypting adds 1 to 16 bytes of padding: 20 bytes become 32, and 32
        // become 48.
        Botan::secure_vector<uint8_t> buffer(bytes, bytes + length);
        cipher->finish(buffer);
        return SharedBytes::copyOf(buffer.data(), buffer.size());
    } catch (...) {
        // Wrong padding, a length that is not a whole number of blocks, or no memory.
        return {};
    }
}

}  // namespace

bool encipherAes128CbcTo(const void* data, size_t length, std::string_view passPhrase,
                         const std::function<void(const uint8_t*, size_t)>& sink)
{
    // Nothing to encipher counts as success, and the sink is not called.
    if (data == nullptr || length == 0 || passPhrase.empty())
        return true;
    try {
        // Must stay the same derivation as transformAesCbc uses with MD5, or transformAes128Cbc
        // could not decrypt the pieces. The vector needs no cut, as MD5 already gives 16 bytes.
        const auto key = digestOf("MD5", {}, passPhrase);
        const auto iv = digestOf("MD5", "0", passPhrase);
        auto cipher = Botan::Cipher_Mode::create_or_throw("AES-128/CBC", Botan::ENCRYPTION);
        cipher->set_key(key);
        cipher->start(iv);
        // Whole blocks go through a small staging buffer; the last piece gets the padding.
        constexpr size_t kStage = 64 * 1024;
        const auto* bytes = static_cast<const uint8_t*>(data);
        Botan::secure_vector<uint8_t> stage;
        // The extra 16 bytes leave room for the padding, so finish need not reallocate a full
        // stage.
        stage.reserve(kStage + 16);
        size_t done = 0;
        // The strict comparison leaves at least one byte for finish. For 131072 bytes the loop
        // runs once, and the remaining 65536 go to finish, which returns 65552 with the padding.
        // kStage must stay a multiple of the 16-byte block, because process takes whole blocks
        // only.
        while (length - done > kStage) {
            stage.assign(bytes + done, bytes + done + kStage);
            cipher->process(stage.data(), stage.size());
            sink(stage.data(), stage.size());
            done += kStage;
        }
        stage.assign(bytes + done, bytes + length);
        cipher->finish(stage);
        sink(stage.data(), stage.size());
        return true;
    } catch (...) {
        // An exception thrown by the sink ends here as well and is reported as false.
        return false;
    }
}

SharedBytes transformAes128Cbc(const void* data, size_t length, std::string_view passPhrase, bool encrypt)
{
    return transformAesCbc("AES-128/CBC", "MD5", data, length, passPhrase, encrypt);
}

SharedBytes transformAes256Cbc(const void* data, size_t length, std::string_view passPhrase, bool encrypt)
{
    return transformAesCbc("AES-256/CBC", "SHA-256", data, length, passPhrase, encrypt);
}

SharedBytes decryptWithPrivateKey(std::string_view cipherText, std::string_view privateKeyPem)
{
    if (cipherText.empty() || privateKeyPem.empty())
        return {};
    try {
        Botan::AutoSeeded_RNG rng;
        Botan::DataSource_Memory source(reinterpret_cast<const uint8_t*>(privateKeyPem.data()), privateKeyPem.size());
        // Malformed PEM makes this throw, which the caller sees as an empty result.
        const std::unique_ptr<Botan::Private_Key> key = Botan::PKCS8::load_key(source);
        Botan::PK_Decryptor_EME decryptor(*key, rng, "EME-PKCS1-v1_5");
        const auto plain =
            decryptor.decrypt(reinterpret_cast<const uint8_t*>(cipherText.data()), cipherText.size());
        return SharedBytes::copyOf(plain.data(), plain.size());
    } catch (...) {
        return {};
    }
}

SharedBytes encryptWithPublicKey(std::string_view plainText, std::string_view publicKeyPem)
{
    if (plainText.empty() || publicKeyPem.empty())
        return {};
    try {
        Botan::AutoSeeded_RNG rng;
        Botan::DataSource_Memory source(reinterpret_cast<const uint8_t*>(publicKeyPem.data()), publicKeyPem.size());
        const std::unique_ptr<Botan::Public_Key> key(Botan::X509::load_key(source));
        Botan::PK_Encryptor_EME encryptor(*key, rng, "EME-PKCS1-v1_5");
        // The padding needs at least 11 bytes of the modulus, so with a 2048-bit RSA key a text of
        // up to 245 bytes fits; a longer one throws and gives an empty result. The padding is
        // random, so the same text encrypts differently each time.
        const auto cipher =
            encryptor.encrypt(reinterpret_cast<const uint8_t*>(plainText.data()), plainText.size(), rng);
        return SharedBytes::copyOf(cipher.data(), cipher.size());
    } catch (...) {
        return {};
    }
}

}  // namespace zel
