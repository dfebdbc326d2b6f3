#include "vorn/core/null/NullBufferInterface.h"

#include <cstring>

namespace VORN {

void* NullBufferInterface::map(size_t byteStart, size_t /*byteCount*/)
{
    ++mMapCount;
    return mData.data() + byteStart;
}

void NullBufferInterface::upload(const void* data, size_t byteStart, size_t byteCount)
{
    if (byteCount)
        std::memcpy(mData.data() + byteStart, data, byteCount);
}

void NullBufferInterface::read(void* out, size_t byteStart, size_t byteCount) const
{
    if (byteCount)
        std::memcpy(out, mData.data() + byteStart, byteCount);
}

}  // namespace VORN
