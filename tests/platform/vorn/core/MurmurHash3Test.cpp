#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "vorn/core/MurmurHash3.h"

namespace {

uint32_t hashOf(const void* key, int len, uint32_t seed)
{
    uint32_t out = 0;
    VORN::MurmurHash3_x86_32(key, len, seed, &out);
    return out;
}

struct Vector {
    const char* key;
    uint32_t seed;
    uint32_t hash;
};

// Published reference values of MurmurHash3_x86_32.
const Vector kVectors[] = {
    {"", 0u, 0x00000000u},
    {"", 1u, 0x514E28B7u},
    {"", 0xFFFFFFFFu, 0x81F16F39u},
    {"a", 0x9747B28Cu, 0x7FA09EA6u},
    {"aa", 0x9747B28Cu, 0x5D211726u},
    {"aaa", 0x9747B28Cu, 0x283E0130u},
    {"aaaa", 0x9747B28Cu, 0x5A97808Au},
    {"abc", 0x9747B28Cu, 0xC84A62DDu},
    {"abcd", 0x9747B28Cu, 0xF0478627u},
    {"Hello, world!", 0x9747B28Cu, 0x24884CBAu},
    {"The quick brown fox jumps over the lazy dog", 0x9747B28Cu, 0x2FA826CDu},
};

}  // namespace

// SMHasher's verification: hash {0}, {0,1}, ... {0..254} with seed 256 - n, then hash the 256
// results laid end to end (little-endian) with seed 0.
TEST(MurmurHash3, SmhasherVerificationValue)
{
    uint8_t key[256];
    uint8_t hashes[256 * 4];
    for (int n = 0; n < 256; ++n) {
        key[n] = static_cast<uint8_t>(n);
        const uint32_t h = hashOf(key, n, 256u - static_cast<uint32_t>(n));
        for (int b = 0; b < 4; ++b)
            hashes[n * 4 + b] = static_cast<uint8_t>(h >> (8 * b));
    }
    const uint32_t final = hashOf(hashes, sizeof hashes, 0u);
    EXPECT_EQ(final, 0xB0F57EE3u);
}

TEST(MurmurHash3, ReferenceVectors)
{
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.key);
        const std::string key = v.key;
        EXPECT_EQ(hashOf(key.data(), static_cast<int>(key.size()), v.seed), v.hash);
        EXPECT_EQ(VORN::murmurHash3(key, v.seed), v.hash);
    }
}

TEST(MurmurHash3, ZeroBytesCountAndKeysNeedNoAlignment)
{
    const uint8_t zeros[4] = {0, 0, 0, 0};
    EXPECT_EQ(hashOf(zeros, 4, 0u), 0x2362F9DEu);
    EXPECT_NE(hashOf(zeros, 3, 0u), hashOf(zeros, 4, 0u));

    // The same bytes at an odd address hash the same.
    alignas(8) char buffer[64] = {};
    const std::string text = "The quick brown fox jumps over the lazy dog";
    std::copy(text.begin(), text.end(), buffer + 1);
    EXPECT_EQ(hashOf(buffer + 1, static_cast<int>(text.size()), 0x9747B28Cu), 0x2FA826CDu);
}
