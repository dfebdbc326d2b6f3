// MurmurHash3, x86 32-bit variant (Austin Appleby's public-domain algorithm): the engine's
// identifier rule for material properties and IdStrings.
#pragma once

#include <cstdint>
#include <string_view>

namespace VORN {

// Hashes len bytes of key with the seed; writes the 32-bit result to out.
void MurmurHash3_x86_32(const void* key, int len, uint32_t seed, void* out);

// Convenience form over a byte string.
uint32_t murmurHash3(std::string_view bytes, uint32_t seed);

}  // namespace VORN
