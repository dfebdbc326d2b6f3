// A 64-bit FNV-1a digest of byte images, and of a renderable's geometry: its layout description,
// vertex bytes and indices. Tests pin generated geometry with it to hold the bytes through
// refactoring.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "render/SubDynamicRenderable.h"

namespace testsupport {

class Digest {
public:
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t k = 0; k < n; ++k) {
            h_ ^= b[k];
            h_ *= 0x100000001B3ull;
        }
    }
    void u64(uint64_t v) { bytes(&v, sizeof v); }
    std::string hex() const
    {
        char s[17];
        std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h_));
        return s;
    }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

inline std::string geometryDigest(const zel::GeometryBuffers& g)
{
    Digest d;
    d.u64(g.vertexSize);
    d.u64(g.vertexCount);
    d.u64(g.indexCount);
    d.u64(g.index32 ? 1 : 0);
    d.u64(static_cast<uint64_t>(g.primitive));
    for (const VORN::VertexElement2& e : g.elements) {
        d.u64(static_cast<uint64_t>(e.mType));
        d.u64(static_cast<uint64_t>(e.mSemantic));
    }
    d.u64(g.vertexBytes.size());
    d.bytes(g.vertexBytes.data(), g.vertexBytes.size());
    d.u64(g.indices.size());
    d.bytes(g.indices.data(), g.indices.size() * sizeof(uint32_t));
    return d.hex();
}

}  // namespace testsupport
