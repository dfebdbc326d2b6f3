#include "render/overlay/OverlayElementHost.h"

#include "model/SceneNodePool.h"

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

}  // namespace zel
