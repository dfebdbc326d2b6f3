#include "vorn/core/VertexElement2.h"

namespace VORN {

size_t VertexElement2::getTypeSize(VertexElementType type)
{
    switch (type) {
    case VET_FLOAT1: return 4;
    case VET_FLOAT2: return 8;
    case VET_FLOAT3: return 12;
    case VET_FLOAT4: return 16;
    case VET_COLOUR:
    case VET_COLOUR_ARGB:
    case VET_COLOUR_ABGR:
    case VET_UBYTE4: return 4;
    case VET_SHORT1:
    case VET_USHORT1: return 2;
    case VET_SHORT2:
    case VET_USHORT2: return 4;
    case VET_SHORT3:
    case VET_USHORT3: return 6;
    case VET_SHORT4:
    case VET_USHORT4: return 8;
    case VET_DOUBLE1: return 8;
    case VET_DOUBLE2: return 16;
    case VET_DOUBLE3: return 24;
    case VET_DOUBLE4: return 32;
    case VET_INT1:
    case VET_UINT1: return 4;
    case VET_INT2:
    case VET_UINT2: return 8;
    case VET_INT3:
    case VET_UINT3: return 12;
    case VET_INT4:
    case VET_UINT4: return 16;
    }
    return 0;
}

size_t vertexSize(const VertexElement2Vec& elements)
{
    size_t size = 0;
    for (const VertexElement2& e : elements)
        size += VertexElement2::getTypeSize(e.mType);
    return size;
}

}  // namespace VORN
