// GPU buffers as the engine hands them out: a number of fixed-size elements, a usage kind, and
// map/unmap or upload to fill them. Vertex, index and constant buffers share this base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vorn/core/RenderSystemTypes.h"
#include "vorn/core/VertexElement2.h"

namespace VORN {

class BufferInterface;
class VaoManager;

enum MappingState {
    MS_UNMAPPED,
    MS_MAPPED,
    MS_PERSISTENT_INCOHERENT,
    MS_PERSISTENT_COHERENT
};

enum UnmapOptions {
    UO_KEEP_PERSISTENT,
    UO_UNMAP_ALL
};

enum BufferPackedTypes {
    BP_TYPE_VERTEX,
    BP_TYPE_INDEX,
    BP_TYPE_CONST,
    BP_TYPE_TEX,
    BP_TYPE_UAV
};

class BufferPacked {
public:
    // Takes ownership of the backend interface; initialData (when given) fills the buffer.
    BufferPacked(VaoManager* vaoManager, BufferType bufferType, size_t numElements, uint32_t bytesPerElement,
                 BufferInterface* bufferInterface, const void* initialData);
    virtual ~BufferPacked();
    BufferPacked(const BufferPacked&) = delete;
    BufferPacked& operator=(const BufferPacked&) = delete;

    virtual BufferPackedTypes getBufferPackedType() const = 0;
    BufferType getBufferType() const { return mBufferType; }
    size_t getNumElements() const { return mNumElements; }
    uint32_t getBytesPerElement() const { return mBytesPerElement; }
    size_t getTotalSizeBytes() const { return mNumElements * mBytesPerElement; }
    VaoManager* _getVaoManager() const { return mVaoManager; }
    BufferInterface* getBufferInterface() const { return mBufferInterface.get(); }

    // Maps elements [elementStart, elementStart + elementCount) for writing. Only dynamic
    // buffers map; a buffer already mapped, or a range past the end, raises the engine exception.
    void* map(size_t elementStart, size_t elementCount, bool bAdvanceFrame = true);
    // Ends the mapping; unmapping a buffer that is not mapped raises the engine exception.
    void unmap(UnmapOptions unmapOption = UO_UNMAP_ALL, size_t flushStartElem = 0, size_t flushSizeElem = 0);
    MappingState getMappingState() const { return mMappingState; }
    bool isCurrentlyMapped() const { return mMappingState != MS_UNMAPPED; }

    // Replaces elements of a default buffer; immutable and dynamic buffers, and ranges past the
    // end, raise the engine exception.
    void upload(const void* data, size_t elementStart, size_t elementCount);

private:
    void checkRange(size_t elementStart, size_t elementCount, const char* source) const;

    VaoManager* mVaoManager;
    BufferType mBufferType;
    size_t mNumElements;
    uint32_t mBytesPerElement;
    std::unique_ptr<BufferInterface> mBufferInterface;
    MappingState mMappingState = MS_UNMAPPED;
};

class VertexBufferPacked : public BufferPacked {
public:
    VertexBufferPacked(VaoManager* vaoManager, const VertexElement2Vec& elements, size_t numVertices,
                       BufferType bufferType, BufferInterface* bufferInterface, const void* initialData);

    BufferPackedTypes getBufferPackedType() const override { return BP_TYPE_VERTEX; }
    const VertexElement2Vec& getVertexElements() const { return mVertexElements; }

private:
    VertexElement2Vec mVertexElements;
};

class IndexBufferPacked : public BufferPacked {
public:
    enum IndexType {
        IT_16BIT,
        IT_32BIT
    };

    IndexBufferPacked(VaoManager* vaoManager, IndexType indexType, size_t numIndices, BufferType bufferType,
                      BufferInterface* bufferInterface, const void* initialData);

    BufferPackedTypes getBufferPackedType() const override { return BP_TYPE_INDEX; }
    IndexType getIndexType() const { return getBytesPerElement() == 2 ? IT_16BIT : IT_32BIT; }
};

class ConstBufferPacked : public BufferPacked {
public:
    ConstBufferPacked(VaoManager* vaoManager, size_t sizeBytes, BufferType bufferType,
                      BufferInterface* bufferInterface, const void* initialData);

    BufferPackedTypes getBufferPackedType() const override { return BP_TYPE_CONST; }

    // Makes the buffer the constant buffer at slot of the given shader stage.
    void bindBuffer(ShaderType stage, uint16_t slot);
    void bindBufferVS(uint16_t slot) { bindBuffer(VertexShader, slot); }
    void bindBufferPS(uint16_t slot) { bindBuffer(PixelShader, slot); }
    void bindBufferGS(uint16_t slot) { bindBuffer(GeometryShader, slot); }
};

}  // namespace VORN
