/*
 * Keeps a material's render-state blocks and its linked renderables in step. The block setters
 * swap in a counted block from the HlmsManager and then call flushRenderables, which has the
 * creator work out new shader hashes for the linked renderables. Entry 0 of each block pair serves
 * the normal pass and entry 1 the caster pass. The block setters need a creator that is attached
 * to a manager.
 */
#include "vorn/gl/HlmsDatablock.h"

#include <algorithm>

#include "vorn/core/Renderable.h"
#include "vorn/gl/Hlms.h"
#include "vorn/gl/HlmsManager.h"

namespace VORN {

HlmsDatablock::HlmsDatablock(IdString name, Hlms* creator, const HlmsMacroblock* macroblock,
                             const HlmsBlendblock* blendblock, const HlmsParamVec& /*params*/)
    : mCreator(creator), mName(name)
{
    HlmsManager* manager = creator ? creator->getHlmsManager() : nullptr;
    // Both entries start on the same block but ask for it separately, so one material takes two
    // references, matching the two releases in the destructor. Without a manager the caller's
    // pointers are stored uncounted.
    for (int i = 0; i < 2; ++i) {
        mMacroblock[i] = manager && macroblock ? manager->getMacroblock(*macroblock) : macroblock;
        mBlendblock[i] = manager && blendblock ? manager->getBlendblock(*blendblock) : blendblock;
    }
}

HlmsDatablock::~HlmsDatablock()
{
    // Renderables still using this material forget it; they are drawn no more until they get one.
    for (Renderable* renderable : mLinkedRenderables)
        renderable->_setNullDatablock();
    mLinkedRenderables.clear();
    HlmsManager* manager = mCreator ? mCreator->getHlmsManager() : nullptr;
    if (manager) {
        for (int i = 0; i < 2; ++i) {
            manager->destroyMacroblock(mMacroblock[i]);
            manager->destroyBlendblock(mBlendblock[i]);
        }
    }
}

void HlmsDatablock::setMacroblock(const HlmsMacroblock& macroblock, bool casterBlock)
{
    HlmsManager* manager = mCreator->getHlmsManager();
    // The new block is taken before the old one is released. If both are the same block with one
    // reference, the count goes 1, 2, 1 and the block survives; the other order would free it.
    const HlmsMacroblock* shared = manager->getMacroblock(macroblock);
    manager->destroyMacroblock(mMacroblock[casterBlock]);
    mMacroblock[casterBlock] = shared;
    if (!casterBlock) {
        // The caster block follows the normal one unless it was set on its own.
        manager->destroyMacroblock(mMacroblock[1]);
        mMacroblock[1] = manager->getMacroblock(macroblock);
    }
    flushRenderables();
}

void HlmsDatablock::setBlendblock(const HlmsBlendblock& blendblock, bool casterBlock)
{
    HlmsManager* manager = mCreator->getHlmsManager();
    const HlmsBlendblock* shared = manager->getBlendblock(blendblock);
    manager->destroyBlendblock(mBlendblock[casterBlock]);
    mBlendblock[casterBlock] = shared;
    // A call for the normal pass overwrites the caster entry too, so a separate caster block has
    // to be set after it.
    if (!casterBlock) {
        manager->destroyBlendblock(mBlendblock[1]);
        mBlendblock[1] = manager->getBlendblock(blendblock);
    }
    flushRenderables();
}

void HlmsDatablock::setAlphaTest(CompareFunction alphaTest)
{
    if (mAlphaTestCmp != alphaTest) {
        mAlphaTestCmp = alphaTest;
        flushRenderables();
    }
}

void HlmsDatablock::setAlphaTestThreshold(float threshold)
{
    mAlphaTestThreshold = threshold;
}

bool HlmsDatablock::hasCustomShadowMacroblock() const
{
    // Comparing pointers is enough because equal blocks from the manager are one object.
    return mMacroblock[0] != mMacroblock[1];
}

void HlmsDatablock::flushRenderables()
{
    if (mIgnoreFlushRenderables || !mCreator)
        return;
    for (Renderable* renderable : mLinkedRenderables) {
        uint32_t hash = 0, casterHash = 0;
        mCreator->calculateHashFor(renderable, hash, casterHash);
        renderable->_setHlmsHashes(hash, casterHash);
    }
}

void HlmsDatablock::_linkRenderable(Renderable* renderable)
{
    if (std::find(mLinkedRenderables.begin(), mLinkedRenderables.end(), renderable) == mLinkedRenderables.end())
        mLinkedRenderables.push_back(renderable);
}

void HlmsDatablock::_unlinkRenderable(Renderable* renderable)
{
    auto it = std::find(mLinkedRenderables.begin(), mLinkedRenderables.end(), renderable);
    // The last element fills the gap, so order is not kept: A, B, C without A becomes C, B.
    if (it != mLinkedRenderables.end()) {
        *it = mLinkedRenderables.back();
        mLinkedRenderables.pop_back();
    }
}

}  // namespace VORN
