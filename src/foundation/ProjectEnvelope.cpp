#include "foundation/ProjectEnvelope.h"

#include <botan/auto_rng.h>
#include <botan/hex.h>
#include <botan/mac.h>
#include <botan/mem_ops.h>
#include <botan/secmem.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

constexpr size_t kContentKeyLength = 128;
// The content key is 128 characters 0-127, used whole by every reader. The second half of the
// keys this program makes is a check of the content: the lower-case hex text of HMAC-SHA-256
// over the content under the first half. A reader that does not know it reads such an envelope
// as any other; this one finds a changed byte of the content, which the cipher alone would let
// through (AES/CBC carries no check).
constexpr size_t kKeyRandomLength = 64;

std::string contentCheck(std::string_view randomHalf, const void* content, size_t length)
{
    auto mac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
    mac->set_key(reinterpret_cast<const uint8_t*>(randomHalf.data()), randomHalf.size());
    mac->update(static_cast<const uint8_t*>(content), length);
    return Botan::hex_encode(mac->final(), false);
}

bool isLowerHex(std::string_view text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

}  // namespace

SharedBytes openProjectEnvelope(const void* bytes, size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};
    try {
        Loader loader(bytes, length);
        // The writer's version is not needed to open; any value is accepted.
        int32_t version = 0;
        std::string keyBlob;
        std::string cipherText;
        if (!loader.readInt(version) || !loader.readString(keyBlob) || !loader.readString(cipherText))
            return {};
        const SharedBytes contentKey = decryptWithPrivateKey(keyBlob, envelopeKeys().privateKeyPem);
        if (contentKey.empty())
            return {};
        // The key is used with its full length: it may hold the byte 0 anywhere.
        SharedBytes content = transformAes256Cbc(cipherText.data(), cipherText.size(), contentKey.view(), false);
        // A key whose second half is a content check (hex: no key of another writer is) must
        // match the content, or the file was changed after it was written.
        const std::string_view key = contentKey.view();
        if (!content.empty() && key.size() == kContentKeyLength && isLowerHex(key.substr(kKeyRandomLength)) &&
            contentCheck(key.substr(0, kKeyRandomLength), content.data.get(), content.length) !=
                key.substr(kKeyRandomLength))
            content = {};
        Botan::secure_scrub_memory(contentKey.data.get(), contentKey.length);
        return content;
    } catch (...) {
        return {};
    }
}

SharedBytes makeProjectEnvelope(const void* content, size_t length)
{
    if (content == nullptr || length == 0)
        return {};
    try {
        // A fresh key for every envelope, each character 0-127 (masking keeps the values uniform),
        // its second half the content's check. Held in memory that is wiped when freed.
        Botan::secure_vector<uint8_t> contentKey(kContentKeyLength);
        {
            Botan::AutoSeeded_RNG rng;
            rng.randomize(contentKey.data(), contentKey.size());
        }
        for (uint8_t& c : contentKey)
            c &= 0x7F;
        std::string check = contentCheck(
            std::string_view(reinterpret_cast<const char*>(contentKey.data()), kKeyRandomLength), content, length);
        std::copy(check.begin(), check.end(), contentKey.begin() + kKeyRandomLength);
        Botan::secure_scrub_memory(check.data(), check.size());
        const std::string_view key(reinterpret_cast<const char*>(contentKey.data()), contentKey.size());

        const SharedBytes keyBlob = encryptWithPublicKey(key, envelopeKeys().publicKeyPem);
        const SharedBytes cipherText = transformAes256Cbc(content, length, key, true);
        if (keyBlob.empty() || cipherText.empty())
            return {};

        ArchiveWriter writer;
        writer.writeInt(kProgramVersion);
        writer.writeString(keyBlob.view());
        writer.writeString(cipherText.view());
        return SharedBytes::copyOf(writer.view().data(), writer.size());
    } catch (...) {
        return {};
    }
}

}  // namespace zel
