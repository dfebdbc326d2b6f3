// What overlay elements take from the overlay GUI manager: the scene their own objects live in,
// the node standalone elements hang under, the viewport's aspect ratio, the default font and the
// datablocks of frames and cursors. The manager registers itself as the host when it starts;
// without a host (tools, tests) elements fall back to the model scene, aspect 1 and no font.
#pragma once

#include <string>

namespace VORN {
class SceneManager;
class SceneNode;
}  // namespace VORN

namespace zel {

class Font;
class HlmsDRDatablock;

class OverlayElementHost {
public:
    virtual ~OverlayElementHost() = default;

    virtual VORN::SceneManager* overlaySceneManager() = 0;
    // Parent of the nodes of standalone elements; null hangs them under the static root.
    virtual VORN::SceneNode* overlayRootNode() = 0;
    // Viewport height / width.
    virtual float overlayAspectRatio() const = 0;
    virtual Font* overlayDefaultFont() = 0;
    // Screen (0) or world (1) datablock of frame strips and background panels.
    virtual HlmsDRDatablock* overlayFrameDatablock(int spaceMode) = 0;
    // Screen (0) or world (1) datablock of cursor and selection rectangles.
    virtual HlmsDRDatablock* overlayCursorDatablock(int spaceMode) = 0;
};

// Application thread. The host is not owned; set null before it goes away.
void setOverlayElementHost(OverlayElementHost* host);
OverlayElementHost* overlayElementHost();

// The host's answers, or the fallbacks named above.
VORN::SceneManager* overlaySceneManager();
VORN::SceneNode* overlayRootNode();
float overlayAspectRatio();
Font* overlayDefaultFont();
HlmsDRDatablock* overlayFrameDatablock(int spaceMode);
HlmsDRDatablock* overlayCursorDatablock(int spaceMode);

// The screen and world datablocks of an overlay texture, "<stem>_tex2d" and "<stem>_tex3d" in the
// render manager's drawing-style material system, into pair[0] and pair[1]. When either is
// missing, the missing one is made (alpha-blended without alpha writes, both faces, depth
// tested) and both are set to white with the given draw kinds. False without that system.
bool findOrMakeOverlayDatablocks(const std::string& stem, int screenKind, int worldKind, HlmsDRDatablock* pair[2]);

}  // namespace zel
