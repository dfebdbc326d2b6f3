#include "vorn/core/VertexArrayObject.h"

#include <algorithm>

#include "vorn/core/BufferPacked.h"

namespace VORN {

VertexArrayObject::VertexArrayObject(const VertexBufferPackedVec& vertexBuffers, IndexBufferPacked* indexBuffer,
                                     OperationType operationType)
    : mVertexBuffers(vertexBuffers), mIndexBuffer(indexBuffer), mOperationType(operationType)
{
    mPrimCount = dataCount();
}

size_t VertexArrayObject::dataCount() const
{
    if (mIndexBuffer)
        return mIndexBuffer->getNumElements();
    return mVertexBuffers.empty() ? 0 : mVertexBuffers.front()->getNumElements();
}

void VertexArrayObject::setPrimitiveRange(size_t primStart, size_t primCount)
{
    const size_t total = dataCount();
    mPrimStart = std::min(primStart, total);
    mPrimCount = std::min(primCount, total - mPrimStart);
}

}  // namespace VORN
