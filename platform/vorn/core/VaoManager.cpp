/*
 * Creates buffers and vertex array objects and records each in one of two sets, which own them. A
 * create call for a buffer checks the initial data, asks the backend for storage sized in bytes,
 * wraps it in a packed buffer and registers the pointer. A destroy call looks the pointer up
 * first, so an unregistered one raises the engine exception before it is deleted. Whatever is
 * still registered at the end is deleted by the destructor, so callers must not delete these
 * pointers themselves.
 */
#include "vorn/core/VaoManager.h"

#include "vorn/core/BufferInterface.h"
#include "vorn/core/Exception.h"

namespace VORN {

// Vertex array objects go before the buffers they were built from. The derived backend part is
// already gone here, so a virtual call made on this manager during these deletes would not reach
// the backend's overrides.
VaoManager::~VaoManager()
{
    for (VertexArrayObject* vao : mVaos)
        delete vao;
    for (BufferPacked* buffer : mBuffers)
        delete buffer;
}

// Called before storage is requested, so a refused request leaves nothing to undo. Types other
// than immutable pass with null data.
void VaoManager::checkInitialData(BufferType bufferType, const void* initialData, const char* source) const
{
    if (bufferType == BT_IMMUTABLE && !initialData)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Immutable buffers need their data at creation", source);
}

VertexBufferPacked* VaoManager::createVertexBuffer(const VertexElement2Vec& elements, size_t numVertices,
                                                   BufferType bufferType, const void* initialData,
                                                   bool /*keepAsShadow*/)
{
    checkInitialData(bufferType, initialData, "VaoManager::createVertexBuffer");
    auto* buffer = new VertexBufferPacked(this, elements, numVertices, bufferType,
                                          createBufferInterface(vertexSize(elements) * numVertices, bufferType),
                                          initialData);
    mBuffers.insert(buffer);
    return buffer;
}

IndexBufferPacked* VaoManager::createIndexBuffer(IndexBufferPacked::IndexType indexType, size_t numIndices,
                                                 BufferType bufferType, const void* initialData, bool /*keepAsShadow*/)
{
    checkInitialData(bufferType, initialData, "VaoManager::createIndexBuffer");
    // 300 indices take 600 bytes at 16 bits and 1200 otherwise.
    const size_t bytes = numIndices * (indexType == IndexBufferPacked::IT_16BIT ? 2 : 4);
    auto* buffer = new IndexBufferPacked(this, indexType, numIndices, bufferType,
                                         createBufferInterface(bytes, bufferType), initialData);
    mBuffers.insert(buffer);
    return buffer;
}

ConstBufferPacked* VaoManager::createConstBuffer(size_t sizeBytes, BufferType bufferType, const void* initialData,
                                                 bool /*keepAsShadow*/)
{
    checkInitialData(bufferType, initialData, "VaoManager::createConstBuffer");
    auto* buffer = new ConstBufferPacked(this, sizeBytes, bufferType, createBufferInterface(sizeBytes, bufferType),
                                         initialData);
    mBuffers.insert(buffer);
    return buffer;
}

void VaoManager::destroyBuffer(BufferPacked* buffer, const char* source)
{
    if (!buffer)
        return;
    // The lookup compares addresses only, so a pointer that is no longer registered raises the
    // exception without being dereferenced.
    auto it = mBuffers.find(buffer);
    if (it == mBuffers.end())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The buffer was not made by this manager or is already destroyed",
                    source);
    mBuffers.erase(it);
    delete buffer;
}

void VaoManager::destroyVertexBuffer(VertexBufferPacked* buffer)
{
    destroyBuffer(buffer, "VaoManager::destroyVertexBuffer");
}

void VaoManager::destroyIndexBuffer(IndexBufferPacked* buffer)
{
    destroyBuffer(buffer, "VaoManager::destroyIndexBuffer");
}

void VaoManager::destroyConstBuffer(ConstBufferPacked* buffer)
{
    destroyBuffer(buffer, "VaoManager::destroyConstBuffer");
}

VertexArrayObject* VaoManager::createVertexArrayObject(const VertexBufferPackedVec& vertexBuffers,
                                                       IndexBufferPacked* indexBuffer, OperationType opType)
{
    auto* vao = new VertexArrayObject(vertexBuffers, indexBuffer, opType);
    mVaos.insert(vao);
    return vao;
}

void VaoManager::destroyVertexArrayObject(VertexArrayObject* vao)
{
    if (!vao)
        return;
    auto it = mVaos.find(vao);
    if (it == mVaos.end())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The vertex array object was not made by this manager",
                    "VaoManager::destroyVertexArrayObject");
    mVaos.erase(it);
    delete vao;
}

void VaoManager::destroyGeometry(VertexArrayObject* vao, VertexBufferPacked* vertexBuffer,
                                 IndexBufferPacked* indexBuffer)
{
    // Both pointers are dereferenced here, before destroyBuffer looks them up, so each must be
    // null or a live buffer.
    if (vertexBuffer && vertexBuffer->isCurrentlyMapped())
        vertexBuffer->unmap();
    if (indexBuffer && indexBuffer->isCurrentlyMapped())
        indexBuffer->unmap();
    // The vertex array object goes before its buffers. If it is not registered, the exception
    // leaves both buffers registered, though already unmapped.
    if (vao)
        destroyVertexArrayObject(vao);
    if (vertexBuffer)
        destroyVertexBuffer(vertexBuffer);
    if (indexBuffer)
        destroyIndexBuffer(indexBuffer);
}

}  // namespace VORN
