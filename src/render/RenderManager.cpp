/*
 * Decides when a frame is drawn and sets up the materials it is drawn with. requestRedraw lifts a
 * shared atomic counter to 2, and renderFrame takes one off per frame and draws the packages until
 * it is 0, so an unchanged scene is not drawn again. createLayerDatablocks creates the engine
 * materials of 30 layers and then colours them; it needs the material systems and the scene
 * manager to be set. The static table near the end holds only names and default colours, and can
 * be read without the engine.
 */
#include "render/RenderManager.h"

#include <algorithm>

#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderPackage.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/gl/Rectangle2D.h"

namespace zel {

// Frames still to be drawn; the functions here keep it between 0 and 2.
std::atomic<int32_t> redrawCounter{0};

namespace {
// Counts attempts to raise the counter: an exchange that fails and is tried again counts twice.
std::atomic<uint32_t> raisedCount{0};
}

// From 0 or 1 the counter goes to 2, so at least two frames follow a request, and ten requests
// between two frames cost no more than one. A failed exchange reloads the current value, which
// ends the loop once another thread has stored 2.
void requestRedraw()
{
    int32_t current = redrawCounter.load(std::memory_order_relaxed);
    // Counted before the counter rises; a request made while it stands at 2 writes nothing.
    while (current < 2) {
        raisedCount.fetch_add(1);
        if (redrawCounter.compare_exchange_weak(current, 2))
            break;
    }
}

uint32_t redrawRaises() { return raisedCount.load(); }

bool isRedrawPending() { return redrawCounter.load(std::memory_order_relaxed) > 0; }

bool consumeRedrawFrame()
{
    // An exchange loop instead of a plain decrement, so the counter cannot fall below 0. If a
    // request raises it from 1 to 2 in between, the exchange fails, reloads 2 and stores 1, and
    // the request is kept. After a success, current still holds the old value, so taking the last
    // frame returns true as well.
    int32_t current = redrawCounter.load(std::memory_order_relaxed);
    while (current > 0 && !redrawCounter.compare_exchange_weak(current, current - 1, std::memory_order_relaxed)) {
    }
    return current > 0;
}

// Derives a layer's three colours from one. Grey 0.7 keeps its face, gets edge 0.35 and highlight
// 0.14, 0.524, 0.7.
LayerColours layerColoursFor(const std::array<float, 3>& c)
{
    LayerColours out;
    out.face = c;
    // Colours with a weighted brightness below 0.5 are inverted before tinting, as a dark
    // highlight would hardly show. Black has brightness 0 and becomes white, so its highlight is
    // the tint itself; its edge stays black.
    std::array<float, 3> v = c;
    if (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2] < 0.5f)
        v = {1.0f - c[0], 1.0f - c[1], 1.0f - c[2]};
    const float tint[3] = {0.2f, 0.749f, 1.0f};
    for (size_t i = 0; i < 3; ++i) {
        out.edge[i] = c[i] * 0.5f;
        out.highlight[i] = v[i] * tint[i];
    }
    return out;
}

bool RenderManager::renderFrame()
{
    // The frame is taken off before drawing, so a request made while the packages render raises
    // the counter again and leads to another frame.
    if (!consumeRedrawFrame())
        return false;
    for (RenderPackage* p : packages) {
        // Set only while that package renders; null between frames.
        currentPackage = p;
        p->render();
    }
    currentPackage = nullptr;
    // The frame ends once every package is drawn: the material systems hand their per-draw
    // buffers out again from the first next frame and the dynamic buffers' fences move on.
    // Without it every drawn frame made new per-draw buffers and the memory grew with each.
    if (VORN::Root* root = VORN::Root::getSingletonPtr())
        if (VORN::RenderSystem* rs = root->getRenderSystem())
            rs->_endFrame();
    sceneRendered = true;
    return true;
}

RenderManager::~RenderManager()
{
    delete compositeQuad;
    packages.clear();
}

// Packages are drawn in the order they were created.
RenderPackage* RenderManager::createRenderPackage()
{
    auto* package = new RenderPackage(sceneManager);
    packages.push_back(package);
    return package;
}

// Fills layerSets by slot number: 0 to 11, 32 and 33 for each layer, 12 to 31 (the dash styles)
// for layer 0 alone. The first passes create the datablocks, the last one colours them.
void RenderManager::createLayerDatablocks(const std::array<std::array<float, 3>, 30>& layerColourTable)
{
    using namespace VORN;
    // The other macroblocks are copies of this one, so culling is off for them too. The depth bias
    // keeps lines apart from faces at the same depth, and the highlight passes every depth test,
    // so it shows through whatever is in front.
    HlmsMacroblock mesh;
    mesh.mCullMode = CULL_NONE;
    HlmsMacroblock seeThrough = mesh;
    seeThrough.mDepthWrite = false;
    HlmsMacroblock shapeLine = mesh;
    shapeLine.mDepthBiasConstant = 1.1f;
    shapeLine.mDepthBiasSlopeScale = 5.0f;
    HlmsMacroblock highlight = mesh;
    highlight.mDepthWrite = false;
    highlight.mDepthFunc = CMPF_ALWAYS_PASS;
    const HlmsBlendblock blend;
    struct Slot {
        int slot;
        const char* stem;
        const HlmsMacroblock* macro;
        int kind;
    };
    // Slot is the index into layerSets; kind goes to setDrawKind, with 0 leaving the datablock's
    // own kind.
    const Slot perLayer[] = {{0, "layerdrdb_mesh", &mesh, 0},
                             {1, "layerdrdb_trans", &seeThrough, 0},
                             {2, "layerdrdb_shap", &shapeLine, 1},
                             {3, "layerdrdb_hightlight", &highlight, 1},
                             {4, "layerdrdb_mesh_stakeout", &mesh, 14},
                             {5, "layerdrdb_trans_stakeout", &seeThrough, 14},
                             {6, "layerdrdb_shap_stakeout", &shapeLine, 15},
                             {7, "layerdrdb_hightlight_stakeout", &highlight, 3},
                             {8, "layerdrdb_mesh_stakeout_lowshader", &mesh, 18},
                             {9, "layerdrdb_trans_stakeout_lowshader", &seeThrough, 18},
                             {10, "layerdrdb_shap_stakeout_lowshader", &shapeLine, 19},
                             {11, "layerdrdb_hightlight_stakeout_lowshader", &highlight, 17},
                             {32, "layerdrdb_controlpoint", &highlight, 20},
                             {33, "layerdrdb_controlpoint_lowshader", &highlight, 21}};
    for (int i = 0; i < 30; ++i)
        for (const Slot& s : perLayer) {
            HlmsDRDatablock* d = hlmsDR->createDRDatablock(s.stem + std::to_string(i), *s.macro, blend, {});
            // The see-through variants; their macroblock writes no depth, so they do not hide what
            // is drawn behind them later.
            if (s.slot == 1 || s.slot == 5 || s.slot == 9) {
                d->setTransparent();
                d->setAlpha(0.3f);
            }
            if (s.kind != 0)
                d->setDrawKind(s.kind);
            layerSets[size_t(i)][size_t(s.slot)] = d;
        }
    const char* styles[5][4] = {
        {"layerdrdb_DotLine0", "layerdrdb_DotLine_hightlight0", "layerdrdb_DotLine0_lowShader",
         "layerdrdb_DotLine_hightlight0_lowShader"},
        {"layerdrdb_DashLine0", "layerdrdb_Dashline_hightlight0", "layerdrdb_DashLine0_lowShader",
         "layerdrdb_Dashline_hightlight0_lowShader"},
        {"layerdrdb_LongDashLine0", "layerdrdb_LongDashline_hightlight0", "layerdrdb_LongDashLine0_lowShader",
         "layerdrdb_LongDashline_hightlight0_lowShader"},
        {"layerdrdb_DashDotLine0", "layerdrdb_DashDotLine_hightlight0", "layerdrdb_DashDotLine0_lowShader",
         "layerdrdb_DashDotLine_hightlight0_lowShader"},
        {"layerdrdb_LongDashDotLine0", "layerdrdb__LongDashDotLine_hightlight0",
         "layerdrdb_LongDashDotLine0_lowShader", "layerdrdb__LongDashDotLine_hightlight0_lowShader"}};
    // Each style takes one slot in each of four groups of five. Style 2 gets slots 14, 19, 24 and
    // 29 with kinds 6, 6, 11 and 11. Odd columns are the highlight names and take the highlight
    // macroblock.
    for (int st = 0; st < 5; ++st) {
        const int slots[4] = {12 + st, 17 + st, 22 + st, 27 + st};
        const int kinds[4] = {4 + st, 4 + st, 9 + st, 9 + st};
        for (int f = 0; f < 4; ++f) {
            HlmsDRDatablock* d =
                hlmsDR->createDRDatablock(styles[st][f], (f % 2) ? highlight : shapeLine, blend, {});
            d->setDrawKind(kinds[f]);
            layerSets[0][size_t(slots[f])] = d;
        }
    }
    for (int i = 0; i < 30; ++i) {
        const LayerColours c = layerColoursFor(layerColourTable[size_t(i)]);
        auto& set = layerSets[size_t(i)];
        for (int slot : {0, 1, 4, 5, 8, 9})
            set[size_t(slot)]->setColour(c.face);
        for (int slot : {2, 6, 10})
            set[size_t(slot)]->setColour(c.edge);
        for (int slot : {3, 7, 11})
            set[size_t(slot)]->setColour(c.highlight);
        // The dash slots were filled for layer 0 alone; in another layer these entries have no
        // datablock from here.
        if (i == 0) {
            for (int slot = 12; slot <= 16; ++slot)
                set[size_t(slot)]->setColour(c.edge);
            for (int slot = 17; slot <= 21; ++slot)
                set[size_t(slot)]->setColour(c.highlight);
        }
    }
    compositeQuad = new Rectangle2D(false, 0, sceneManager->_getEntityMemoryManager(SCENE_STATIC), nullptr);
    // Depth is neither tested nor written, so the quad covers its target whatever depth is already
    // there.
    HlmsMacroblock compositeMacro;
    compositeMacro.mDepthCheck = false;
    compositeMacro.mDepthWrite = false;
    compositeMacro.mDepthFunc = CMPF_ALWAYS_PASS;
    compositeMacro.mCullMode = CULL_NONE;
    HlmsBlendblock compositeBlend;
    compositeBlend.mBlendChannelMask =
        HlmsBlendblock::BlendChannelRed | HlmsBlendblock::BlendChannelGreen | HlmsBlendblock::BlendChannelBlue;
    compositeBlend.mSeparateBlend = false;
    // The reverse of usual alpha blending: source alpha is the share of the target that is kept.
    // At alpha 0.25 the result is 75% source and 25% target; at 1 the target is unchanged. The
    // channel mask leaves the target's own alpha alone.
    compositeBlend.mSourceBlendFactor = compositeBlend.mSourceBlendFactorAlpha = SBF_ONE_MINUS_SOURCE_ALPHA;
    compositeBlend.mDestBlendFactor = compositeBlend.mDestBlendFactorAlpha = SBF_SOURCE_ALPHA;
    compositeDatablock = static_cast<HlmsLEDatablock*>(hlmsLE->createDatablock(
        IdString("rendmanager_transparent_blend"), "rendmanager_transparent_blend", compositeMacro, compositeBlend, {},
        false));
    compositeDatablock->ownTextures = 0;
    compositeQuad->setDatablock(compositeDatablock);
    compositeQuad->setVisibilityFlags(0xFF);
}

// To be called while the engine still exists, since deleting the quad needs it. The datablocks are
// not deleted here, only the pointers to them dropped. The nulled quad pointer makes the
// destructor's delete do nothing.
void RenderManager::releaseEngineObjects()
{
    delete compositeQuad;
    compositeQuad = nullptr;
    compositeDatablock = nullptr;
    layerSets = {};
    // The back pointer is cleared only if it still names this manager; another one may have
    // registered itself since.
    if (hlmsDR && hlmsDR->renderManager == this)
        hlmsDR->renderManager = nullptr;
    hlmsDR = nullptr;
    hlmsLE = nullptr;
    currentPackage = nullptr;
    sceneManager = nullptr;
}

// Takes the package out of the drawing list without deleting it; an unknown pointer changes
// nothing. Must not be called from a package's render, as renderFrame is then iterating over this
// list.
void RenderManager::removePackage(RenderPackage* package)
{
    packages.erase(std::remove(packages.begin(), packages.end(), package), packages.end());
}

namespace {

// Names and default colours by layer. The names are spelled as in createLayerDatablocks, so both
// lead to the same datablock.
struct LayerTable {
    std::array<LayerDatablocks, kLayerCount> layers;
    LayerTable()
    {
        static const char* const bases[4] = {"layerdrdb_mesh", "layerdrdb_trans", "layerdrdb_shap",
                                             "layerdrdb_hightlight"};
        for (int i = 0; i < kLayerCount; ++i) {
            LayerDatablocks& l = layers[static_cast<size_t>(i)];
            const std::string n = std::to_string(i);
            // The four bases fill indices 0 to 3, their stakeout forms 4 to 7 and the lowshader
            // forms 8 to 11. For layer 3 and base 2 that gives "layerdrdb_shap3" at 2,
            // "layerdrdb_shap_stakeout3" at 6 and "layerdrdb_shap_stakeout_lowshader3" at 10.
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
            // The tint used by layerColoursFor, which is also its highlight for pure white or
            // black.
            for (int r : {int(LayerDatablocks::Highlight), int(LayerDatablocks::HighlightStakeout),
                          int(LayerDatablocks::HighlightStakeoutLow)})
                l.diffuse[static_cast<size_t>(r)] = {0.2f, 0.749f, 1.0f};
        }
    }
};

LayerTable& table()
{
    // Built on the first call, and by one thread only even if several arrive together. Later
    // writes through the returned reference are not synchronised.
    static LayerTable t;
    return t;
}

}  // namespace

// Out-of-range indices give the nearest layer: -1 gives layer 0, kLayerCount the last one. The
// reference is to the shared table, so a change is seen by later callers.
LayerDatablocks& layerDatablocks(int layerIndex)
{
    return table().layers[static_cast<size_t>(std::clamp(layerIndex, 0, kLayerCount - 1))];
}

// Patterns count from 1, the table rows from 0. Pattern 2 with highlight and lowShader reads row
// 1, column 1 + 2 = 3: "layerdrdb_Dashline_hightlight0_lowShader". The columns are in the order
// createLayerDatablocks uses.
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
    // Static because the function returns a reference, which has to stay valid after the call.
    static const std::string none;
    if (pattern < 1 || pattern > 5)
        return none;
    return names[pattern - 1][(highlight ? 1 : 0) + (lowShader ? 2 : 0)];
}

}  // namespace zel
