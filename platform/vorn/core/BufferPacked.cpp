/*
 * Checks access to GPU buffers, turns element ranges into byte ranges and passes them to the
 * backend interface, which does the actual work. The buffer type decides the route: dynamic
 * buffers go through map() and unmap(), default ones through upload(). The mapping state links the
 * first two, since map() needs an unmapped buffer and unmap() a mapped one. The derived classes
 * mainly choose the element size.
 */
#include "vorn/core/BufferPacked.h"

#include "vorn/core/BufferInterface.h"
#include "vorn/core/Exception.h"
#include "vorn/core/VaoManager.h"

namespace VORN {

BufferPacked::BufferPacked(VaoManager* vaoManager, BufferType bufferType, size_t numElements,
                           uint32_t bytesPerElement, BufferInterface* bufferInterface, const void* initialData)
    : mVaoManager(vaoManager),
      mBufferType(bufferType),
      mNumElements(numElements),
      mBytesPerElement(bytesPerElement),
      mBufferInterface(bufferInterface)
{
    // The interface gets its back pointer before the first upload. The derived part does not exist
    // yet at this point, so the backend must not call getBufferPackedType(), which is still pure
    // virtual.
    if (mBufferInterface) {
        mBufferInterface->_setBufferPacked(this);
        // Goes to the interface directly because upload() refuses everything but BT_DEFAULT; this
        // way other buffer types can start with data too.
        if (initialData)
            mBufferInterface->upload(initialData, 0, getTotalSizeBytes());
    }
}

// Defined here, where BufferInterface is complete, because unique_ptr must be able to delete it.
BufferPacked::~BufferPacked() = default;

void BufferPacked::checkRange(size_t elementStart, size_t elementCount, const char* source) const
{
    // Subtracting instead of adding start and count avoids overflow, and the first test keeps the
    // subtraction from wrapping. With 10 elements, start 8 and count 3 fails because 3 > 2, while
    // start 10 with count 0 passes.
    if (elementStart > mNumElements || elementCount > mNumElements - elementStart)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The range lies outside the buffer", source);
}

void* BufferPacked::map(size_t elementStart, size_t elementCount, bool /*bAdvanceFrame*/)
{
    // Relies on the dynamic types following the others in BufferType.
    if (mBufferType < BT_DYNAMIC_DEFAULT)
        VORN_EXCEPT(Exception::ERR_INVALID_CALL, "Only dynamic buffers can be mapped", "BufferPacked::map");
    if (mMappingState != MS_UNMAPPED)
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "The buffer is already mapped", "BufferPacked::map");
    checkRange(elementStart, elementCount, "BufferPacked::map");
    void* data = mBufferInterface->map(elementStart * mBytesPerElement, elementCount * mBytesPerElement);
    // Set only after the backend call, so a map that throws leaves the buffer unmapped.
    mMappingState = mBufferType == BT_DYNAMIC_DEFAULT ? MS_MAPPED
                    : mBufferType == BT_DYNAMIC_PERSISTENT ? MS_PERSISTENT_INCOHERENT
                                                           : MS_PERSISTENT_COHERENT;
    return data;
}

void BufferPacked::unmap(UnmapOptions unmapOption, size_t /*flushStartElem*/, size_t /*flushSizeElem*/)
{
    if (mMappingState == MS_UNMAPPED)
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "The buffer is not mapped", "BufferPacked::unmap");
    // Persistent buffers may stay mapped between frames when asked to.
    if (unmapOption == UO_KEEP_PERSISTENT && mBufferType >= BT_DYNAMIC_PERSISTENT)
        return;
    mBufferInterface->unmap();
    mMappingState = MS_UNMAPPED;
}

void BufferPacked::upload(const void* data, size_t elementStart, size_t elementCount)
{
    if (mBufferType != BT_DEFAULT)
        VORN_EXCEPT(Exception::ERR_INVALID_CALL, "Only default buffers take uploads; dynamic ones are mapped",
                    "BufferPacked::upload");
    checkRange(elementStart, elementCount, "BufferPacked::upload");
    mBufferInterface->upload(data, elementStart * mBytesPerElement, elementCount * mBytesPerElement);
}

VertexBufferPacked::VertexBufferPacked(VaoManager* vaoManager, const VertexElement2Vec& elements, size_t numVertices,
                                       BufferType bufferType, BufferInterface* bufferInterface, const void* initialData)
    : BufferPacked(vaoManager, bufferType, numVertices, static_cast<uint32_t>(vertexSize(elements)), bufferInterface,
                   initialData),
      mVertexElements(elements)
{
}

IndexBufferPacked::IndexBufferPacked(VaoManager* vaoManager, IndexType indexType, size_t numIndices,
                                     BufferType bufferType, BufferInterface* bufferInterface, const void* initialData)
    : BufferPacked(vaoManager, bufferType, numIndices, indexType == IT_16BIT ? 2u : 4u, bufferInterface, initialData)
{
}

// One element is one byte, so map() and upload() ranges on a constant buffer are in bytes.
ConstBufferPacked::ConstBufferPacked(VaoManager* vaoManager, size_t sizeBytes, BufferType bufferType,
                                     BufferInterface* bufferInterface, const void* initialData)
    : BufferPacked(vaoManager, bufferType, sizeBytes, 1, bufferInterface, initialData)
{
}

void ConstBufferPacked::bindBuffer(ShaderType stage, uint16_t slot)
{
    if (VaoManager* manager = _getVaoManager())
        manager->_bindConstBuffer(this, stage, slot);
}

}  // namespace VORN
