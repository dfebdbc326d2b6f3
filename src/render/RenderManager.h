// The render manager's process-wide pieces that model objects use: the redraw counter and the
// table of layer datablocks (names and diffuse colours).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace zel {

// Counted down once per frame; a frame is drawn only while it was at least 1.
extern std::atomic<int32_t> redrawCounter;

// Asks for the next two frames: raises the counter to 2 when it is below 2. Any thread.
void requestRedraw();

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
