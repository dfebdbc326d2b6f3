// The drawing-style and lit-environment material systems with our GLSL, drawn through a render
// package on EGL surfaceless llvmpipe: layer colours, thick lines by queue group, and the
// see-through composite against its analytic values. Pictures are written as PNG files so they
// can be looked at (KVTA_RENDER_PICTURES names a folder to keep them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Exception.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/TextureManager.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/HlmsManager.h"

using namespace zel;
using VORN::Vector3;

namespace {

// One world unit maps to one pixel, so the picture covers world -32 to 32 both ways. Tests write
// numbers such as 28.5 and 63 straight from this size, so changing it means redoing their
// geometry.
constexpr uint32_t kW = 64, kH = 64;

// Channels are ints although the picture holds bytes, so that differences between two colours can
// go negative without wrapping.
struct Rgb {
    int r, g, b;
};

// Clamps before rounding to nearest, so values outside 0 to 1 still give a byte value. The
// background 0.65 gives 165.75 and so 166, the number the tests compare against.
int to8(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Fixture that builds an engine, a scene, a render manager and one 64 x 64 package per test. Tests
// add renderables with quad, line or add, call draw to fill pixels, then look at single pixels
// through at, col and row.
class RenderGLTest : public ::testing::Test, protected testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        std::string why;
        // Skipping here still lets gtest run TearDown, which is why TearDown checks rs before
        // touching anything.
        if (!startHeadlessEngine(true, &why))
            GTEST_SKIP() << testsupport::kNoHeadlessGL << why;
        scene = root->createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "render");
        manager = makeRenderManager(scene);
        // The other layers are plain grey. Layers 1 and 2 get colours of their own, which the
        // tests feed to layerColoursFor again to work out what they expect.
        std::array<std::array<float, 3>, 30> colours{};
        for (auto& c : colours)
            c = {0.5f, 0.5f, 0.5f};
        colours[1] = {0.8f, 0.2f, 0.2f};
        colours[2] = {0.1f, 0.1f, 0.4f};  // dark: its highlight starts from 1 - c
        manager->createLayerDatablocks(colours);
        package = manager->createRenderPackage();
        package->resize(kW, kH);
        // One world unit per pixel, looking down -Y: world x to the right, world -z up.
        package->setViewWindow(float(kW), float(kH));
        // A resize to a new size raises this counter, so it goes back to zero after setup and the
        // test starts with no redraw outstanding.
        redrawCounter = 0;
    }

    // Takes things down in reverse order of creation: renderables, package, manager, then root.
    // The renderables sit in a scene that belongs to root, so they must go while it still exists.
    void TearDown() override
    {
        // Null when SetUp skipped the test, and also when a test has already shut the engine down
        // itself and cleared the pointer.
        if (!rs)
            return;
        for (DynamicRenderable* r : renderables) {
            r->detachFromParent();
            delete r;
        }
        delete package;
        manager.reset();
        root.reset();
    }

    // A renderable in the x-z plane (screen x, -screen y) with a layer datablock and group.
    DynamicRenderable* add(HlmsDRDatablock* datablock, uint8_t group)
    {
        // Ids start at 100 and follow the list size. The list does not shrink during a test, so no
        // two renderables made here share an id.
        auto* r = new DynamicRenderable(static_cast<VORN::IdType>(100 + renderables.size()),
                                        scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC), scene);
        r->setRenderQueueGroup(group);
        scene->getRootSceneNode()->attachObject(r);
        // From here the fixture owns the renderable and TearDown deletes it. Position in the list
        // is the order of adding, which tests use to pick one, as with renderables[2].
        renderables.push_back(r);
        pendingDatablock = datablock;
        return r;
    }
    // Works on the sub-renderable, so the callers run it after a geometry setter or
    // ensureSubRenderable. Calling add alone does not put the datablock on the renderable.
    void finish(DynamicRenderable* r, HlmsDRDatablock* datablock) { r->subRenderable()->setDatablock(datablock); }

    // The camera looks down -Y, so a larger y lies nearer to it and covers quads with a smaller y.
    // The first corner must be the lower one in x and z, because the box is built from the corners
    // as given.
    DynamicRenderable* quad(float x0, float z0, float x1, float z1, float y, HlmsDRDatablock* datablock, uint8_t group)
    {
        DynamicRenderable* r = add(datablock, group);
        auto p = std::make_shared<Vector3Array>(
            Vector3Array{Vector3(x0, y, z0), Vector3(x1, y, z0), Vector3(x1, y, z1), Vector3(x0, y, z1)});
        auto n = std::make_shared<Vector3Array>(Vector3Array{Vector3(0, 1, 0)});
        auto pi = std::make_shared<IndexArray>(IndexArray{0, 1, 2, 0, 2, 3});
        // Six zeros, written with round brackets: all six triangle corners share the one normal at
        // index 0. Braces would make a list of the two numbers 6 and 0.
        auto ni = std::make_shared<IndexArray>(IndexArray(6, 0));
        // The quad is flat, so the box gets 0.1 of height to have some volume.
        EXPECT_TRUE(r->setTriangles(p, n, pi, ni, VORN::Aabb::newFromExtents(Vector3(x0, y, z0), Vector3(x1, y + 0.1f, z1))));
        finish(r, datablock);
        return r;
    }

    // A single segment at y = 1, above quads that lie at y = 0.
    DynamicRenderable* line(float x0, float z0, float x1, float z1, HlmsDRDatablock* datablock, uint8_t group)
    {
        DynamicRenderable* r = add(datablock, group);
        auto p = std::make_shared<Vector3Array>(Vector3Array{Vector3(x0, 1, z0), Vector3(x1, 1, z1)});
        auto i = std::make_shared<IndexArray>(IndexArray{0, 1});
        // Line ends may come in either order, so the extents are sorted to keep the minimum below
        // the maximum.
        VORN::Aabb box = VORN::Aabb::newFromExtents(Vector3(std::min(x0, x1), 0, std::min(z0, z1)),
                                                    Vector3(std::max(x0, x1), 2, std::max(z0, z1)));
        EXPECT_TRUE(r->setLines(p, i, box));
        finish(r, datablock);
        return r;
    }

    // Draws through the render manager (one pending redraw) and reads the image.
    void draw(const std::string& pictureName)
    {
        // A failed ASSERT returns from draw and not from the test that called it, so the caller's
        // later checks still run on whatever pixels holds.
        ASSERT_TRUE(drawAndReadPicture(*manager, *package, kW, kH, pixels, pictureName));
        // GL keeps an error flag until it is read, so this reports errors raised anywhere in the
        // draw or the read-back.
        const GLenum error = glGetError();
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    }

    // Pixel at screen column x and row y (top row 0).
    Rgb at(uint32_t x, uint32_t y) const
    {
        // Four bytes a pixel, rows packed without padding: pixel (1, 1) starts at (64 + 1) * 4 =
        // 260. The bytes are in blue, green, red, alpha order, so red is p[2].
        const uint8_t* p = &pixels[(size_t(y) * kW + x) * 4];
        return {p[2], p[1], p[0]};
    }
    // Screen position of world (x, z): x + 32 across, z + 32 down or up as the camera has it.
    uint32_t col(float x) const { return static_cast<uint32_t>(x + kW / 2); }
    // The cast drops the fraction, so row(-28.5) is 3 and a line through a pixel centre finds its
    // own row. The value must not fall below -32, since the result is unsigned.
    uint32_t row(float z) const { return static_cast<uint32_t>(z + kH / 2); }

    VORN::SceneManager* scene = nullptr;
    // Must outlive the package it created, so TearDown deletes the package first.
    std::unique_ptr<RenderManager> manager;
    // A raw pointer that the fixture deletes. A test that deletes it early has to set it to null,
    // or TearDown would delete it again.
    RenderPackage* package = nullptr;
    std::vector<DynamicRenderable*> renderables;
    HlmsDRDatablock* pendingDatablock = nullptr;
    // Bytes of the latest picture; draw replaces them, so colours needed from an earlier picture
    // must be read before the next draw.
    std::vector<uint8_t> pixels;
};

// Compares channel by channel, so a failure shows which channel is off. A tolerance of 0 asks for
// an untouched pixel.
void expectNear(const Rgb& got, const Rgb& want, int tolerance, const char* what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST_F(RenderGLTest, LayerGalleryShowsFaceEdgeAndHighlightColours)
{
    // Within a layer set, entry 0 draws faces, 2 edges and 3 highlights, as the colours looked up
    // below show.
    const auto& l1 = manager->layerSets[1];
    const auto& l2 = manager->layerSets[2];
    quad(-30, -30, -2, -2, 0, l1[0], 0);
    quad(2, -30, 30, -2, 0, l2[0], 0);
    line(-30, 10, 30, 10, l1[2], 9);
    line(-30, 20, 30, 20, l1[3], 9);
    line(-30, 26, 30, 26, l2[3], 9);
    draw("render_gallery");

    const LayerColours c1 = layerColoursFor({0.8f, 0.2f, 0.2f});
    const LayerColours c2 = layerColoursFor({0.1f, 0.1f, 0.4f});
    // Column 32 runs through the gap between the quads, which end at x = -2 and start at x = 2,
    // and z = 4 lies short of the first line at 10. The pixel is background whichever way z runs
    // on the screen.
    expectNear(at(col(0), row(4)), {166, 166, 166}, 1, "background 0.65");
    // Find the rows of the quads and lines from their colours rather than trusting an axis.
    auto find = [&](const Rgb& want, uint32_t x) {
        for (uint32_t y = 0; y < kH; ++y) {
            const Rgb p = at(x, y);
            // One step of slack per channel allows for rounding in the shader and the target.
            if (std::abs(p.r - want.r) <= 1 && std::abs(p.g - want.g) <= 1 && std::abs(p.b - want.b) <= 1)
                return int(y);
        }
        // Rows start at 0, so -1 can stand for a colour that is not in the column.
        return -1;
    };
    const Rgb face1{to8(c1.face[0]), to8(c1.face[1]), to8(c1.face[2])};
    const Rgb face2{to8(c2.face[0]), to8(c2.face[1]), to8(c2.face[2])};
    const Rgb edge1{to8(c1.edge[0]), to8(c1.edge[1]), to8(c1.edge[2])};
    const Rgb high1{to8(c1.highlight[0]), to8(c1.highlight[1]), to8(c1.highlight[2])};
    const Rgb high2{to8(c2.highlight[0]), to8(c2.highlight[1]), to8(c2.highlight[2])};
    // With c = 0.1 this is 0.9 * 0.2 = 0.18, or 46 of 255. It checks the expected colour itself
    // before the picture is searched for it.
    EXPECT_EQ(high2.r, to8(0.9f * 0.2f));  // dark layer: (1 - c) x (0.2, 0.749, 1)
    // Columns 16 and 48 pass through the middle of the two quads. The line colours are searched in
    // column 32, which no quad touches.
    EXPECT_GE(find(face1, col(-16)), 0);
    EXPECT_GE(find(face2, col(16)), 0);
    EXPECT_GE(find(edge1, col(0)), 0);
    EXPECT_GE(find(high1, col(0)), 0);
    EXPECT_GE(find(high2, col(0)), 0);

    // An object's own colour replaces the datablock's while EC is on.
    renderables[2]->scValue = {0, 1, 0, 1};
    // renderables[2] is the third one added, the edge line at z = 10. Nothing else in the scene is
    // pure green, so finding green means that SC reached this draw.
    draw("render_gallery_own_colour");
    EXPECT_GE(find({0, 255, 0}, col(0)), 0);
    // SC keeps its green value and EC alone is switched off, so the missing green below shows that
    // EC decides which colour is used.
    renderables[2]->ecValue = false;
    draw("render_gallery_own_colour_off");
    EXPECT_EQ(find({0, 255, 0}, col(0)), -1);
}

TEST_F(RenderGLTest, EdgeGroupsDrawLinesTwoToSevenPixelsWide)
{
    const auto& l1 = manager->layerSets[1];
    // Vertical lines, one per group 12..17 and 18..24: odd widths through pixel centres, even
    // widths along pixel edges, so every width covers whole pixels.
    auto lineX = [](int k, int width) { return -28.0f + 8.0f * float(k) + (width % 2 ? 0.5f : 0.0f); };
    std::vector<std::pair<float, int>> expected;
    // The width is the group less 10, from 2 for group 12 to 7 for group 17. Lines stand about 8
    // units apart, so even the widest leave background between them and their runs cannot merge.
    for (uint8_t g = 12; g <= 17; ++g) {
        const float x = lineX(g - 12, g - 10);
        // Edge lines stay in the half with negative z and overlay lines in the other half, so one
        // picture holds both sets.
        line(x, -31, x, -2, l1[2], g);
        expected.emplace_back(x, g - 10);
    }
    std::vector<std::pair<float, int>> overlay;
    // Here the width is the group less 17, from 1 to 7. Group 18 has an odd width and lands at
    // -27.5, the centre of column 4.
    for (uint8_t g = 18; g <= 24; ++g) {
        const float x = lineX(g - 18, g - 17);
        line(x, 2, x, 31, l1[3], g);
        overlay.emplace_back(x, g - 17);
    }
    draw("render_thick_lines");
    // Grows outwards from the line's own column until it meets background. A line of width 2 at x
    // = -28 covers columns 3 and 4: the centre is 4, left stops at 3, right stays at 4, and the
    // result is 2.
    auto measure = [&](float worldX, int y) {
        // The run of line pixels round the line's column.
        const int centre = int(std::floor(worldX)) + int(kW / 2);
        // Red alone tells line from background here, 166 being the background value. Zero means
        // that no line crosses this pixel.
        if (at(uint32_t(centre), uint32_t(y)).r == 166)
            return 0;
        int left = centre, right = centre;
        while (left > 0 && at(uint32_t(left - 1), uint32_t(y)).r != 166)
            --left;
        while (right < int(kW) - 1 && at(uint32_t(right + 1), uint32_t(y)).r != 166)
            ++right;
        return right - left + 1;
    };
    // Rows well inside each half (which half is "up" depends on the camera; take both).
    const int rowA = int(row(-16)), rowB = int(row(16));
    const bool edgesOnA = measure(expected[0].first, rowA) > 0;
    const int edgeRow = edgesOnA ? rowA : rowB, overlayRow = edgesOnA ? rowB : rowA;
    for (const auto& [wx, w] : expected)
        EXPECT_EQ(measure(wx, edgeRow), w) << "edge group width " << w;
    for (const auto& [wx, w] : overlay)
        EXPECT_EQ(measure(wx, overlayRow), w) << "overlay group width " << w;
    // Line width is render state that outlasts a draw, so the thick groups have to put it back to
    // 1 or later lines would come out too wide.
    EXPECT_EQ(rs->getLineWidth(), 1.0f);
}

TEST_F(RenderGLTest, SeeThroughCompositeMatchesTheBlendAndKeepsUnmarkedPixels)
{
    const auto& l1 = manager->layerSets[1];
    // Two see-through quads overlapping in the middle, drawn only in the see-through pass.
    quad(-24, -10, 8, 10, 0, l1[1], 3);
    // The quads share x from -8 to 8 and differ in height. Column 0 therefore sees two layers,
    // while columns -16 and 16 see one each.
    quad(-8, -10, 24, 10, 2, l1[1], 3);
    draw("render_see_through");
    const float b = 0.65f;
    const std::array<float, 3> c{0.8f, 0.2f, 0.2f};
    // Blends the layer colour over the background with weight wc. Two layers of 0.3 cover 1 - 0.7
    // * 0.7 = 0.51. In red, one layer gives 0.24 + 0.455 = 0.695, or 177.
    auto mix = [&](float wc) {
        return Rgb{to8(wc * c[0] + (1 - wc) * b), to8(wc * c[1] + (1 - wc) * b), to8(wc * c[2] + (1 - wc) * b)};
    };
    const uint32_t y = row(0);
    expectNear(at(col(-16), y), mix(0.3f), 2, "one layer: 0.3c + 0.7b");
    expectNear(at(col(16), y), mix(0.3f), 2, "one layer: 0.3c + 0.7b");
    expectNear(at(col(0), y), mix(0.51f), 2, "two layers: 0.51c + 0.49b");
    // Tolerance 0, because the composite must leave pixels outside the quads exactly as they were
    // and not merely close. The quads span rows 22 to 42, so row 1 in the next check is outside as
    // well.
    expectNear(at(col(-30), y), {166, 166, 166}, 0, "outside the stencil mark");
    expectNear(at(col(0), 1), {166, 166, 166}, 0, "outside the stencil mark");

    // Solid faces off and see-through on: groups 4 and 5 take the pass.
    package->displayFlags = 4;
    draw("render_see_through_flags4");
    // Both quads are in group 3 and nothing was put in groups 4 or 5, so the spot that was tinted
    // before is plain background again.
    expectNear(at(col(-16), y), {166, 166, 166}, 0, "group 3 is not drawn with flag 4");
}

TEST_F(RenderGLTest, RenderOrderFollowsTheDisplayFlags)
{
    package->displayFlags = 2;
    draw("render_flags2");
    // This test adds no renderables, so the list shows that groups are recorded as they are
    // visited, even when empty. Only the group number of each entry is compared.
    std::vector<int> groups;
    for (const auto& [g, w] : package->lastDrawOrder)
        groups.push_back(g);
    // The sequence matters as well as the contents: 10 comes before 9, 7 before 6 and 8, and the
    // overlay groups 18 to 24 come last. Groups 0 to 5 are absent with flag 2.
    const std::vector<int> expected = {10, 9, 11, 12, 13, 14, 15, 16, 17, 7, 6, 8, 18, 19, 20, 21, 22, 23, 24};
    EXPECT_EQ(groups, expected);
    package->enabled = false;
    // Asks for a frame, so that the empty list below comes from the disabled package and not from
    // a lack of work. The list is cleared first because the draw above filled it.
    requestRedraw();
    package->lastDrawOrder.clear();
    EXPECT_TRUE(manager->renderFrame());
    EXPECT_TRUE(package->lastDrawOrder.empty());
}

TEST_F(RenderGLTest, DatablocksAndDrawKinds)
{
    // The inner catch checks the message and throws again, since EXPECT_THROW can see only the
    // type and needs the exception to leave the block.
    EXPECT_THROW(
        {
            try {
                dr->createDRDatablock("layerdrdb_mesh1", VORN::HlmsMacroblock(), VORN::HlmsBlendblock(), {});
            } catch (const VORN::Exception& e) {
                EXPECT_EQ(e.getDescription(), "drdb has been created before");
                throw;
            }
        },
        VORN::Exception);
    HlmsDRDatablock* d = dr->createDRDatablock("captureMarkdb", VORN::HlmsMacroblock(), VORN::HlmsBlendblock(), {});
    EXPECT_EQ(d->materialConstants(), (std::array<float, 4>{1, 1, 1, 1}));
    d->setColour({0.5f, 0.2f, 0.0f});
    d->setColourFactor(2.0f);
    // The factor scales the three colour channels: 0.5 * 2 = 1, 0.2 * 2 = 0.4 and 0 stays 0. The
    // fourth value stays 1.
    EXPECT_EQ(d->materialConstants(), (std::array<float, 4>{1.0f, 0.4f, 0.0f, 1.0f}));
    EXPECT_EQ(dr->getDRDatablock("captureMarkdb"), d);
    EXPECT_EQ(dr->getDRDatablock("nothing"), nullptr);
    // The per-draw word has nine bits for the slot.
    EXPECT_LE(dr->getSlotsPerPool(), 512u);

    // Transparent once: blocks change on the first call only.
    const auto* macro = d->getMacroblock();
    // Blocks are compared by pointer. A new pointer after this call means a different block, and
    // the same pointer after the second call means nothing was changed again.
    d->setTransparent();
    const auto* macro2 = d->getMacroblock();
    const auto* blend2 = d->getBlendblock();
    EXPECT_NE(macro, macro2);
    EXPECT_FALSE(macro2->mDepthWrite);
    EXPECT_EQ(blend2->mDestBlendFactorAlpha, VORN::SBF_ONE_MINUS_SOURCE_ALPHA);
    d->setTransparent();
    EXPECT_EQ(d->getMacroblock(), macro2);
    EXPECT_EQ(d->getBlendblock(), blend2);

    // Every kind compiles and links with our GLSL (errors name the variant's properties).
    for (int kind : {0, 1, 3, 4, 5, 9, 10, 14, 15, 17, 18, 19}) {
        SCOPED_TRACE(kind);
        // Creating a name twice throws, so the kind number goes into the name.
        HlmsDRDatablock* k = dr->createDRDatablock("kind" + std::to_string(kind), VORN::HlmsMacroblock(),
                                                   VORN::HlmsBlendblock(), {});
        k->setDrawKind(kind);
        line(-10, -10, 10, 10, k, 9);
    }
    draw("render_kinds");
    for (DynamicRenderable* r : renderables) {
        auto* k = static_cast<HlmsDRDatablock*>(r->subRenderable()->getDatablock());
        // Asks for the material the same way for each renderable, so the stages and properties
        // checked below belong to that renderable's own variant.
        const VORN::HlmsCache pass = dr->preparePassHash(false, false, scene);
        const VORN::HlmsCache* cache = dr->getMaterial(nullptr, pass, {r->subRenderable(), r}, false);
        ASSERT_NE(cache, nullptr);
        EXPECT_NE(cache->program, 0u) << "kind " << k->drawKind;
        // Of the kinds drawn here, 3, 4, 5, 14 and 15 need a geometry stage. The check works both
        // ways: a stage on one of the others fails too.
        const bool wantsGs = k->drawKind == 3 || (k->drawKind >= 4 && k->drawKind <= 8) || k->drawKind == 14 ||
                             k->drawKind == 15;
        EXPECT_EQ(cache->hasStage[VORN::GeometryShader], wantsGs) << "kind " << k->drawKind;
        for (const std::string& p : drawKindProperties(k->drawKind))
            EXPECT_EQ(VORN::Hlms::getProperty(cache->setProperties, VORN::HlmsPropertyNames::add(p)), 1) << p;
    }
}

TEST_F(RenderGLTest, PointMarkersAndBarsDraw)
{
    HlmsDRDatablock* point = manager->layerSets[3][32];
    HlmsDRDatablock* pointLow = manager->layerSets[3][33];
    // Runs the two point forms side by side, the plain one at x = -10 and the low-shader one at x
    // = 10, so their markers do not overlap.
    for (auto [datablock, low] : {std::pair{point, false}, std::pair{pointLow, true}}) {
        DynamicRenderable* r = add(datablock, 6);
        auto p = std::make_shared<Vector3Array>(Vector3Array{Vector3(low ? 10.0f : -10.0f, 1, 0)});
        auto colours = std::make_shared<Vector3Array>(Vector3Array{Vector3(0, 0, 1)});
        // One entry of value 1, to go with the single point and the single colour; the arguments
        // are count and value.
        auto codes = std::make_shared<VORN::FastArray<uint32_t>>(1, 1u);
        ASSERT_TRUE(r->setPoints(p, colours, codes, VORN::Aabb::newFromExtents(Vector3(-20, 0, -5), Vector3(20, 2, 5)), low));
        finish(r, datablock);
    }
    draw("render_points");
    int blue = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            blue += (at(x, y).b == 255 && at(x, y).r == 0) ? 1 : 0;
    // The count covers both markers together. Two points of one pixel would give 2, so more than 8
    // shows that they are drawn as markers with some area.
    EXPECT_GT(blue, 8);
}

TEST_F(RenderGLTest, RenderablesTakeLayerDatablocksByNameAndWriteRecordsBySize)
{
    // No finish call here: the datablock must come from the name alone.
    DynamicRenderable* r = add(nullptr, 9);
    r->setDatablock("layerdrdb_shap1");  // before any geometry: applied when it arrives
    auto p = std::make_shared<Vector3Array>(Vector3Array{Vector3(-30, 1, 5), Vector3(30, 1, 5)});
    ASSERT_TRUE(r->setLines(p, std::make_shared<IndexArray>(IndexArray{0, 1}),
                            VORN::Aabb::newFromExtents(Vector3(-30, 0, 0), Vector3(30, 2, 10))));
    EXPECT_EQ(r->subRenderable()->getDatablock(), manager->layerSets[1][2]);
    draw("render_by_name");
    const LayerColours c = layerColoursFor({0.8f, 0.2f, 0.2f});
    bool found = false;
    for (uint32_t y = 0; y < kH; ++y)
        found = found || (at(col(0), y).r == to8(c.edge[0]) && at(col(0), y).g == to8(c.edge[1]));
    EXPECT_TRUE(found);

    // Record sizes: a dashed line carries LS (20 floats) unless LS is 0; a stake-out bar
    // carries SSI when its high byte is set; faces never.
    struct Case {
        int kind;
        float ls;
        int32_t ssi;
        uint32_t floats;
    };
    // The extra data is 20 - 16 = 4 floats. Of the two kind 2 cases, 0x00FFFFFF fills the lower
    // three bytes but leaves the high byte zero, so its record stays short.
    for (const Case& k : {Case{0, 1.0f, 0x05000000, 16}, Case{4, 1.0f, 0, 20}, Case{4, 0.0f, 0, 16},
                          Case{2, 1.0f, 0x05000000, 20}, Case{2, 1.0f, 0x00FFFFFF, 16}}) {
        SCOPED_TRACE(k.kind);
        // Kinds 4 and 2 occur twice and a name can be created once, so the second case finds the
        // datablock made by the first.
        HlmsDRDatablock* d = dr->getDRDatablock("record" + std::to_string(k.kind));
        if (!d) {
            d = dr->createDRDatablock("record" + std::to_string(k.kind), VORN::HlmsMacroblock(), VORN::HlmsBlendblock(), {});
            d->setDrawKind(k.kind);
        }
        r->subRenderable()->setDatablock(d);
        r->lsValue = k.ls;
        r->subRenderable()->getUserObjectBindings().setUserAny("SSI", VORN::Any(k.ssi));
        draw("render_record");
        // The scene holds just this one renderable, so the last record written is the one for the
        // current case.
        EXPECT_EQ(dr->lastRecordFloats, k.floats);
    }
}

TEST_F(RenderGLTest, LineStylesLeaveGapsInBothForms)
{
    // Rows of dotted, dashed, long-dash, dash-dot and long-dash-dot lines: the geometry-shader
    // forms (slots 12-16) on top, the low-shader forms (slots 22-26) below.
    const auto& l0 = manager->layerSets[0];
    for (int s = 0; s < 5; ++s) {
        // The half in each z puts the line through a row of pixel centres: -28.5 falls in row 3,
        // and the next styles follow 5 rows apart.
        line(-31, -28.5f + 5.0f * float(s), 31, -28.5f + 5.0f * float(s), l0[size_t(12 + s)], 9);
        DynamicRenderable* low = add(nullptr, 9);
        const float z = 3.5f + 5.0f * float(s);
        auto p = std::make_shared<Vector3Array>(Vector3Array{Vector3(-31, 1, z), Vector3(31, 1, z)});
        ASSERT_TRUE(low->setLinesLowShader(p, std::make_shared<IndexArray>(IndexArray{0, 1}),
                                           VORN::Aabb::newFromExtents(Vector3(-31, 0, z - 1), Vector3(31, 2, z + 1))));
        finish(low, l0[size_t(22 + s)]);
    }
    draw("render_line_styles");
    std::vector<int> onCounts;
    for (int s = 0; s < 10; ++s) {
        SCOPED_TRACE(s);
        const float z = s < 5 ? -28.5f + 5.0f * float(s) : 3.5f + 5.0f * float(s - 5);
        const uint32_t y = row(z);
        int on = 0, runs = 0;
        bool previous = false;
        // Leaves out two columns at each side, so the line's own ends, at columns 1 and 62, do not
        // count as gaps.
        for (uint32_t x = 2; x < kW - 2; ++x) {
            const bool lit = at(x, y).r != 166;
            on += lit ? 1 : 0;
            // Counts steps from background to line, that is, separate dashes. A solid line would
            // give 60 lit pixels in one run and fail both checks below.
            runs += (lit && !previous) ? 1 : 0;
            previous = lit;
        }
        EXPECT_GT(on, 4);
        EXPECT_LT(on, int(kW) - 8);  // gaps
        EXPECT_GE(runs, 2);
        onCounts.push_back(on);
    }
    // Dots cover less of the line than long dashes.
    EXPECT_LT(onCounts[0], onCounts[2]);
}

TEST_F(RenderGLTest, BarsDrawAsTubesOfTheirDiameterInBothForms)
{
    // One straight bar of radius 3 along world x, as bar lines (geometry stage, stake-out kind
    // 14) above and as CPU tubes (low-shader kind 18) below.
    const Vector3Array above{Vector3(-20, 1, -12), Vector3(0, 1, -12), Vector3(20, 1, -12)};
    const Vector3Array below{Vector3(-20, 1, 12), Vector3(0, 1, 12), Vector3(20, 1, 12)};
    // One frame per bar point, used for both bars. The first three values are the u vector and the
    // next three v, so index 1 is u's y and index 5 is v's z.
    std::vector<BarFrame> frames(3);
    for (BarFrame& f : frames) {
        f.v[1] = 3.0f;  // radius vector u along y
        f.v[5] = 3.0f;  // radius vector v along z
    }
    // One box for both bars: with radius 3 they reach z = -15 and 15 and y = -2 to 4, all inside
    // it.
    const VORN::Aabb box = VORN::Aabb::newFromExtents(Vector3(-25, -5, -20), Vector3(25, 5, 20));
    DynamicRenderable* lines = add(nullptr, 0);
    // The indices make two segments, 0-1 and 1-2, which share the middle point. Column 0, where
    // the thickness is measured, goes right through that joint.
    ASSERT_TRUE(lines->setBarLines(above, frames, {{3, 256, 0}}, IndexArray{0, 1, 1, 2}, nullptr, box));
    finish(lines, manager->layerSets[1][4]);
    DynamicRenderable* tubes = add(nullptr, 0);
    ASSERT_TRUE(tubes->setBarTubes(below, frames, {{3, 256, 0}}, IndexArray{0, 1, 1, 2}, IndexArray{0, 2}, 8u << 24,
                                   box, 1));
    finish(tubes, manager->layerSets[1][8]);
    draw("render_bars");
    // Counts lit pixels in the middle column within 7 rows of the bar's axis. The axes are at rows
    // 20 and 44, so the other bar stays out of the count. Radius 3 should give 6 pixels.
    auto thickness = [&](float z) {
        int n = 0;
        for (uint32_t y = 0; y < kH; ++y)
            n += (std::abs(float(y) - float(row(z))) < 8 && at(col(0), y).r != 166) ? 1 : 0;
        return n;
    };
    EXPECT_NEAR(thickness(-12), 6, 1);
    EXPECT_NEAR(thickness(12), 6, 1);
    // Bars whose run code carries the clash flag take the clash colour.
    ASSERT_TRUE(lines->setBarLines(above, frames, {{3, 257, 0}}, IndexArray{0, 1, 1, 2}, nullptr, box));
    // Points and frames are the same as before. The run code went from 256 to 257, so the lowest
    // bit alone accounts for the new colour.
    draw("render_bars_clash");
    const Rgb clash = at(col(0), row(-12));
    EXPECT_EQ(clash.r, 255);
    EXPECT_EQ(clash.g, 0);
}

TEST_F(RenderGLTest, ManyDrawsKeepTheirOwnRecords)
{
    // More draws than one per-draw constant buffer holds (4096 words of 16 bytes): every pixel
    // a quad of its own colour, passed per draw through SC.
    std::vector<DynamicRenderable*> quads;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            // Turns a pixel back into world units: pixel (0, 0) becomes the unit square from (-32,
            // -32) to (-31, -31).
            const float wx = float(x) - float(kW / 2), wz = float(y) - float(kH / 2);
            DynamicRenderable* q = quad(wx, wz, wx + 1, wz + 1, 0, manager->layerSets[1][0], 0);
            // Red grows with the column and green with the row, about 4 steps of 255 per pixel,
            // and blue flips like a chequerboard. A draw that picked up a neighbour's record is
            // thus off by more than the tolerance of 1.
            q->scValue = {float(x) / 63.0f, float(y) / 63.0f, float((x + y) % 2), 1.0f};
            quads.push_back(q);
        }
    // These bring the total to 4096 + 200 = 4296 draws, past one buffer even at a single word per
    // draw.
    for (int extra = 0; extra < 200; ++extra)  // hidden behind, drawn first
        quad(-32, -32, 32, 32, -5, manager->layerSets[2][0], 0);
    draw("render_many_draws");
    // Counts bad pixels and checks once at the end, so a failure gives one number instead of
    // thousands of messages.
    int wrong = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const Rgb p = at(x, y);
            wrong += (std::abs(p.r - to8(float(x) / 63.0f)) > 1 || std::abs(p.g - to8(float(y) / 63.0f)) > 1 ||
                      p.b != ((x + y) % 2 ? 255 : 0))
                         ? 1
                         : 0;
        }
    EXPECT_EQ(wrong, 0);
}

// Every frame hands the per-draw buffers out again from the first: a scene that needs more than
// one buffer per frame draws frame after frame without making new ones.
TEST_F(RenderGLTest, FramesReuseTheirPerDrawBuffers)
{
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const float wx = float(x) - float(kW / 2), wz = float(y) - float(kH / 2);
            quad(wx, wz, wx + 1, wz + 1, 0, manager->layerSets[1][0], 0);
        }
    for (int extra = 0; extra < 200; ++extra)
        quad(-32, -32, 32, 32, -5, manager->layerSets[2][0], 0);
    // Two frames are drawn before the count is taken, so buffers made on first use are already in
    // it.
    draw("render_reuse_1");
    draw("render_reuse_2");
    const size_t made = manager->hlmsDR->perDrawBufferCount();
    EXPECT_GE(made, 3u);  // two constant buffers and a texture buffer at least
    for (int frame = 0; frame < 20; ++frame) {
        // Each pass needs its own request, so that renderFrame has a frame to draw.
        requestRedraw();
        ASSERT_TRUE(manager->renderFrame());
    }
    // One new buffer per frame would show up here as made + 20.
    EXPECT_EQ(manager->hlmsDR->perDrawBufferCount(), made);
}

TEST_F(RenderGLTest, GeometryOutlivingTheRenderSystemIsNotFreedTwice)
{
    // Kept out of the renderables list, because this test decides itself when it is destroyed.
    auto kept = std::make_unique<DynamicRenderable>(7, scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC), scene);
    auto p = std::make_shared<Vector3Array>(Vector3Array{Vector3(0, 0, 0), Vector3(1, 0, 0)});
    ASSERT_TRUE(kept->setLines(p, std::make_shared<IndexArray>(IndexArray{0, 1}),
                               VORN::Aabb::newFromExtents(Vector3(0, 0, 0), Vector3(1, 1, 1))));
    // Makes sure there is a GL object behind the geometry; without one the late destruction below
    // would prove nothing.
    ASSERT_NE(kept->buffers()->vao, nullptr);
    delete package;
    package = nullptr;
    manager.reset();
    // Shuts the render system down while kept still refers to its buffers, which is the order of
    // events under test.
    rs->shutdown();
    kept.reset();  // its buffers went with the render system; the scene is still there
    root.reset();
    // TearDown returns at once on a null rs, as there is nothing left for it to destroy.
    rs = nullptr;
}

TEST_F(RenderGLTest, BrokenVariantsNameTheirProperties)
{
    testsupport::TempDir dir;
    const std::filesystem::path drDir = std::filesystem::path(KVTA_SOURCE_DIR) / "resource" / "Hlms" / "DR";
    // The vertex stage is the real one, so the compile error can come only from the pixel stage
    // written next.
    std::filesystem::copy_file(drDir / "VertexShader_vs.glsl", dir.path() / "VertexShader_vs.glsl");
    testsupport::writeFileBytes(dir.path() / "PixelShader_ps.glsl", "oops\n");
    VORN::FileSystemArchive broken(dir.path().string());
    broken.load();
    // The DR material system is registered under the PBS type, so the old one has to leave that
    // place before its replacement is registered.
    rs->getHlmsManager()->unregisterHlms(VORN::HLMS_PBS);
    auto* brokenDr = new HlmsDR(&broken, nullptr);
    rs->getHlmsManager()->registerHlms(brokenDr);
    // The fixture, the manager and the new material system hold pointers to one another. All three
    // links are renewed so that the frame below is drawn with the broken shaders.
    dr = brokenDr;
    manager->hlmsDR = brokenDr;
    brokenDr->renderManager = manager.get();
    HlmsDRDatablock* d = brokenDr->createDRDatablock("edges", VORN::HlmsMacroblock(), VORN::HlmsBlendblock(), {});
    // Kind 1 should bring the property DR_ShapLine, which the message is searched for below.
    d->setDrawKind(1);
    line(-10, 0, 10, 0, d, 9);
    requestRedraw();
    try {
        // Shaders are built when a draw first needs them, so the error comes out of renderFrame
        // and not out of creating the datablock.
        manager->renderFrame();
        ADD_FAILURE() << "the broken pixel stage compiled";
    } catch (const VORN::Exception& e) {
        EXPECT_NE(e.getDescription().find("does not compile"), std::string::npos) << e.getDescription();
        EXPECT_NE(e.getDescription().find("DR_ShapLine=1"), std::string::npos) << e.getDescription();
        EXPECT_NE(e.getDescription().find("DRPass_DR=1"), std::string::npos) << e.getDescription();
    }
    for (DynamicRenderable* r : renderables)
        r->clearGeometry();
}

TEST_F(RenderGLTest, ResizeKeepsTargetsOfTheSameSize)
{
    redrawCounter = 0;
    // Compared by address: the same pointer after the resize means the target was kept and not
    // made again at the same size.
    const VORN::Texture* before = package->targets[0].get();
    package->resize(kW, kH);
    EXPECT_EQ(package->targets[0].get(), before);
    EXPECT_EQ(redrawCounter.load(), 0);
    package->resize(0, 0);
    // A size of zero, as from a collapsed window, is raised to 16 so that the targets stay valid.
    // This change of size also adds two redraw requests.
    EXPECT_EQ(package->targets[0]->getWidth(), 16u);
    EXPECT_EQ(package->targets[2]->getHeight(), 16u);
    EXPECT_EQ(redrawCounter.load(), 2);
    // The window keeps the framed reference: a square target shows it as it was set.
    EXPECT_FLOAT_EQ(package->camera->getOrthoWindowWidth(), float(kW));
    package->resize(32, 16);
    package->resize(16, 32);
    package->resize(16, 16);
    // Wide, tall and then square again: the window is back at 64 x 64, so fitting to each aspect
    // starts from the stored reference and does not build up.
    EXPECT_FLOAT_EQ(package->camera->getOrthoWindowWidth(), float(kW));
    EXPECT_FLOAT_EQ(package->camera->getOrthoWindowHeight(), float(kH));
    redrawCounter = 0;
}

TEST_F(RenderGLTest, TexturedDatablocks)
{
    VORN::HlmsMacroblock noCull;
    // Without culling the quad shows whichever way its corners run as seen from the camera.
    noCull.mCullMode = VORN::CULL_NONE;
    HlmsDRDatablock* d = dr->createDRDatablock("image", noCull, VORN::HlmsBlendblock(), {});
    EXPECT_EQ(d->getTextureHash(), 0u);
    EXPECT_FALSE(d->hasTexture());
    VORN::TexturePtr texture = VORN::TextureManager::getSingleton().createManual(
        "checker", "General", VORN::TEX_TYPE_2D, 2, 2, 0, VORN::PF_A8R8G8B8);
    // Each pixel is stored as blue, green, red, alpha, so 0, 0, 255, 255 is opaque red.
    const uint8_t bgra[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};  // red
    texture->getBuffer()->blitFromMemory(VORN::PixelBox(2, 2, 1, VORN::PF_A8R8G8B8, const_cast<uint8_t*>(bgra)));
    d->setTexture(texture, nullptr);
    EXPECT_EQ(d->usedSlots[0], 0);
    // The list of used slots ends with kTextureSlots, one past the last real slot, so here slot 0
    // is the single entry.
    EXPECT_EQ(d->usedSlots[1], HlmsDRDatablock::kTextureSlots);
    const uint32_t hash = d->getTextureHash();
    EXPECT_NE(hash, 0u);
    const uint32_t slot = d->getAssignedSlot();
    d->setColour({0.5f, 0.5f, 0.5f});
    EXPECT_EQ(d->getTextureHash(), hash);  // a colour change keeps the hash and the slot
    EXPECT_EQ(d->getAssignedSlot(), slot);
    // Back to white before drawing, since the picture is checked for full red.
    d->setColour({1, 1, 1});
    d->setDrawKind(25);

    // An image quad in the world, textured red through slot 0.
    DynamicRenderable* r = add(nullptr, 0);
    // The triangles are written straight to the sub-renderable below, so it has to exist first.
    r->ensureSubRenderable();
    const Vector3Array p{Vector3(-10, 0, -10), Vector3(10, 0, -10), Vector3(10, 0, 10), Vector3(-10, 0, 10)};
    const Vector3Array uv{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    ASSERT_TRUE(r->subRenderable()->writeTexturedTriangles(p, &uv, nullptr, IndexArray{0, 1, 2, 0, 2, 3}));
    r->setLocalAabb(VORN::Aabb::newFromExtents(Vector3(-10, -1, -10), Vector3(10, 1, 10)));
    // Writing to the sub-renderable directly does not pass a box as setTriangles does, so the
    // bounds are set by hand. The corners lie about 14.2 from the centre, which 15 covers.
    r->setLocalRadius(15.0f);
    finish(r, d);
    draw("render_textured");
    const Rgb centre = at(col(0), row(0));
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    const VORN::HlmsCache pass = dr->preparePassHash(false, false, scene);
    const VORN::HlmsCache* cache = dr->getMaterial(nullptr, pass, {r->subRenderable(), r}, false);
    for (const char* name : {"DR_TEX_TYPE_2D", "texture_0_type", "num_textures", "DR_GUIElementImage", "DR_GUIElement3D"})
        EXPECT_EQ(VORN::Hlms::getProperty(cache->setProperties, VORN::HlmsPropertyNames::add(name)), 1) << name;
    // The default of -1 tells a missing property apart from a real value of 0, the texture's slot.
    EXPECT_EQ(VORN::Hlms::getProperty(cache->setProperties, VORN::HlmsPropertyNames::add("texture_0"), -1), 0);
    r->clearGeometry();
}

}  // namespace
