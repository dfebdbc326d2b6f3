// Makes and destroys the GPU buffers and vertex array objects of a render system. The backend
// supplies where the bytes live (createBufferInterface); this class keeps the books, so that
// whatever is left is freed with the manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "vorn/core/BufferPacked.h"
#include "vorn/core/RenderSystemTypes.h"
#include "vorn/core/VertexArrayObject.h"
#include "vorn/core/VertexElement2.h"

namespace VORN {

class BufferInterface;

class VaoManager {
public:
    VaoManager() = default;
    virtual ~VaoManager();
    VaoManager(const VaoManager&) = delete;
    VaoManager& operator=(const VaoManager&) = delete;

    // An immutable buffer without initial data raises the engine exception. keepAsShadow is
    // accepted for the callers' sake; this engine keeps no shadow copies.
    VertexBufferPacked* createVertexBuffer(const VertexElement2Vec& elements, size_t numVertices, BufferType bufferType,
                                           const void* initialData, bool keepAsShadow);
    IndexBufferPacked* createIndexBuffer(IndexBufferPacked::IndexType indexType, size_t numIndices,
                                         BufferType bufferType, const void* initialData, bool keepAsShadow);
    ConstBufferPacked* createConstBuffer(size_t sizeBytes, BufferType bufferType, const void* initialData,
                                         bool keepAsShadow);
    // Buffers not made here (or already destroyed) raise the engine exception.
    void destroyVertexBuffer(VertexBufferPacked* buffer);
    void destroyIndexBuffer(IndexBufferPacked* buffer);
    void destroyConstBuffer(ConstBufferPacked* buffer);

    VertexArrayObject* createVertexArrayObject(const VertexBufferPackedVec& vertexBuffers,
                                               IndexBufferPacked* indexBuffer, OperationType opType);
    void destroyVertexArrayObject(VertexArrayObject* vao);
    // Tears down one piece of geometry: unmaps its buffers if mapped, then destroys the vertex
    // array object and both buffers. Null parts are skipped.
    void destroyGeometry(VertexArrayObject* vao, VertexBufferPacked* vertexBuffer, IndexBufferPacked* indexBuffer);

    size_t getNumBuffers() const { return mBuffers.size(); }
    size_t getNumVertexArrayObjects() const { return mVaos.size(); }
    bool isLiveBuffer(const BufferPacked* buffer) const { return mBuffers.count(const_cast<BufferPacked*>(buffer)) != 0; }

    // Frames completed; dynamic buffers may be double-buffered per frame by a backend.
    uint32_t getFrameCount() const { return mFrameCount; }
    virtual void _update() { ++mFrameCount; }

    // Told by ConstBufferPacked::bindBuffer.
    virtual void _bindConstBuffer(ConstBufferPacked* buffer, ShaderType stage, uint16_t slot) = 0;

protected:
    virtual BufferInterface* createBufferInterface(size_t sizeBytes, BufferType bufferType) = 0;

private:
    void checkInitialData(BufferType bufferType, const void* initialData, const char* source) const;
    void destroyBuffer(BufferPacked* buffer, const char* source);

    std::unordered_set<BufferPacked*> mBuffers;
    std::unordered_set<VertexArrayObject*> mVaos;
    uint32_t mFrameCount = 0;
};

}  // namespace VORN
