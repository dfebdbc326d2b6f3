// A bar group's tube arrays drawn as CPU tubes on EGL surfaceless llvmpipe: bars come out as
// wide as their diameter, a closed ring as a hollow outline, and coarse and fine tubes cover the
// same bars. The picture is written as PNG so it can be looked at (KVTA_RENDER_PICTURES names a
// folder to keep it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "model/ObjectRefresh.h"
#include "rebar/BarGroupDisplay.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/SceneNodePool.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

using namespace zel;
using VORN::Vector3;

namespace {

constexpr uint32_t kW = 64, kH = 64;

class BarGroupDisplayGLTest : public ::testing::Test, protected testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        std::string why;
        if (!startHeadlessEngine(true, &why))
            GTEST_SKIP() << testsupport::kNoHeadlessGL << why;
        scene = root->createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "render");
        manager = makeRenderManager(scene);
        std::array<std::array<float, 3>, 30> colours{};
        for (auto& c : colours) c = {0.5f, 0.5f, 0.5f};
        manager->createLayerDatablocks(colours);
        package = manager->createRenderPackage();
        package->resize(kW, kH);
        // One world unit per pixel, looking down -Y: world x to the right, world z down.
        package->setViewWindow(float(kW), float(kH));
    }

    void TearDown() override
    {
        if (!rs) return;
        for (DynamicRenderable* r : renderables) {
            r->detachFromParent();
            delete r;
        }
        groups.clear();
        clearObjectLists();
        BaseObject::setUseLowShaderForRebar(false);
        delete package;
        manager.reset();
        clearSceneNodePool();
        setModelScene(nullptr);
        root.reset();
    }

    // The group's arrays as CPU tubes of the given sides, in the bar layer's tube material.
    void show(const RebarBatch& group, int32_t sides)
    {
        auto* r = new DynamicRenderable(static_cast<VORN::IdType>(100 + renderables.size()),
                                        scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC), scene);
        r->setRenderQueueGroup(0);
        scene->getRootSceneNode()->attachObject(r);
        renderables.push_back(r);
        ASSERT_TRUE(setTubesOn(*r, group.display, tubeTessellationWord(sides), group.displayBounds, true));
        r->subRenderable()->setDatablock(manager->layerSets[1][8]);
    }

    void draw(const std::string& pictureName)
    {
        ASSERT_TRUE(drawAndReadPicture(*manager, *package, kW, kH, pixels, pictureName));
    }

    // Pixel at screen column x and row y differs from the background.
    bool lit(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(y) * kW + x) * 4];
        const uint8_t* b = &pixels[0];
        return p[0] != b[0] || p[1] != b[1] || p[2] != b[2];
    }
    int litInColumn(uint32_t x, uint32_t y0, uint32_t y1) const
    {
        int n = 0;
        for (uint32_t y = y0; y < y1; ++y) n += lit(x, y) ? 1 : 0;
        return n;
    }
    int litInRow(uint32_t y, uint32_t x0, uint32_t x1) const
    {
        int n = 0;
        for (uint32_t x = x0; x < x1; ++x) n += lit(x, y) ? 1 : 0;
        return n;
    }
    static uint32_t px(float world) { return static_cast<uint32_t>(world + kW / 2); }

    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<RenderManager> manager;
    RenderPackage* package = nullptr;
    std::vector<DynamicRenderable*> renderables;
    std::vector<uint8_t> pixels;
    std::vector<std::shared_ptr<RebarBatch>> groups;  // released before the scene
};

std::shared_ptr<RebarData> addBar(RebarBatch& group, const std::vector<Vector3>& points, float radius, bool closed)
{
    auto bar = group.addRebar(RebarKind::Plain);
    SingleLine line;
    for (const Vector3& p : points) line.addPoint(p);
    line.closed = closed;
    bar->editShape().lines = {line};
    bar->assignRadius(radius);
    bar->rebuildPending = false;
    return bar;
}

TEST_F(BarGroupDisplayGLTest, BarsAndRingsDrawAsTubesOfTheirDiameter)
{
    // Top: a thick straight bar and a thin one; bottom: a closed square ring.
    auto group = makeObject<RebarBatch>();
    addBar(*group, {Vector3(-28, 1, -20), Vector3(28, 1, -20)}, 3.0f, false);
    addBar(*group, {Vector3(-28, 1, -8), Vector3(28, 1, -8)}, 1.0f, false);
    addBar(*group, {Vector3(-12, 1, 4), Vector3(12, 1, 4), Vector3(12, 1, 28), Vector3(-12, 1, 28)}, 1.5f, true);
    group->markRenderDataDirty();
    group->updateRenderData();
    show(*group, 12);
    draw("bar_group_tubes");

    // Thickness across each straight bar away from its ends: the diameter in pixels.
    EXPECT_NEAR(litInColumn(px(0), px(-26), px(-14)), 6, 1);
    EXPECT_NEAR(litInColumn(px(0), px(-12), px(-4)), 2, 1);
    // Empty rows between the bars.
    EXPECT_EQ(litInRow(px(-13), 0, kW), 0);
    // The ring: four sides of its diameter around an empty middle.
    EXPECT_NEAR(litInColumn(px(0), px(0), px(10)), 3, 1);
    EXPECT_NEAR(litInColumn(px(0), px(24), px(32)), 3, 1);
    EXPECT_NEAR(litInRow(px(16), px(-16), px(-8)), 3, 1);
    EXPECT_NEAR(litInRow(px(16), px(8), px(16)), 3, 1);
    EXPECT_EQ(litInRow(px(16), px(-9), px(9)), 0);
    // Nothing beyond the ends of the bars and the ring (a cap adds at most the radius).
    EXPECT_EQ(litInColumn(px(-31.5f), 0, kH), 0);
    EXPECT_EQ(litInColumn(px(31.5f), 0, kH), 0);
    EXPECT_EQ(litInRow(px(30.5f), 0, kW), 0);

    // The coarsest tubes cover the same pixels across the bars.
    const std::vector<uint8_t> fine = pixels;
    renderables.back()->detachFromParent();
    delete renderables.back();
    renderables.pop_back();
    show(*group, 6);
    draw("bar_group_tubes_coarse");
    EXPECT_NEAR(litInColumn(px(0), px(-26), px(-14)), 6, 1);
    EXPECT_NEAR(litInColumn(px(0), px(0), px(10)), 3, 1);
}

TEST_F(BarGroupDisplayGLTest, GroupAttachesItsTubesAndFollowsTheViewingDistance)
{
    // Through the group's own update: low-shader tubes on its main renderable pair.
    setModelScene(scene);
    BaseObject::setUseLowShaderForRebar(true);
    auto group = makeObject<RebarBatch>();
    groups.push_back(group);
    group->setLayerIndex(1);
    addBar(*group, {Vector3(-28, 1, -10), Vector3(28, 1, -10)}, 3.0f, false);
    group->markRenderDataDirty();
    group->updateCollisionData();
    ASSERT_NE(group->lineRenderable, nullptr);
    ASSERT_TRUE(group->lineRenderable->hasGeometry());
    EXPECT_TRUE(group->highlightLineRenderable->hasGeometry());
    EXPECT_EQ(group->lineRenderable->getRenderQueueGroup(), 9);
    EXPECT_EQ(group->lineRenderable->vertexCount(), size_t(4 + 2 * group->tubeSegments));
    draw("bar_group_attached");
    EXPECT_NEAR(litInColumn(px(0), px(-16), px(-4)), 6, 1);
    EXPECT_EQ(litInRow(px(10), 0, kW), 0);

    // Far away: the fewest sides; close up: the most. Each change rebuilds the tubes.
    for (const auto& [distance, sides] : {std::pair{1000.0f, 6}, {10.0f, 26}, {100.0f, 12}}) {
        SCOPED_TRACE(distance);
        group->updateLevelOfDetail(~0u, distance, false);
        EXPECT_EQ(group->tubeSegments, sides);
        group->updateCollisionData();
        EXPECT_EQ(group->lineRenderable->vertexCount(), size_t(4 + 2 * sides));
        EXPECT_EQ(uint32_t(group->tessellationWord) >> 24, uint32_t(sides));
    }
    // Once every bar is gone the pair is emptied.
    group->rebars.front()->assignRemoved(true);
    group->markRenderDataDirty();
    group->updateCollisionData();
    EXPECT_FALSE(group->lineRenderable->hasGeometry());
    EXPECT_EQ(group->needsRefresh, 1);
}

TEST_F(BarGroupDisplayGLTest, GeometryStageBarsAndTheSecondPair)
{
    // Without the low-shader setting the bars go to the geometry stage as bar lines.
    setModelScene(scene);
    auto group = makeObject<RebarBatch>();
    groups.push_back(group);
    group->setLayerIndex(1);
    addBar(*group, {Vector3(-28, 1, 10), Vector3(0, 1, 10), Vector3(28, 1, 10)}, 3.0f, false);
    group->markRenderDataDirty();
    group->updateCollisionData();
    group->updateCollisionDataEx();
    ASSERT_NE(group->lineRenderable, nullptr);
    EXPECT_EQ(group->lineRenderable->geometryKind(), DynamicRenderable::GeometryKind::BarLines);
    ASSERT_NE(group->faceRenderable, nullptr);
    EXPECT_TRUE(group->faceRenderable->hasGeometry());
    EXPECT_TRUE(group->seeThroughFaceRenderable->hasGeometry());
    EXPECT_EQ(group->seeThroughFaceRenderable->getRenderQueueGroup(), 5);
    draw("bar_group_geometry_stage");
    EXPECT_NEAR(litInColumn(px(-10), px(4), px(16)), 6, 1);
    EXPECT_EQ(litInRow(px(-10), 0, kW), 0);
}

}  // namespace
