/*
 * Hashes bytes in three stages: whole 4-byte blocks, the one to three bytes left over, then a
 * final mix that spreads each input bit over the result.
 */
#include "vorn/core/MurmurHash3.h"

#include <cstring>

namespace VORN {

namespace {

// r must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined.
inline uint32_t rotl32(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

inline uint32_t fmix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

}  // namespace

void MurmurHash3_x86_32(const void* key, int len, uint32_t seed, void* out)
{
    const auto* data = static_cast<const uint8_t*>(key);
    const int nblocks = len / 4;
    uint32_t h1 = seed;
    const uint32_t c1 = 0xcc9e2d51u;
    const uint32_t c2 = 0x1b873593u;

    // Blocks are read little-endian, as on the x86 machines the algorithm is defined for.
    for (int i = 0; i < nblocks; ++i) {
        uint32_t k1;
        // Copying allows a key at any alignment.
        std::memcpy(&k1, data + i * 4, 4);
        k1 *= c1;
        k1 = rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
        h1 = rotl32(h1, 13);
        h1 = h1 * 5 + 0xe6546b64u;
    }

    const uint8_t* tail = data + nblocks * 4;
    uint32_t k1 = 0;
    // With len 7, one block is consumed and case 3 falls through to gather bytes 6, 5 and 4.
    switch (len & 3) {
    case 3:
        k1 ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k1 ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k1 ^= tail[0];
        k1 *= c1;
        k1 = rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
    }

    // The length separates keys that differ only in trailing zero bytes: 61 and 61 00 give the
    // same k1.
    h1 ^= static_cast<uint32_t>(len);
    h1 = fmix32(h1);
    std::memcpy(out, &h1, 4);
}

uint32_t murmurHash3(std::string_view bytes, uint32_t seed)
{
    uint32_t h;
    MurmurHash3_x86_32(bytes.data(), static_cast<int>(bytes.size()), seed, &h);
    return h;
}

}  // namespace VORN
