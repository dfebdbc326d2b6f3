// GPU buffers of the OpenGL backend. Dynamic buffers keep one region per frame in flight (a
// ring of three): each frame maps the next region (whose old contents do not carry over, so a
// map is written in full), and the manager waits on the fence of the frame that used a region
// before handing it out again. With GL 4.4 the regions are
// persistently mapped and coherent, so draws see what was written before them; on 3.3 writes go
// to a copy in memory that is uploaded before every draw while the buffer is mapped.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

#include "vorn/core/BufferInterface.h"
#include "vorn/core/BufferPacked.h"
#include "vorn/core/PixelFormat.h"
#include "vorn/core/VaoManager.h"

namespace VORN {

class AsyncTicket;
class GL3PlusVaoManager;

class GL3PlusBufferInterface : public BufferInterface {
public:
    static constexpr uint32_t kDynamicFrames = 3;

    GL3PlusBufferInterface(GL3PlusVaoManager* manager, size_t sizeBytes, BufferType bufferType);
    ~GL3PlusBufferInterface() override;

    void* map(size_t byteStart, size_t byteCount) override;
    void unmap() override;
    void upload(const void* data, size_t byteStart, size_t byteCount) override;
    void read(void* out, size_t byteStart, size_t byteCount) const override;

    GLuint getVboName() const { return mVbo; }
    // Byte offset of the region the current frame draws from.
    size_t getRegionOffset() const { return mRegion * mSize; }
    size_t getSize() const { return mSize; }
    // Makes pending writes of a mapped in-memory copy visible to the GPU.
    void _flushMapped();
    void _forgetMapping() { mMapCount = 0; }

private:
    bool isDynamic() const { return mBufferType >= BT_DYNAMIC_DEFAULT; }

    GL3PlusVaoManager* mManager;
    size_t mSize;
    BufferType mBufferType;
    GLuint mVbo = 0;
    uint32_t mRegion = 0;
    uint8_t* mPersistent = nullptr;
    std::vector<uint8_t> mShadow;
    size_t mMapStart = 0;
    size_t mMapCount = 0;
};

// The OpenGL side of a buffer made by the OpenGL backend.
inline GL3PlusBufferInterface* glInterface(const BufferPacked* buffer)
{
    return static_cast<GL3PlusBufferInterface*>(buffer->getBufferInterface());
}

// A buffer the shaders read as a texture (samplerBuffer), in texels of a pixel format.
class TexBufferPacked : public BufferPacked {
public:
    TexBufferPacked(VaoManager* vaoManager, size_t sizeBytes, BufferType bufferType, BufferInterface* bufferInterface,
                    PixelFormat format);
    ~TexBufferPacked() override;
    BufferPackedTypes getBufferPackedType() const override { return BP_TYPE_TEX; }
    PixelFormat getPixelFormat() const { return mFormat; }

    // Binds bytes [offset, offset + sizeBytes) (0: to the end) at a texture unit.
    void bindBuffer(uint16_t slot, size_t offset = 0, size_t sizeBytes = 0);
    void bindBufferVS(uint16_t slot, size_t offset = 0, size_t sizeBytes = 0) { bindBuffer(slot, offset, sizeBytes); }
    void bindBufferPS(uint16_t slot, size_t offset = 0, size_t sizeBytes = 0) { bindBuffer(slot, offset, sizeBytes); }

private:
    PixelFormat mFormat;
    GLuint mTexture = 0;
};

// A buffer compute shaders read and write (a shader storage buffer).
class UavBufferPacked : public BufferPacked {
public:
    UavBufferPacked(VaoManager* vaoManager, size_t numElements, uint32_t bytesPerElement, uint32_t bindFlags,
                    BufferInterface* bufferInterface, const void* initialData);
    BufferPackedTypes getBufferPackedType() const override { return BP_TYPE_UAV; }
    uint32_t getBindFlags() const { return mBindFlags; }

    // Replaces bytes (the buffer is a default buffer).
    void uploadBytes(const void* data, size_t byteStart, size_t byteCount);
    // Starts reading elements back; the ticket says when they have arrived.
    std::shared_ptr<AsyncTicket> readRequest(size_t elementStart, size_t elementCount);

private:
    uint32_t mBindFlags;
};

class GL3PlusVaoManager : public VaoManager {
public:
    explicit GL3PlusVaoManager(bool persistentMapping);
    ~GL3PlusVaoManager() override;

    void _update() override;
    void _bindConstBuffer(ConstBufferPacked* buffer, ShaderType stage, uint16_t slot) override;

    TexBufferPacked* createTexBuffer(PixelFormat format, size_t sizeBytes, BufferType bufferType,
                                     const void* initialData, bool keepAsShadow);
    void destroyTexBuffer(TexBufferPacked* buffer);
    UavBufferPacked* createUavBuffer(size_t numElements, uint32_t bytesPerElement, uint32_t bindFlags,
                                     const void* initialData, bool keepAsShadow);
    void destroyUavBuffer(UavBufferPacked* buffer);
    size_t getNumTexAndUavBuffers() const { return mOwnBuffers.size(); }

    // Offsets of UAV buffer slices are multiples of this.
    uint32_t getUavBufferAlignment() const { return mUavAlignment; }
    size_t getUavBufferMaxSize() const { return mUavMaxSize; }
    uint32_t getConstBufferAlignment() const { return mConstAlignment; }
    size_t getConstBufferMaxSize() const { return mConstMaxSize; }
    size_t getTexBufferMaxSize() const { return mTexMaxSize; }
    uint32_t getTexBufferAlignment() const { return mTexAlignment; }
    void _setTexBufferAlignment(uint32_t alignment) { mTexAlignment = std::max<uint32_t>(alignment, 16); }
    void _setLimits(uint32_t constAlignment, size_t constMax, size_t texMax, uint32_t uavAlignment, size_t uavMax);

    bool usesPersistentMapping() const { return mPersistent; }
    // Decided once the context is known, before the first buffer is made.
    void _setPersistentMapping(bool persistent) { mPersistent = persistent; }
    // Called before each draw: mapped in-memory copies reach the GPU.
    void _flushMappedBuffers();
    void _notifyMapped(GL3PlusBufferInterface* buffer, bool mapped);
    // The ring region every dynamic buffer uses in this frame.
    uint32_t getDynamicRegion() const { return getFrameCount() % GL3PlusBufferInterface::kDynamicFrames; }

protected:
    BufferInterface* createBufferInterface(size_t sizeBytes, BufferType bufferType) override;

private:
    bool mPersistent;
    uint32_t mConstAlignment = 256;
    size_t mConstMaxSize = 65536;
    size_t mTexMaxSize = 65536 * 16;
    uint32_t mTexAlignment = 256;
    uint32_t mUavAlignment = 256;
    size_t mUavMaxSize = 128u << 20;
    std::array<GLsync, GL3PlusBufferInterface::kDynamicFrames> mFences{};
    std::unordered_set<GL3PlusBufferInterface*> mMapped;
    std::unordered_set<BufferPacked*> mOwnBuffers;
};

}  // namespace VORN
