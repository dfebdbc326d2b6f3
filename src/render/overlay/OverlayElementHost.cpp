/*
 * Lets overlay elements reach their host through free functions, without knowing the manager
 * class. Each accessor forwards to the one registered host, or gives a fallback when there is
 * none. The host pointer is neither owned nor synchronised, so it has to be cleared before the
 * host dies. The last function finds or makes the datablock pairs that a host hands out.
 */
#include "render/overlay/OverlayElementHost.h"

#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "vorn/gl/HlmsCommon.h"

namespace zel {

namespace {
OverlayElementHost* currentHost = nullptr;
}

void setOverlayElementHost(OverlayElementHost* host) { currentHost = host; }

OverlayElementHost* overlayElementHost() { return currentHost; }

VORN::SceneManager* overlaySceneManager()
{
    if (currentHost)
        return currentHost->overlaySceneManager();
    return modelScene();
}

VORN::SceneNode* overlayRootNode() { return currentHost ? currentHost->overlayRootNode() : nullptr; }

float overlayAspectRatio() { return currentHost ? currentHost->overlayAspectRatio() : 1.0f; }

Font* overlayDefaultFont() { return currentHost ? currentHost->overlayDefaultFont() : nullptr; }

HlmsDRDatablock* overlayFrameDatablock(int spaceMode)
{
    return currentHost ? currentHost->overlayFrameDatablock(spaceMode) : nullptr;
}

HlmsDRDatablock* overlayCursorDatablock(int spaceMode)
{
    return currentHost ? currentHost->overlayCursorDatablock(spaceMode) : nullptr;
}

bool findOrMakeOverlayDatablocks(const std::string& stem, int screenKind, int worldKind, HlmsDRDatablock* pair[2])
{
    RenderManager* render = RenderManager::getSingletonPtr();
    HlmsDR* dr = render ? render->hlmsDR : nullptr;
    if (!dr)
        return false;
    const std::string names[2] = {stem + "_tex2d", stem + "_tex3d"};
    const int kinds[2] = {screenKind, worldKind};
    // The pair is written only once the material system is known to exist; on the early return
    // above it keeps its old contents.
    pair[0] = dr->getDRDatablock(names[0]);
    pair[1] = dr->getDRDatablock(names[1]);
    if (!pair[0] || !pair[1]) {
        VORN::HlmsMacroblock macro;
        macro.mDepthCheck = true;
        macro.mDepthWrite = true;
        macro.mDepthFunc = VORN::CMPF_LESS_EQUAL;
        macro.mCullMode = VORN::CULL_NONE;
        VORN::HlmsBlendblock blend;
        // With a source alpha of 0.25 the result is a quarter source and three quarters of what
        // was there. The channel mask leaves the target's alpha unchanged.
        blend.mSourceBlendFactor = VORN::SBF_SOURCE_ALPHA;
        blend.mDestBlendFactor = VORN::SBF_ONE_MINUS_SOURCE_ALPHA;
        blend.mBlendChannelMask = VORN::HlmsBlendblock::BlendChannelRed | VORN::HlmsBlendblock::BlendChannelGreen |
                                  VORN::HlmsBlendblock::BlendChannelBlue;
        for (int i = 0; i < 2; ++i) {
            if (!pair[i])
                pair[i] = dr->createDRDatablock(names[i], macro, blend, {});
            // Applied to both entries, even one that already existed, as soon as either was
            // missing. When both are found, their settings are left alone.
            pair[i]->setColour({1.0f, 1.0f, 1.0f});
            pair[i]->setColourFactor(1.0f);
            pair[i]->setDrawKind(kinds[i]);
        }
    }
    return true;
}

}  // namespace zel
