#include "foundation/ProjectEnvelope.h"

#include <botan/auto_rng.h>
#include <botan/mem_ops.h>
#include <botan/secmem.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"

namespace zel {

namespace {
constexpr size_t kContentKeyLength = 128;
}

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
        // A fresh key for every envelope, each character 0-127 (masking keeps the values uniform).
        // Held in memory that is wiped when freed.
        Botan::secure_vector<uint8_t> contentKey(kContentKeyLength);
        {
            Botan::AutoSeeded_RNG rng;
            rng.randomize(contentKey.data(), contentKey.size());
        }
        for (uint8_t& c : contentKey)
            c &= 0x7F;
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
