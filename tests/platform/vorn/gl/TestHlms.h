// A tiny material system for the GL tests: a colour per datablock (kept in a constant-buffer
// pool), a world matrix per draw, the view-projection per pass; optional second surface output
// (test_mrt) and an optional pass-through geometry stage.
#pragma once

#include <vector>

#include "vorn/core/ColourValue.h"
#include "vorn/gl/ConstBufferPool.h"
#include "vorn/gl/HlmsBufferManager.h"
#include "vorn/gl/HlmsDatablock.h"

namespace VORN {

class TestHlms;

class TestDatablock : public HlmsDatablock, public ConstBufferPoolUser {
public:
    TestDatablock(IdString name, TestHlms* creator, const HlmsMacroblock* macroblock, const HlmsBlendblock* blendblock,
                  const HlmsParamVec& params);
    ~TestDatablock() override;

    void setColour(const ColourValue& colour);
    const ColourValue& getColour() const { return mColour; }
    // Multiplies the colour per draw, through the per-draw texture buffer.
    ColourValue mTint = ColourValue::White;
    bool mMrt = false;
    bool mRequestGeometry = false;
    bool mBroken = false;  // its pixel stage does not compile

protected:
    void uploadToConstBuffer(char* dstPtr, uint8_t dirtyFlags) override;

private:
    ColourValue mColour = ColourValue::White;
};

class TestHlms : public HlmsBufferManager, public ConstBufferPool {
public:
    explicit TestHlms(Archive* dataFolder);
    ~TestHlms() override;

    HlmsCache preparePassHash(bool casterPass, bool dualParaboloid, SceneManager* sceneManager) override;
    uint32_t fillBuffersFor(const HlmsCache* cache, const QueuedRenderable& queuedRenderable, bool casterPass,
                            uint32_t lastCacheHash, uint32_t lastTextureHash) override;
    uint32_t fillBuffersForV1(const HlmsCache* cache, const QueuedRenderable& queuedRenderable, bool casterPass,
                              uint32_t lastCacheHash) override;
    void frameEnded() override;
    void _changeRenderSystem(RenderSystem* newRs) override;
    void destroyAllBuffers() override;

    unsigned mPassesPrepared = 0;
    unsigned mSlowPathDraws = 0;

protected:
    HlmsDatablock* createDatablockImpl(IdString name, const HlmsMacroblock* macroblock,
                                       const HlmsBlendblock* blendblock, const HlmsParamVec& params) override;
    void calculateHashForPreCreate(Renderable* renderable, PiecesMap* inOutPieces) override;

private:
    std::vector<ConstBufferPacked*> mPassBuffers;
    size_t mCurrentPassBuffer = 0;
    const ConstBufferPoolBuffer* mLastBoundPool = nullptr;
};

}  // namespace VORN
