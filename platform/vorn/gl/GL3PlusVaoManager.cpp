/*
 * Manages the bytes behind the engine's GL buffers, and the texture and UAV buffers built on them.
 * A dynamic buffer holds kDynamicFrames copies of its data, called regions, so the CPU fills one
 * while the GPU may still read the others; _update fences the region just used and waits for the
 * next. Mapping gives either a persistent pointer into GL memory or a CPU shadow. Shadow bytes
 * reach GL at unmap, or earlier when something is bound while the buffer is still mapped, which is
 * why the manager tracks mapped buffers.
 */
#include "vorn/gl/GL3PlusVaoManager.h"

#include <cstring>

#include "vorn/core/Exception.h"
#include "vorn/core/PixelUtil.h"
#include "vorn/gl/HlmsCompute.h"

namespace VORN {

// ---- Buffer bytes -------------------------------------------------------------------------------

GL3PlusBufferInterface::GL3PlusBufferInterface(GL3PlusVaoManager* manager, size_t sizeBytes, BufferType bufferType)
    : mManager(manager), mSize(sizeBytes), mBufferType(bufferType)
{
    glGenBuffers(1, &mVbo);
    glBindBuffer(GL_COPY_WRITE_BUFFER, mVbo);
    // A dynamic buffer of 256 bytes takes 768 if there are three regions. The minimum of 1 covers
    // empty buffers, since GL refuses immutable storage or a mapped range of size zero.
    const size_t total = std::max<size_t>(1, isDynamic() ? mSize * kDynamicFrames : mSize);
    if (isDynamic() && manager->usesPersistentMapping()) {
        // Coherent mapping makes CPU writes visible to later GL commands without an explicit
        // flush, so the persistent path has none. The read bit is what allows read() to copy
        // straight from the pointer.
        const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        // The storage must be created with every flag the mapping uses. The dynamic-storage bit is
        // added here only, because it is not a valid flag for glMapBufferRange.
        glBufferStorage(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(total), nullptr,
                        flags | GL_DYNAMIC_STORAGE_BIT);
        mPersistent = static_cast<uint8_t*>(
            glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(total), flags));
        if (!mPersistent)
            VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "Cannot map a persistent buffer",
                        "GL3PlusBufferInterface::GL3PlusBufferInterface");
    } else {
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(total), nullptr,
                     isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        // The shadow holds a single region, so offsets into it never include the region offset.
        if (isDynamic())
            mShadow.assign(mSize, 0);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GL3PlusBufferInterface::~GL3PlusBufferInterface()
{
    // Takes the buffer out of the manager's mapped set; otherwise the next _flushMappedBuffers
    // would call into a deleted object.
    if (mMapCount && !mPersistent)
        mManager->_notifyMapped(this, false);
    if (mPersistent) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, mVbo);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    glDeleteBuffers(1, &mVbo);
}

void* GL3PlusBufferInterface::map(size_t byteStart, size_t byteCount)
{
    // The region is chosen at map time. A dynamic buffer that is not mapped again in a later frame
    // goes on using the region it last wrote, so its content stays valid.
    if (isDynamic())
        mRegion = mManager->getDynamicRegion();
    mMapStart = byteStart;
    mMapCount = byteCount;
    // Writes through this pointer land in GL memory directly, so the buffer is not registered for
    // flushing.
    if (mPersistent)
        return mPersistent + getRegionOffset() + byteStart;
    // An empty mapping has nothing to copy and is not registered.
    if (byteCount)
        mManager->_notifyMapped(this, true);
    return mShadow.data() + byteStart;
}

void GL3PlusBufferInterface::_flushMapped()
{
    // Can run several times during one mapping: the mapping stays open, and each call sends the
    // full mapped range again, including bytes written since the last call.
    if (mPersistent || mMapCount == 0)
        return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, mVbo);
    // The target offset includes the region and the source offset does not. With 256-byte regions,
    // region 2 and a map start of 64, shadow byte 64 goes to buffer byte 576.
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(getRegionOffset() + mMapStart),
                    static_cast<GLsizeiptr>(mMapCount), mShadow.data() + mMapStart);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void GL3PlusBufferInterface::unmap()
{
    // Has to come before the count is cleared, since a count of zero makes the flush return
    // without copying.
    _flushMapped();
    mManager->_notifyMapped(this, false);
    mMapCount = 0;
}

void GL3PlusBufferInterface::upload(const void* data, size_t byteStart, size_t byteCount)
{
    if (byteCount == 0)
        return;
    // Persistent memory is written by the CPU at once, with no wait for the GPU, and in all
    // regions, including those that earlier frames may still be reading.
    if (mPersistent) {
        // Initial data of a dynamic buffer: every region starts with it.
        for (uint32_t region = 0; region < kDynamicFrames; ++region)
            std::memcpy(mPersistent + region * mSize + byteStart, data, byteCount);
        return;
    }
    // Keeps the shadow in step, so that a later mapping which writes only part of its range does
    // not send old bytes back over this data.
    if (!mShadow.empty())
        std::memcpy(mShadow.data() + byteStart, data, byteCount);
    glBindBuffer(GL_COPY_WRITE_BUFFER, mVbo);
    // Every region receives the data, so it is found whichever region is current when the buffer
    // is next bound.
    const uint32_t regions = isDynamic() ? kDynamicFrames : 1;
    for (uint32_t region = 0; region < regions; ++region)
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(region * mSize + byteStart),
                        static_cast<GLsizeiptr>(byteCount), data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void GL3PlusBufferInterface::read(void* out, size_t byteStart, size_t byteCount) const
{
    if (byteCount == 0)
        return;
    // Waits until the GPU has finished all earlier commands. The persistent path needs this
    // because memcpy is not a GL command and would not wait for GPU writes by itself. It stalls
    // the caller, so it is costly inside a frame.
    glFinish();
    if (mPersistent) {
        std::memcpy(out, mPersistent + getRegionOffset() + byteStart, byteCount);
        return;
    }
    glBindBuffer(GL_COPY_READ_BUFFER, mVbo);
    glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(getRegionOffset() + byteStart),
                       static_cast<GLsizeiptr>(byteCount), out);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
}

// ---- Texture and UAV buffers ----------------------------------------------------------------------

namespace {

GLenum texBufferFormat(PixelFormat format)
{
    // A buffer texture views raw bytes with no transfer conversion, so the memory order must
    // already match GL's. PF_A8B8G8R8 lies in memory as R, G, B, A, which is what GL_RGBA8
    // expects; the BGRA formats would come out with red and blue exchanged.
    switch (format) {
    case PF_FLOAT32_RGBA: return GL_RGBA32F;
    case PF_FLOAT16_RGBA: return GL_RGBA16F;
    case PF_FLOAT32_R: return GL_R32F;
    case PF_FLOAT16_R: return GL_R16F;
    case PF_A8B8G8R8: return GL_RGBA8;
    default:
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Texture buffers take float or RGBA8 texels",
                    "TexBufferPacked::TexBufferPacked");
    }
}

}  // namespace

TexBufferPacked::TexBufferPacked(VaoManager* vaoManager, size_t sizeBytes, BufferType bufferType,
                                 BufferInterface* bufferInterface, PixelFormat format)
    : BufferPacked(vaoManager, bufferType, sizeBytes, 1, bufferInterface, nullptr), mFormat(format)
{
    // Called only for its exception: an unsupported format fails at creation, before a texture
    // name is made, and not at the first bind.
    texBufferFormat(format);
    glGenTextures(1, &mTexture);
}

TexBufferPacked::~TexBufferPacked()
{
    glDeleteTextures(1, &mTexture);
}

void TexBufferPacked::bindBuffer(uint16_t slot, size_t offset, size_t sizeBytes)
{
    auto* gl = glInterface(this);
    // Flushes every mapped buffer, not just this one, so shadow bytes written so far are in GL
    // before the draw or dispatch that follows.
    static_cast<GL3PlusVaoManager*>(_getVaoManager())->_flushMappedBuffers();
    // A size of 0, or one reaching past the end, means the rest of the buffer. With 1024 bytes in
    // total and an offset of 256, sizes of 0 and 900 both become 768.
    if (sizeBytes == 0 || offset + sizeBytes > getTotalSizeBytes())
        sizeBytes = getTotalSizeBytes() - std::min(offset, getTotalSizeBytes());
    glActiveTexture(GL_TEXTURE0 + slot);
    glBindTexture(GL_TEXTURE_BUFFER, mTexture);
    const size_t start = gl->getRegionOffset() + offset;
    // When the view begins at byte 0 and covers a full region, the entire buffer is attached with
    // the older call, which needs no range support. Texel indices are the same either way.
    if (start == 0 && sizeBytes == gl->getSize() && gl->getRegionOffset() == 0) {
        glTexBuffer(GL_TEXTURE_BUFFER, texBufferFormat(mFormat), gl->getVboName());
    } else {
        // Ranges are GL 4.3 (or ARB_texture_buffer_range); every driver that gives a 3.3
        // context on this platform has one of them.
        glTexBufferRange(GL_TEXTURE_BUFFER, texBufferFormat(mFormat), gl->getVboName(), static_cast<GLintptr>(start),
                         static_cast<GLsizeiptr>(std::max<size_t>(sizeBytes, 1)));
    }
    // Unit 0 is made active again because other code, such as the pixel buffer locks, binds
    // textures on whichever unit is current.
    glActiveTexture(GL_TEXTURE0);
}

UavBufferPacked::UavBufferPacked(VaoManager* vaoManager, size_t numElements, uint32_t bytesPerElement,
                                 uint32_t bindFlags, BufferInterface* bufferInterface, const void* initialData)
    : BufferPacked(vaoManager, BT_DEFAULT, numElements, bytesPerElement, bufferInterface, initialData),
      mBindFlags(bindFlags)
{
}

void UavBufferPacked::uploadBytes(const void* data, size_t byteStart, size_t byteCount)
{
    // Subtracting after the first test avoids the overflow that start + count could have. Of 100
    // bytes, start 80 with count 30 fails because 30 > 20, while start 100 with count 0 passes and
    // uploads nothing.
    if (byteStart > getTotalSizeBytes() || byteCount > getTotalSizeBytes() - byteStart)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The range lies outside the buffer", "UavBufferPacked::uploadBytes");
    getBufferInterface()->upload(data, byteStart, byteCount);
}

std::shared_ptr<AsyncTicket> UavBufferPacked::readRequest(size_t elementStart, size_t elementCount)
{
    if (elementStart > getNumElements() || elementCount > getNumElements() - elementStart)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The range lies outside the buffer", "UavBufferPacked::readRequest");
    // Elements become bytes here: with 16-byte elements, start 4 and count 10 give offset 64 and
    // length 160. No region offset is added, which fits buffers created as BT_DEFAULT.
    return std::make_shared<AsyncTicket>(glInterface(this)->getVboName(), elementStart * getBytesPerElement(),
                                         elementCount * getBytesPerElement());
}

// ---- Manager ----------------------------------------------------------------------------------------

GL3PlusVaoManager::GL3PlusVaoManager(bool persistentMapping) : mPersistent(persistentMapping) {}

GL3PlusVaoManager::~GL3PlusVaoManager()
{
    // Buffers still mapped when the manager goes must not report back to it.
    for (GL3PlusBufferInterface* buffer : mMapped)
        buffer->_forgetMapping();
    mMapped.clear();
    // Frees the texture and UAV buffers that nobody destroyed explicitly; pointers to them held
    // elsewhere are invalid from here on.
    for (BufferPacked* buffer : mOwnBuffers)
        delete buffer;
    mOwnBuffers.clear();
    for (GLsync& fence : mFences) {
        if (fence)
            glDeleteSync(fence);
        fence = nullptr;
    }
}

void GL3PlusVaoManager::_setLimits(uint32_t constAlignment, size_t constMax, size_t texMax, uint32_t uavAlignment,
                                   size_t uavMax)
{
    // Alignments are raised to at least 16: a driver value of 4 becomes 16, while 256 stays 256.
    // The size limits are stored as given.
    mConstAlignment = std::max<uint32_t>(constAlignment, 16);
    mConstMaxSize = constMax;
    mTexMaxSize = texMax;
    mUavAlignment = std::max<uint32_t>(uavAlignment, 16);
    mUavMaxSize = uavMax;
}

BufferInterface* GL3PlusVaoManager::createBufferInterface(size_t sizeBytes, BufferType bufferType)
{
    // The manager keeps no list of these; it learns of one only while it is mapped through a
    // shadow. Ownership passes to the caller.
    return new GL3PlusBufferInterface(this, sizeBytes, bufferType);
}

void GL3PlusVaoManager::_update()
{
    // This frame's region may be written again three frames on: fence it, then make sure the
    // GPU is done with the region the next frame hands out.
    GLsync& done = mFences[getDynamicRegion()];
    if (done)
        glDeleteSync(done);
    // The fence must be placed before the base update moves to another region: it stands for all
    // commands issued so far, including this frame's reads of the region being left.
    done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    VaoManager::_update();
    GLsync& next = mFences[getDynamicRegion()];
    // Empty during the first frames, when the coming region has not been used yet, so there is no
    // wait.
    if (next) {
        // Each try waits up to one second (the timeout is in nanoseconds) and repeats on timeout
        // only, so a failed wait also ends the loop. The flush bit pushes the fence to the GPU; an
        // unsubmitted fence might never signal.
        while (glClientWaitSync(next, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(next);
        next = nullptr;
    }
}

void GL3PlusVaoManager::_bindConstBuffer(ConstBufferPacked* buffer, ShaderType /*stage*/, uint16_t slot)
{
    // Uniform-buffer binding points are shared by all stages in OpenGL.
    auto* gl = glInterface(buffer);
    // The buffer may still be mapped at this point, so its shadow bytes are sent first.
    gl->_flushMapped();
    // Binding another buffer to the same slot replaces this one, even if the call names a
    // different stage. The size is at least 1 because GL rejects an empty range.
    glBindBufferRange(GL_UNIFORM_BUFFER, slot, gl->getVboName(), static_cast<GLintptr>(gl->getRegionOffset()),
                      static_cast<GLsizeiptr>(std::max<size_t>(buffer->getTotalSizeBytes(), 1)));
}

TexBufferPacked* GL3PlusVaoManager::createTexBuffer(PixelFormat format, size_t sizeBytes, BufferType bufferType,
                                                    const void* initialData, bool /*keepAsShadow*/)
{
    auto* buffer = new TexBufferPacked(this, sizeBytes, bufferType, createBufferInterface(sizeBytes, bufferType), format);
    // Goes through upload, so a dynamic buffer starts with the same data in all its regions.
    if (initialData)
        buffer->getBufferInterface()->upload(initialData, 0, sizeBytes);
    mOwnBuffers.insert(buffer);
    return buffer;
}

void GL3PlusVaoManager::destroyTexBuffer(TexBufferPacked* buffer)
{
    if (!buffer)
        return;
    // The lookup uses only the pointer's value and comes before the delete, so a pointer the set
    // does not hold raises the exception without being dereferenced. Null is accepted and ignored.
    if (!mOwnBuffers.erase(buffer))
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The buffer was not made by this manager or is already destroyed",
                    "GL3PlusVaoManager::destroyTexBuffer");
    delete buffer;
}

UavBufferPacked* GL3PlusVaoManager::createUavBuffer(size_t numElements, uint32_t bytesPerElement, uint32_t bindFlags,
                                                    const void* initialData, bool /*keepAsShadow*/)
{
    // The storage is elements times stride, so 1000 elements of 16 bytes take 16000. Unlike
    // createTexBuffer, the initial data is handed to the buffer's constructor and not uploaded
    // here.
    auto* buffer = new UavBufferPacked(this, numElements, bytesPerElement, bindFlags,
                                       createBufferInterface(numElements * bytesPerElement, BT_DEFAULT), initialData);
    mOwnBuffers.insert(buffer);
    return buffer;
}

void GL3PlusVaoManager::destroyUavBuffer(UavBufferPacked* buffer)
{
    if (!buffer)
        return;
    // Texture and UAV buffers share one ownership set, so erasing the entry here also keeps the
    // manager's destructor from deleting the buffer a second time.
    if (!mOwnBuffers.erase(buffer))
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The buffer was not made by this manager or is already destroyed",
                    "GL3PlusVaoManager::destroyUavBuffer");
    delete buffer;
}

void GL3PlusVaoManager::_flushMappedBuffers()
{
    // _flushMapped must not add or remove entries, since the set is being walked. Buffers stay
    // registered afterwards, because they are still mapped.
    for (GL3PlusBufferInterface* buffer : mMapped)
        buffer->_flushMapped();
}

void GL3PlusVaoManager::_notifyMapped(GL3PlusBufferInterface* buffer, bool mapped)
{
    // Being a set, it holds a buffer once however often it is mapped. Erasing one that was never
    // added does nothing, which unmap relies on for persistent buffers and empty mappings.
    if (mapped)
        mMapped.insert(buffer);
    else
        mMapped.erase(buffer);
}

}  // namespace VORN
