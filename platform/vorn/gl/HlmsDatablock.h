// A material of a material system: its render state (macroblock and blendblock, one pair for
// the normal and one for the shadow-caster pass), its texture hash and the renderables that use
// it, whose shaders are chosen again when the material changes (flushRenderables).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/gl/HlmsCommon.h"

namespace VORN {

class Hlms;

class HlmsDatablock {
public:
    HlmsDatablock(IdString name, Hlms* creator, const HlmsMacroblock* macroblock, const HlmsBlendblock* blendblock,
                  const HlmsParamVec& params);
    virtual ~HlmsDatablock();
    HlmsDatablock(const HlmsDatablock&) = delete;
    HlmsDatablock& operator=(const HlmsDatablock&) = delete;

    IdString getName() const { return mName; }
    const std::string* getNameStr() const { return &mRefName; }
    void _setRefName(const std::string& refName) { mRefName = refName; }
    Hlms* getCreator() const { return mCreator; }

    // Replaces the block by the shared one equal to it (taken from the manager).
    void setMacroblock(const HlmsMacroblock& macroblock, bool casterBlock = false);
    void setBlendblock(const HlmsBlendblock& blendblock, bool casterBlock = false);
    const HlmsMacroblock* getMacroblock(bool casterBlock = false) const { return mMacroblock[casterBlock]; }
    const HlmsBlendblock* getBlendblock(bool casterBlock = false) const { return mBlendblock[casterBlock]; }

    virtual void setAlphaTest(CompareFunction alphaTest);
    CompareFunction getAlphaTest() const { return mAlphaTestCmp; }
    virtual void setAlphaTestThreshold(float threshold);
    float getAlphaTestThreshold() const { return mAlphaTestThreshold; }
    virtual bool hasCustomShadowMacroblock() const;

    // Recomputes mTextureHash from the textures; the base has none.
    virtual void calculateHash() {}
    uint32_t getTextureHash() const { return mTextureHash; }

    // Chooses the shaders of every linked renderable again.
    void flushRenderables();
    const std::vector<Renderable*>& getLinkedRenderables() const { return mLinkedRenderables; }
    void _linkRenderable(Renderable* renderable);
    void _unlinkRenderable(Renderable* renderable);

protected:
    Hlms* mCreator;
    IdString mName;
    std::string mRefName;
    const HlmsMacroblock* mMacroblock[2] = {nullptr, nullptr};
    const HlmsBlendblock* mBlendblock[2] = {nullptr, nullptr};
    uint32_t mTextureHash = 0;
    CompareFunction mAlphaTestCmp = CMPF_ALWAYS_PASS;
    float mAlphaTestThreshold = 0.5f;
    bool mIgnoreFlushRenderables = false;
    std::vector<Renderable*> mLinkedRenderables;
};

}  // namespace VORN
