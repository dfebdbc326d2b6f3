/*
 * Supplies the shader variant choice, pass constants and per-draw constants for renderables whose
 * datablock is an HlmsLEDatablock. preparePassHash runs first: it takes the next pass buffer,
 * fills and binds it, and the draws that follow refer back to it as index currentPassBuffer_ - 1.
 * Each draw then copies four floats into the shared mapped const buffer and returns their slot
 * index. The datablock's ownTextures flag steers both the variant and the texture units, so both
 * places must see the same value. frameEnded rewinds the pass buffers for reuse.
 */
#include "render/HlmsLE.h"

#include <cstring>

#include "vorn/core/BufferPacked.h"
#include "vorn/core/Exception.h"
#include "vorn/core/RenderTarget.h"
#include "vorn/core/Renderable.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/GL3PlusVaoManager.h"

namespace zel {

using namespace VORN;

// The variant's properties as "name=value" words, for compile and link errors.
std::string describeVariant(const HlmsPropertyVec& properties);

HlmsLE::HlmsLE(Archive* dataFolder, ArchiveVec* libraryFolders)
    : HlmsBufferManager(HLMS_USER2, "LE", dataFolder, libraryFolders)
{
}

HlmsLE::~HlmsLE()
{
    // Both calls run here because virtual calls from the base destructor would no longer reach
    // this class's destroyAllBuffers, and passBuffers_ would already be gone.
    destroyAllDatablocks();
    destroyAllBuffers();
}

HlmsDatablock* HlmsLE::createDatablockImpl(IdString name, const HlmsMacroblock* macroblock,
                                           const HlmsBlendblock* blendblock, const HlmsParamVec& params)
{
    return new HlmsLEDatablock(name, this, macroblock, blendblock, params);
}

void HlmsLE::calculateHashForPreCreate(Renderable* renderable, PiecesMap* /*inOutPieces*/)
{
    const auto* datablock = static_cast<const HlmsLEDatablock*>(renderable->getDatablock());
    // The flag is read when the renderable's hash is made, while fillBuffersFor reads it again at
    // each draw. Changing ownTextures afterwards needs a new hash, or the bound textures and the
    // shader disagree.
    if (datablock->ownTextures == 0) {
        setProperty("num_textures", 2);
        setProperty("LE_Transparent_blend", 1);
    }
}

HlmsCache HlmsLE::preparePassHash(bool casterPass, bool dualParaboloid, SceneManager* sceneManager)
{
    // Properties left from earlier work would otherwise enter this pass's hash. The listener adds
    // its own before the hash is taken, so they select variants too.
    mSetProperties.clear();
    mListener->preparePassHash(sceneManager, casterPass, this);
    const uint32_t passHash = addPassCacheEntry(mSetProperties);
    // The type bits placed here are what fillBuffersForV1 compares to see whether the previous
    // draw came from this system.
    HlmsCache cache(passHash | (static_cast<uint32_t>(mType) << HlmsBits::TypeShift), mType);
    cache.setProperties = mSetProperties;
    const size_t extra = mListener->getPassBufferSize(casterPass, dualParaboloid, sceneManager);
    // Each pass in a frame takes its own buffer, since draws of earlier passes may still read
    // theirs. The list grows to the largest number of passes seen in a frame.
    if (currentPassBuffer_ >= passBuffers_.size())
        passBuffers_.push_back(
            HlmsBufferManager::mVaoManager->createConstBuffer(kPassBufferSize + extra, BT_DYNAMIC_PERSISTENT, nullptr, false));
    ConstBufferPacked* buffer = passBuffers_[currentPassBuffer_++];
    auto* dst = static_cast<uint8_t*>(buffer->map(0, buffer->getNumElements()));
    // Without a viewport the values of the previous pass stay in viewportSize and are written
    // again. A 1920 by 1080 viewport gives 1920, 1080, 1/1920, 1/1080.
    Viewport* viewport = sceneManager ? sceneManager->getCurrentViewport() : nullptr;
    if (viewport) {
        const auto w = static_cast<float>(viewport->getActualWidth()), h = static_cast<float>(viewport->getActualHeight());
        viewportSize = {w, h, 1.0f / w, 1.0f / h};
    }
    // Offsets are fixed by the shader's pass block: this fills bytes 496 to 511, and the zero
    // below fills 524 to 527, the last four of kPassBufferSize.
    std::memcpy(dst + 496, viewportSize.data(), 16);
    const int32_t zero = 0;
    std::memcpy(dst + 524, &zero, 4);
    buffer->unmap();
    buffer->bindBufferVS(0);
    buffer->bindBufferPS(0);
    return cache;
}

uint32_t HlmsLE::fillBuffersForV1(const HlmsCache* /*cache*/, const QueuedRenderable& queuedRenderable,
                                  bool /*casterPass*/, uint32_t lastCacheHash)
{
    const auto* datablock = static_cast<const HlmsLEDatablock*>(queuedRenderable.renderable->getDatablock());
    // When another system drew last, slot 0 and the texture buffer may hold its data, so this
    // system's are bound again before the draw.
    if ((lastCacheHash >> HlmsBits::TypeShift) != static_cast<uint32_t>(mType)) {
        if (currentPassBuffer_ > 0) {
            passBuffers_[currentPassBuffer_ - 1]->bindBufferVS(0);
            passBuffers_[currentPassBuffer_ - 1]->bindBufferPS(0);
        }
        rebindTexBuffer(false);
    }
    // A draw needs four words. This check must come before the copy and the index, because mapping
    // the next buffer moves the start pointer that the index is measured from.
    if (!mStartMappedConstBuffer || constBufferWordsLeft() < 4)
        mapNextConstBuffer();
    std::memcpy(mCurrentMappedConstBuffer, datablock->drawConstant.data(), 16);
    // The index counts groups of four words from the start of the mapped range: a draw written at
    // word 8 returns 2.
    const auto index = static_cast<uint32_t>((mCurrentMappedConstBuffer - mStartMappedConstBuffer) / 4);
    mCurrentMappedConstBuffer += 4;
    return index;
}

uint32_t HlmsLE::fillBuffersFor(const HlmsCache* cache, const QueuedRenderable& queuedRenderable, bool casterPass,
                                uint32_t lastCacheHash, uint32_t /*lastTextureHash*/)
{
    // The counter was already advanced by preparePassHash, so the current pass's buffer is one
    // behind it; zero means no pass was prepared this frame.
    if (currentPassBuffer_ > 0) {
        passBuffers_[currentPassBuffer_ - 1]->bindBufferVS(0);
        passBuffers_[currentPassBuffer_ - 1]->bindBufferPS(0);
    }
    const auto* datablock = static_cast<const HlmsLEDatablock*>(queuedRenderable.renderable->getDatablock());
    GL3PlusRenderSystem* gl = getGLRenderSystem();
    // The composite reads its two textures from units 1 and 2, matching the num_textures of 2 set
    // for its variant. compositeTextures must therefore be set before the draw. Unit 0 is left
    // alone in both branches, and higher units are switched off so that no texture of an earlier
    // draw stays bound.
    if (datablock->ownTextures == 0) {
        gl->_setTexture(1, compositeTextures[0], nullptr);
        gl->_setTexture(2, compositeTextures[1], nullptr);
        gl->_disableTextureUnitsFrom(3);
        setTextureUnit(cache, "accumColour", 1);
        setTextureUnit(cache, "accumAlpha", 2);
    } else {
        gl->_disableTextureUnitsFrom(1);
    }
    return fillBuffersForV1(cache, queuedRenderable, casterPass, lastCacheHash);
}

void HlmsLE::frameEnded()
{
    HlmsBufferManager::frameEnded();
    // Only the position is reset; the buffers are kept and refilled by the next frame's passes.
    currentPassBuffer_ = 0;
}

void HlmsLE::destroyAllBuffers()
{
    HlmsBufferManager::destroyAllBuffers();
    // Without a VAO manager there is nothing to destroy the buffers through, so only the pointers
    // are dropped. Resetting the counter keeps later draws from indexing the emptied list.
    if (HlmsBufferManager::mVaoManager)
        for (ConstBufferPacked* buffer : passBuffers_)
            HlmsBufferManager::mVaoManager->destroyConstBuffer(buffer);
    passBuffers_.clear();
    currentPassBuffer_ = 0;
}

const HlmsCache* HlmsLE::createShaderCacheEntry(uint32_t renderableHash, const HlmsCache& passCache, uint32_t finalHash,
                                              const QueuedRenderable& queuedRenderable)
{
    try {
        return HlmsBufferManager::createShaderCacheEntry(renderableHash, passCache, finalHash, queuedRenderable);
    } catch (const Exception& e) {
        // The error number and source are kept, so callers can still tell errors apart; only the
        // description gains the property set that was active when the build failed.
        throw Exception(e.getNumber(), e.getDescription() + " (variant: " + describeVariant(mSetProperties) + ")",
                        e.getSource());
    }
}

}  // namespace zel
