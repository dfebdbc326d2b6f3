/*
 * Hands out mapped GPU buffers for per-draw data, one constant buffer and one texture buffer at a
 * time, from two lists that grow on demand. Writers advance the current pointers, and the space
 * left is measured from them. Unmapping is what moves a list on to its next buffer, so buffers
 * filled earlier in the frame are not mapped again until frameEnded rewinds both lists. Mapping
 * needs a VAO manager, which _changeRenderSystem sets.
 */
#include "vorn/gl/HlmsBufferManager.h"

#include <algorithm>

#include "vorn/core/BufferPacked.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/GL3PlusVaoManager.h"

namespace VORN {

HlmsBufferManager::HlmsBufferManager(HlmsTypes type, const std::string& typeName, Archive* dataFolder,
                                     ArchiveVec* libraryFolders)
    : Hlms(type, typeName, dataFolder, libraryFolders)
{
}

HlmsBufferManager::~HlmsBufferManager()
{
    destroyAllBuffers();
}

void HlmsBufferManager::_changeRenderSystem(RenderSystem* newRs)
{
    // The buffers came from the old VAO manager, so they must go back to it before mVaoManager
    // changes. With a null or non-GL render system the pointer then stays null.
    destroyAllBuffers();
    mVaoManager = nullptr;
    if (auto* gl = dynamic_cast<GL3PlusRenderSystem*>(newRs)) {
        mVaoManager = static_cast<GL3PlusVaoManager*>(gl->getVaoManager());
        mTextureBufferDefaultSize = std::min<size_t>(mVaoManager->getTexBufferMaxSize(), 4u << 20);
    }
    Hlms::_changeRenderSystem(newRs);
}

void HlmsBufferManager::destroyAllBuffers()
{
    // Unmapping looks the buffer up by the current index, so it has to come before the lists are
    // emptied.
    unmapConstBuffer();
    unmapTexBuffer();
    if (mVaoManager) {
        for (ConstBufferPacked* buffer : mConstBuffers)
            mVaoManager->destroyConstBuffer(buffer);
        for (TexBufferPacked* buffer : mTexBuffers)
            mVaoManager->destroyTexBuffer(buffer);
    }
    mConstBuffers.clear();
    mTexBuffers.clear();
    mCurrentConstBuffer = 0;
    mCurrentTexBuffer = 0;
    mTexLastOffset = 0;
}

uint32_t* HlmsBufferManager::mapNextConstBuffer()
{
    unmapConstBuffer();
    if (mCurrentConstBuffer >= mConstBuffers.size()) {
        const size_t size = std::min<size_t>(mVaoManager->getConstBufferMaxSize(), 65536);
        mConstBuffers.push_back(mVaoManager->createConstBuffer(size, BT_DYNAMIC_PERSISTENT, nullptr, false));
    }
    ConstBufferPacked* buffer = mConstBuffers[mCurrentConstBuffer];
    mStartMappedConstBuffer = static_cast<uint32_t*>(buffer->map(0, buffer->getNumElements()));
    mCurrentMappedConstBuffer = mStartMappedConstBuffer;
    mCurrentConstBufferSize = buffer->getNumElements();
    buffer->bindBufferVS(kPerDrawConstSlot);
    buffer->bindBufferPS(kPerDrawConstSlot);
    return mStartMappedConstBuffer;
}

void HlmsBufferManager::unmapConstBuffer()
{
    if (mStartMappedConstBuffer) {
        mConstBuffers[mCurrentConstBuffer]->unmap(UO_UNMAP_ALL);
        // Moving on here keeps the next map from overwriting records that draws of this frame
        // still read.
        ++mCurrentConstBuffer;
        mStartMappedConstBuffer = nullptr;
        mCurrentMappedConstBuffer = nullptr;
        mCurrentConstBufferSize = 0;
    }
}

float* HlmsBufferManager::mapNextTexBuffer(size_t minimumSizeBytes)
{
    unmapTexBuffer();
    // Buffers too small for the request are passed over and stay unused until the frame ends. If
    // all are 4 MiB and 6 MiB are asked for, each is skipped and a new 6 MiB buffer is made.
    while (mCurrentTexBuffer < mTexBuffers.size() &&
           mTexBuffers[mCurrentTexBuffer]->getTotalSizeBytes() < minimumSizeBytes)
        ++mCurrentTexBuffer;
    if (mCurrentTexBuffer >= mTexBuffers.size()) {
        const size_t size = std::max(mTextureBufferDefaultSize, minimumSizeBytes);
        mTexBuffers.push_back(mVaoManager->createTexBuffer(PF_FLOAT32_RGBA, size, BT_DYNAMIC_PERSISTENT, nullptr, false));
        mCurrentTexBuffer = mTexBuffers.size() - 1;
    }
    TexBufferPacked* buffer = mTexBuffers[mCurrentTexBuffer];
    mRealStartMappedTexBuffer = static_cast<float*>(buffer->map(0, buffer->getNumElements()));
    mStartMappedTexBuffer = mRealStartMappedTexBuffer;
    mCurrentMappedTexBuffer = mRealStartMappedTexBuffer;
    mCurrentTexBufferSize = buffer->getNumElements();
    mTexLastOffset = 0;
    buffer->bindBufferVS(kTexBufferUnit);
    return mRealStartMappedTexBuffer;
}

void HlmsBufferManager::unmapTexBuffer()
{
    if (mRealStartMappedTexBuffer) {
        mTexBuffers[mCurrentTexBuffer]->unmap(UO_UNMAP_ALL);
        ++mCurrentTexBuffer;
        mRealStartMappedTexBuffer = mStartMappedTexBuffer = mCurrentMappedTexBuffer = nullptr;
        mCurrentTexBufferSize = 0;
    }
}

void HlmsBufferManager::rebindTexBuffer(bool resetOffset, size_t minimumSizeBytes)
{
    if (!mRealStartMappedTexBuffer)
        return;
    size_t offset = static_cast<size_t>(mCurrentMappedTexBuffer - mRealStartMappedTexBuffer) * sizeof(float);
    if (resetOffset) {
        offset = 0;
        mCurrentMappedTexBuffer = mRealStartMappedTexBuffer;
    }
    // Texture-buffer offsets must be aligned; draws index records from the bound start.
    offset -= offset % mVaoManager->getTexBufferAlignment();
    // With 100 floats written and an alignment of 256, the offset 400 drops to 256, so the bound
    // start is float 64 and the next record lies 36 floats after it.
    mStartMappedTexBuffer = mRealStartMappedTexBuffer + offset / sizeof(float);
    mTexLastOffset = offset;
    TexBufferPacked* buffer = mTexBuffers[mCurrentTexBuffer];
    buffer->bindBufferVS(kTexBufferUnit, offset, std::max(minimumSizeBytes, buffer->getTotalSizeBytes() - offset));
}

// Zero while nothing is mapped, so an unmapped buffer looks the same as a full one.
size_t HlmsBufferManager::constBufferWordsLeft() const
{
    if (!mStartMappedConstBuffer)
        return 0;
    // The size is in bytes but the pointers count 32-bit words: 65536 bytes with 100 words written
    // leave 16384 - 100 = 16284.
    return mCurrentConstBufferSize / 4 - static_cast<size_t>(mCurrentMappedConstBuffer - mStartMappedConstBuffer);
}

size_t HlmsBufferManager::texBufferBytesLeft() const
{
    if (!mRealStartMappedTexBuffer)
        return 0;
    return mCurrentTexBufferSize - static_cast<size_t>(mCurrentMappedTexBuffer - mRealStartMappedTexBuffer) * 4;
}

void HlmsBufferManager::preCommandBufferExecution()
{
    unmapConstBuffer();
    unmapTexBuffer();
}

void HlmsBufferManager::frameEnded()
{
    // Unmapping advances the indices, so it comes before they are rewound for the next frame to
    // reuse the same buffers.
    unmapConstBuffer();
    unmapTexBuffer();
    mCurrentConstBuffer = 0;
    mCurrentTexBuffer = 0;
    mTexLastOffset = 0;
}

}  // namespace VORN
