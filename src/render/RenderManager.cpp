#include "render/RenderManager.h"

#include <algorithm>

namespace zel {

std::atomic<int32_t> redrawCounter{0};

void requestRedraw()
{
    int32_t current = redrawCounter.load(std::memory_order_relaxed);
    while (current < 2 && !redrawCounter.compare_exchange_weak(current, 2, std::memory_order_relaxed)) {
    }
}

namespace {

struct LayerTable {
    std::array<LayerDatablocks, kLayerCount> layers;
    LayerTable()
    {
        static const char* const bases[4] = {"layerdrdb_mesh", "layerdrdb_trans", "layerdrdb_shap",
                                             "layerdrdb_hightlight"};
        for (int i = 0; i < kLayerCount; ++i) {
            LayerDatablocks& l = layers[static_cast<size_t>(i)];
            const std::string n = std::to_string(i);
            for (int b = 0; b < 4; ++b) {
                l.names[static_cast<size_t>(b)] = std::string(bases[b]) + n;
                l.names[static_cast<size_t>(4 + b)] = std::string(bases[b]) + "_stakeout" + n;
                l.names[static_cast<size_t>(8 + b)] = std::string(bases[b]) + "_stakeout_lowshader" + n;
            }
            l.names[LayerDatablocks::ControlPoint] = "layerdrdb_controlpoint" + n;
            l.names[LayerDatablocks::ControlPointLow] = "layerdrdb_controlpoint_lowshader" + n;
            // Default colours until the layer settings are loaded: grey faces, black lines and
            // a blue highlight.
            for (auto& c : l.diffuse)
                c = {0.7f, 0.7f, 0.7f};
            for (int r : {int(LayerDatablocks::Shap), int(LayerDatablocks::ShapStakeout),
                          int(LayerDatablocks::ShapStakeoutLow)})
                l.diffuse[static_cast<size_t>(r)] = {0.0f, 0.0f, 0.0f};
            for (int r : {int(LayerDatablocks::Highlight), int(LayerDatablocks::HighlightStakeout),
                          int(LayerDatablocks::HighlightStakeoutLow)})
                l.diffuse[static_cast<size_t>(r)] = {0.2f, 0.749f, 1.0f};
        }
    }
};

LayerTable& table()
{
    static LayerTable t;
    return t;
}

}  // namespace

LayerDatablocks& layerDatablocks(int layerIndex)
{
    return table().layers[static_cast<size_t>(std::clamp(layerIndex, 0, kLayerCount - 1))];
}

const std::string& dashDatablockName(int pattern, bool highlight, bool lowShader)
{
    static const std::string names[5][4] = {
        {"layerdrdb_DotLine0", "layerdrdb_DotLine_hightlight0", "layerdrdb_DotLine0_lowShader",
         "layerdrdb_DotLine_hightlight0_lowShader"},
        {"layerdrdb_DashLine0", "layerdrdb_Dashline_hightlight0", "layerdrdb_DashLine0_lowShader",
         "layerdrdb_Dashline_hightlight0_lowShader"},
        {"layerdrdb_LongDashLine0", "layerdrdb_LongDashline_hightlight0", "layerdrdb_LongDashLine0_lowShader",
         "layerdrdb_LongDashline_hightlight0_lowShader"},
        {"layerdrdb_DashDotLine0", "layerdrdb_DashDotLine_hightlight0", "layerdrdb_DashDotLine0_lowShader",
         "layerdrdb_DashDotLine_hightlight0_lowShader"},
        {"layerdrdb_LongDashDotLine0", "layerdrdb__LongDashDotLine_hightlight0",
         "layerdrdb_LongDashDotLine0_lowShader", "layerdrdb__LongDashDotLine_hightlight0_lowShader"},
    };
    static const std::string none;
    if (pattern < 1 || pattern > 5)
        return none;
    return names[pattern - 1][(highlight ? 1 : 0) + (lowShader ? 2 : 0)];
}

}  // namespace zel
