// The layout of one vertex: an element is a semantic (what it means) and a type (how it is
// stored).
#pragma once

#include <cstddef>
#include <vector>

namespace VORN {

enum VertexElementSemantic {
    VES_POSITION = 1,
    VES_BLEND_WEIGHTS = 2,
    VES_BLEND_INDICES = 3,
    VES_NORMAL = 4,
    VES_DIFFUSE = 5,
    VES_SPECULAR = 6,
    VES_TEXTURE_COORDINATES = 7,
    VES_BINORMAL = 8,
    VES_TANGENT = 9
};

enum VertexElementType {
    VET_FLOAT1 = 0,
    VET_FLOAT2 = 1,
    VET_FLOAT3 = 2,
    VET_FLOAT4 = 3,
    VET_COLOUR = 4,
    VET_SHORT1 = 5,
    VET_SHORT2 = 6,
    VET_SHORT3 = 7,
    VET_SHORT4 = 8,
    VET_UBYTE4 = 9,
    VET_COLOUR_ARGB = 10,
    VET_COLOUR_ABGR = 11,
    VET_DOUBLE1 = 12,
    VET_DOUBLE2 = 13,
    VET_DOUBLE3 = 14,
    VET_DOUBLE4 = 15,
    VET_USHORT1 = 16,
    VET_USHORT2 = 17,
    VET_USHORT3 = 18,
    VET_USHORT4 = 19,
    VET_INT1 = 20,
    VET_INT2 = 21,
    VET_INT3 = 22,
    VET_INT4 = 23,
    VET_UINT1 = 24,
    VET_UINT2 = 25,
    VET_UINT3 = 26,
    VET_UINT4 = 27
};

struct VertexElement2 {
    VertexElementType mType;
    VertexElementSemantic mSemantic;

    VertexElement2(VertexElementType type, VertexElementSemantic semantic) : mType(type), mSemantic(semantic) {}
    bool operator==(const VertexElement2& other) const = default;

    // Bytes of one element of the type.
    static size_t getTypeSize(VertexElementType type);
};

using VertexElement2Vec = std::vector<VertexElement2>;

// Bytes of one vertex of the layout.
size_t vertexSize(const VertexElement2Vec& elements);

}  // namespace VORN
