#include "TestHlms.h"

#include <cstring>

#include "vorn/core/BufferPacked.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Renderable.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/GL3PlusVaoManager.h"

namespace VORN {

namespace {

constexpr size_t kRecordWords = 20;  // mat4 world + uvec4 info

void writeColumnMajor(const Matrix4& m, float* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = static_cast<float>(m[r][c]);
}

}  // namespace

TestDatablock::TestDatablock(IdString name, TestHlms* creator, const HlmsMacroblock* macroblock,
                             const HlmsBlendblock* blendblock, const HlmsParamVec& params)
    : HlmsDatablock(name, creator, macroblock, blendblock, params)
{
    creator->requestSlot(0, this, false);
}

TestDatablock::~TestDatablock()
{
    static_cast<TestHlms*>(mCreator)->releaseSlot(this);
}

void TestDatablock::setColour(const ColourValue& colour)
{
    mColour = colour;
    static_cast<TestHlms*>(mCreator)->scheduleForUpdate(this);
}

void TestDatablock::uploadToConstBuffer(char* dstPtr, uint8_t /*dirtyFlags*/)
{
    const float values[4] = {mColour.r, mColour.g, mColour.b, mColour.a};
    std::memcpy(dstPtr, values, sizeof(values));
}

TestHlms::TestHlms(Archive* dataFolder) : HlmsBufferManager(HLMS_USER0, "TestGL", dataFolder, nullptr), ConstBufferPool(16)
{
}

TestHlms::~TestHlms()
{
    destroyAllDatablocks();
    destroyAllBuffers();
}

HlmsDatablock* TestHlms::createDatablockImpl(IdString name, const HlmsMacroblock* macroblock,
                                             const HlmsBlendblock* blendblock, const HlmsParamVec& params)
{
    return new TestDatablock(name, this, macroblock, blendblock, params);
}

void TestHlms::calculateHashForPreCreate(Renderable* renderable, PiecesMap* inOutPieces)
{
    auto* datablock = static_cast<TestDatablock*>(renderable->getDatablock());
    if (datablock->mMrt)
        setProperty("test_mrt", 1);
    if (datablock->mBroken)
        setProperty("test_broken", 1);
    if (datablock->mRequestGeometry)
        setProperty("RequestGeometryShader", 1);
    inOutPieces[VertexShader][HlmsPropertyNames::add("materials_per_buffer")] = std::to_string(getSlotsPerPool());
}

void TestHlms::_changeRenderSystem(RenderSystem* newRs)
{
    ConstBufferPool::_changeRenderSystem(newRs);
    HlmsBufferManager::_changeRenderSystem(newRs);
}

void TestHlms::destroyAllBuffers()
{
    HlmsBufferManager::destroyAllBuffers();
    if (HlmsBufferManager::mVaoManager) {
        for (ConstBufferPacked* buffer : mPassBuffers)
            HlmsBufferManager::mVaoManager->destroyConstBuffer(buffer);
    }
    mPassBuffers.clear();
    mCurrentPassBuffer = 0;
}

HlmsCache TestHlms::preparePassHash(bool casterPass, bool dualParaboloid, SceneManager* sceneManager)
{
    HlmsCache cache = Hlms::preparePassHash(casterPass, dualParaboloid, sceneManager);
    ++mPassesPrepared;
    Viewport* viewport = sceneManager ? sceneManager->getCurrentViewport() : nullptr;
    Camera* camera = viewport ? viewport->getCamera() : nullptr;
    Matrix4 viewProj = Matrix4::IDENTITY;
    if (camera) {
        Matrix4 projection = camera->getProjectionMatrixWithRSDepth();
        if (getGLRenderSystem()->isActiveTargetFlipping()) {
            for (int c = 0; c < 4; ++c)
                projection[1][c] = -projection[1][c];
        }
        viewProj = projection * camera->getViewMatrix();
    }
    if (mCurrentPassBuffer >= mPassBuffers.size())
        mPassBuffers.push_back(HlmsBufferManager::mVaoManager->createConstBuffer(64, BT_DYNAMIC_PERSISTENT, nullptr, false));
    ConstBufferPacked* buffer = mPassBuffers[mCurrentPassBuffer++];
    writeColumnMajor(viewProj, static_cast<float*>(buffer->map(0, 64)));
    buffer->unmap();
    buffer->bindBufferVS(0);
    uploadDirtyDatablocks();
    mLastBoundPool = nullptr;
    return cache;
}

uint32_t TestHlms::fillBuffersFor(const HlmsCache* cache, const QueuedRenderable& queuedRenderable, bool casterPass,
                                  uint32_t lastCacheHash, uint32_t /*lastTextureHash*/)
{
    ++mSlowPathDraws;
    return fillBuffersForV1(cache, queuedRenderable, casterPass, lastCacheHash);
}

uint32_t TestHlms::fillBuffersForV1(const HlmsCache* /*cache*/, const QueuedRenderable& queuedRenderable,
                                    bool /*casterPass*/, uint32_t lastCacheHash)
{
    auto* datablock = static_cast<TestDatablock*>(queuedRenderable.renderable->getDatablock());
    if ((lastCacheHash >> HlmsBits::TypeShift) != static_cast<uint32_t>(mType)) {
        if (mCurrentPassBuffer > 0)
            mPassBuffers[mCurrentPassBuffer - 1]->bindBufferVS(0);
        if (mStartMappedConstBuffer)
            mConstBuffers[mCurrentConstBuffer]->bindBufferVS(kPerDrawConstSlot);
        rebindTexBuffer(false);
        mLastBoundPool = nullptr;
    }
    if (datablock->getAssignedPool() != mLastBoundPool) {
        datablock->getAssignedPool()->materialBuffer->bindBufferVS(1);
        mLastBoundPool = datablock->getAssignedPool();
    }
    // A record may not straddle the end of the 256 records the shader sees.
    if (!mStartMappedConstBuffer || constBufferWordsLeft() < kRecordWords ||
        static_cast<size_t>(mCurrentMappedConstBuffer - mStartMappedConstBuffer) / kRecordWords >= 255)
        mapNextConstBuffer();
    if (texBufferBytesLeft() < 16)
        mapNextTexBuffer(16);
    const auto texel = static_cast<uint32_t>((mCurrentMappedTexBuffer - mStartMappedTexBuffer) / 4);
    mCurrentMappedTexBuffer[0] = datablock->mTint.r;
    mCurrentMappedTexBuffer[1] = datablock->mTint.g;
    mCurrentMappedTexBuffer[2] = datablock->mTint.b;
    mCurrentMappedTexBuffer[3] = datablock->mTint.a;
    mCurrentMappedTexBuffer += 4;
    const auto index =
        static_cast<uint32_t>(static_cast<size_t>(mCurrentMappedConstBuffer - mStartMappedConstBuffer) / kRecordWords);
    Matrix4 world;
    queuedRenderable.renderable->getWorldTransforms(&world);
    writeColumnMajor(world, reinterpret_cast<float*>(mCurrentMappedConstBuffer));
    mCurrentMappedConstBuffer[16] = datablock->getAssignedSlot();
    mCurrentMappedConstBuffer[17] = texel;
    // Screen-space renderables: positions are in clip space already (y flipped on texture targets).
    const bool identity = queuedRenderable.renderable->getUseIdentityProjection();
    mCurrentMappedConstBuffer[18] = identity ? 1u : 0u;
    mCurrentMappedConstBuffer[19] = identity && getGLRenderSystem()->isActiveTargetFlipping() ? 1u : 0u;
    mCurrentMappedConstBuffer += kRecordWords;
    return index;
}

void TestHlms::frameEnded()
{
    HlmsBufferManager::frameEnded();
    mCurrentPassBuffer = 0;
}

}  // namespace VORN
