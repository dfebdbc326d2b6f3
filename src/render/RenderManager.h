// The render manager's process-wide pieces that model objects use: the redraw counter and the
// table of layer datablocks (names and diffuse colours).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/Singleton.h"

namespace VORN {
class Rectangle2D;
class SceneManager;
}  // namespace VORN

namespace zel {

// Frames still to draw: a request sets it to 2, each drawn frame takes one, and it stays at 0
// while nothing is requested.
extern std::atomic<int32_t> redrawCounter;

// Asks for the next two frames: raises the counter to 2 when it is below 2. Any thread.
void requestRedraw();
// Counts the requests that raised the counter (not those made while it stood at 2). A reader
// that takes it while no redraw is pending and later finds it unchanged, again with no redraw
// pending, knows that nothing asked for a redraw in between.
uint32_t redrawRaises();
// True while a redraw is pending.
bool isRedrawPending();
// Takes one frame of a pending redraw: true when this frame must draw. Never goes below 0, so
// a long idle period cannot wrap the counter round.
bool consumeRedrawFrame();

// Colours of a layer's datablocks from the layer colour c: faces c, edges c x 0.5, highlight
// (c, or 1 - c when c is dark) x (0.2, 0.749, 1.0).
struct LayerColours {
    std::array<float, 3> face, edge, highlight;
};
LayerColours layerColoursFor(const std::array<float, 3>& c);

class RenderPackage;
class HlmsDR;
class HlmsDRDatablock;
class HlmsLE;
class HlmsLEDatablock;

// Owner of the render packages and of the layer datablocks; draws every package in a frame
// with a pending redraw.
class RenderManager : public VORN::Singleton<RenderManager> {
public:
    static constexpr int kSlots = 34;

    RenderManager() = default;
    ~RenderManager();

    // The 30 layer records, the line-style datablocks of record 0, their colours from the
    // layer colour table, and the composite quad with its datablock. Needs sceneManager,
    // hlmsDR and hlmsLE.
    void createLayerDatablocks(const std::array<std::array<float, 3>, 30>& layerColourTable);
    // Lets go of everything that belongs to the engine before it is torn down: the composite
    // quad is destroyed (it lives in the scene manager's memory), the layer datablocks and the
    // composite datablock are forgotten (their material systems destroy them), and the scene
    // manager and both material systems are unlinked. The next engine build links and creates
    // them anew.
    void releaseEngineObjects();
    RenderPackage* createRenderPackage();
    // Draws every package when a redraw is pending (true then).
    bool renderFrame();
    void removePackage(RenderPackage* package);

    VORN::SceneManager* sceneManager = nullptr;
    HlmsDR* hlmsDR = nullptr;
    HlmsLE* hlmsLE = nullptr;
    std::vector<RenderPackage*> packages;
    RenderPackage* currentPackage = nullptr;
    std::array<std::array<HlmsDRDatablock*, kSlots>, 30> layerSets{};
    VORN::Rectangle2D* compositeQuad = nullptr;
    HlmsLEDatablock* compositeDatablock = nullptr;
    bool useCadColour = false;
    bool sceneRendered = false;
};

// The datablocks of one display layer, by role.
struct LayerDatablocks {
    enum Role : int {
        Mesh,
        Trans,
        Shap,
        Highlight,
        MeshStakeout,
        TransStakeout,
        ShapStakeout,
        HighlightStakeout,
        MeshStakeoutLow,
        TransStakeoutLow,
        ShapStakeoutLow,
        HighlightStakeoutLow,
        ControlPoint,
        ControlPointLow,
        RoleCount
    };
    std::array<std::string, RoleCount> names;
    std::array<std::array<float, 3>, RoleCount> diffuse{};
};

inline constexpr int kLayerCount = 30;

// The table for layer index 0..29 (indices outside are clamped).
LayerDatablocks& layerDatablocks(int layerIndex);

// Names of the dash-pattern datablocks (pattern 1..5): normal or highlight, normal or
// low-shader form. Other patterns give an empty name.
const std::string& dashDatablockName(int pattern, bool highlight, bool lowShader);

}  // namespace zel
