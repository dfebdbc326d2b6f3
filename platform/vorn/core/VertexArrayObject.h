// Vertex buffers, an optional index buffer and a primitive kind: one drawable unit of geometry.
#pragma once

#include <cstddef>
#include <vector>

#include "vorn/core/RenderSystemTypes.h"

namespace VORN {

class IndexBufferPacked;
class VertexBufferPacked;

using VertexBufferPackedVec = std::vector<VertexBufferPacked*>;

class VertexArrayObject {
public:
    // Draws every index (or every vertex of the first buffer without an index buffer).
    VertexArrayObject(const VertexBufferPackedVec& vertexBuffers, IndexBufferPacked* indexBuffer,
                      OperationType operationType);

    const VertexBufferPackedVec& getVertexBuffers() const { return mVertexBuffers; }
    IndexBufferPacked* getIndexBuffer() const { return mIndexBuffer; }
    OperationType getOperationType() const { return mOperationType; }

    size_t getPrimitiveStart() const { return mPrimStart; }
    size_t getPrimitiveCount() const { return mPrimCount; }
    // Limits the draw to a range of indices (vertices without index buffer); clamped to the data.
    void setPrimitiveRange(size_t primStart, size_t primCount);

private:
    size_t dataCount() const;

    VertexBufferPackedVec mVertexBuffers;
    IndexBufferPacked* mIndexBuffer;
    OperationType mOperationType;
    size_t mPrimStart = 0;
    size_t mPrimCount = 0;
};

}  // namespace VORN
