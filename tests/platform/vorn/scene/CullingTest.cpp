#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "vorn/core/Camera.h"
#include "vorn/core/RenderQueue.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/Viewport.h"
#include "vorn/core/VisibilityFlags.h"
#include "vorn/core/null/NullRenderSystem.h"

using namespace VORN;
using scenetest::TestMovable;

namespace {

// An orthographic camera at the origin looking down -Z: x in [-10, 10], y in [-5, 5],
// depth 1 to 100.
class CullingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.loadPlugin("RenderNull"));
        rs = static_cast<NullRenderSystem*>(root.getAvailableRenderers().front());
        root.setRenderSystem(rs);
        root.initialise(false);
        window = root.createRenderWindow("w", 200, 100, false);
        viewport = window->addViewport();
        scene = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "scene");
        root.addMovableObjectFactory(&factory);
        camera = scene->createCamera("cam");
        camera->setProjectionType(PT_ORTHOGRAPHIC);
        camera->setOrthoWindow(20, 10);
        camera->setNearClipDistance(1);
        camera->setFarClipDistance(100);
    }

    TestMovable* add(const Vector3& centre, const Vector3& half, SceneMemoryMgrTypes type = SCENE_STATIC)
    {
        auto* m = static_cast<TestMovable*>(
            scene->createMovableObject(TestMovable::kType, scene->_getEntityMemoryManager(type)));
        m->setLocalAabb(Aabb(Vector3::ZERO, half));
        SceneNode* node = scene->getRootSceneNode(type)->createChildSceneNode(type, centre);
        node->attachObject(m);
        return m;
    }

    std::set<const MovableObject*> culled(uint8_t first = 0, uint8_t last = 255)
    {
        viewport->_updateCullPhase01(camera, camera, first, last);
        std::set<const MovableObject*> out;
        for (unsigned q = first; q <= last; ++q)
            for (const auto& e : scene->getRenderQueue()->getQueue(static_cast<uint8_t>(q)))
                out.insert(e.movableObject);
        return out;
    }

    scenetest::TestFactory factory;
    Root root;
    NullRenderSystem* rs = nullptr;
    RenderWindow* window = nullptr;
    Viewport* viewport = nullptr;
    SceneManager* scene = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CullingTest, ByFrustum)
{
    struct Case {
        const char* what;
        Vector3 centre;
        Vector3 half;
        bool visible;
    };
    const Case cases[] = {
        {"centre", {0, 0, -50}, {1, 1, 1}, true},
        {"left of window", {-12, 0, -50}, {1, 1, 1}, false},
        {"straddles left edge", {-10.5f, 0, -50}, {1, 1, 1}, true},
        {"right of window", {12, 0, -50}, {1, 1, 1}, false},
        {"above", {0, 7, -50}, {1, 1, 1}, false},
        {"below", {0, -7, -50}, {1, 1, 1}, false},
        {"behind the camera", {0, 0, 5}, {1, 1, 1}, false},
        {"between camera and near plane", {0, 0, -0.5f}, {0.2f, 0.2f, 0.2f}, false},
        {"beyond far", {0, 0, -105}, {1, 1, 1}, false},
        {"straddles far", {0, 0, -100.5f}, {1, 1, 1}, true},
        {"encloses the frustum", {0, 0, 0}, {500, 500, 500}, true},
    };
    std::vector<TestMovable*> movables;
    for (const Case& c : cases)
        movables.push_back(add(c.centre, c.half));
    const auto seen = culled();
    for (size_t i = 0; i < movables.size(); ++i)
        EXPECT_EQ(seen.count(movables[i]) == 1, cases[i].visible) << cases[i].what;
}

TEST_F(CullingTest, NullBoxesAreCulledAndInfiniteOnesKept)
{
    TestMovable* nothing = add({0, 0, -50}, {1, 1, 1});
    nothing->setLocalAabb(Aabb::BOX_NULL);
    TestMovable* everywhere = add({1000, 0, 0}, {1, 1, 1});
    everywhere->setLocalAabb(Aabb::BOX_INFINITE);
    const auto seen = culled();
    EXPECT_FALSE(seen.count(nothing));
    EXPECT_TRUE(seen.count(everywhere));
}

TEST_F(CullingTest, ByVisibilityMaskAndVisibleFlag)
{
    TestMovable* layer1 = add({0, 0, -50}, {1, 1, 1});
    TestMovable* layer2 = add({1, 0, -50}, {1, 1, 1});
    TestMovable* both = add({2, 0, -50}, {1, 1, 1});
    TestMovable* hidden = add({3, 0, -50}, {1, 1, 1});
    layer1->setVisibilityFlags(0x1);
    layer2->setVisibilityFlags(0x2);
    both->setVisibilityFlags(0x3);
    hidden->setVisibilityFlags(0x1);
    hidden->setVisible(false);

    viewport->setVisibilityMask(0x1);
    auto seen = culled();
    EXPECT_EQ(seen, (std::set<const MovableObject*>{layer1, both}));

    viewport->setVisibilityMask(0x2);
    seen = culled();
    EXPECT_EQ(seen, (std::set<const MovableObject*>{layer2, both}));

    // The engine's reserved bits in the mask are ignored: they select nothing.
    viewport->setVisibilityMask(VisibilityFlags::LAYER_VISIBILITY | VisibilityFlags::LAYER_SHADOW_CASTER);
    EXPECT_EQ(viewport->getVisibilityMask(), 0u);
    EXPECT_TRUE(culled().empty());

    hidden->setVisible(true);
    viewport->setVisibilityMask(0xFFFFFFFF);
    EXPECT_EQ(culled().size(), 4u);
}

TEST_F(CullingTest, VisibilityFlagsKeepTheReservedBits)
{
    TestMovable* m = add({0, 0, -50}, {1, 1, 1});
    m->setVisible(false);
    m->setVisibilityFlags(0xFFFFFFFF);
    EXPECT_EQ(m->getVisibilityFlags(), VisibilityFlags::RESERVED_VISIBILITY_FLAGS);
    EXPECT_FALSE(m->getVisible());
    m->setVisibilityFlags(0x4);
    m->addVisibilityFlags(0x1 | VisibilityFlags::LAYER_VISIBILITY);
    EXPECT_EQ(m->getVisibilityFlags(), 0x5u);
    EXPECT_FALSE(m->getVisible());
    m->removeVisibilityFlags(0x4);
    EXPECT_EQ(m->getVisibilityFlags(), 0x1u);
}

TEST_F(CullingTest, ByRenderQueueRangeAndDrawnGroupByGroup)
{
    TestMovable* g0 = add({0, 0, -50}, {1, 1, 1});
    TestMovable* g9 = add({0, 0, -50}, {1, 1, 1});
    TestMovable* g12 = add({0, 0, -50}, {1, 1, 1});
    g9->setRenderQueueGroup(9);
    g12->setRenderQueueGroup(12);

    EXPECT_EQ(culled(9, 17), (std::set<const MovableObject*>{g9, g12}));

    rs->resetRecords();
    viewport->_updateRenderPhase02(camera, camera, 12, 12);
    viewport->_updateRenderPhase02(camera, camera, 9, 9);
    ASSERT_EQ(rs->getDraws().size(), 2u);
    EXPECT_EQ(rs->getDraws()[0].movable, g12);
    EXPECT_EQ(rs->getDraws()[0].queueId, 12);
    EXPECT_EQ(rs->getDraws()[0].renderable, g12->renderable());
    EXPECT_EQ(rs->getDraws()[0].viewport, viewport);
    EXPECT_EQ(rs->getDraws()[1].movable, g9);

    EXPECT_EQ(culled(0, 2), (std::set<const MovableObject*>{g0}));
}

TEST_F(CullingTest, ObjectsOutsideTheSceneGraphAreNotDrawn)
{
    auto* m = static_cast<TestMovable*>(scene->createMovableObject(TestMovable::kType, nullptr));
    m->setLocalAabb(Aabb(Vector3::ZERO, Vector3(1, 1, 1)));
    SceneNode* orphan = scene->createSceneNode(SCENE_DYNAMIC);
    orphan->setPosition(0, 0, -50);
    orphan->attachObject(m);
    EXPECT_TRUE(culled().empty());
    EXPECT_FALSE(m->isVisible());
    scene->getRootSceneNode()->addChild(orphan);
    EXPECT_EQ(culled().size(), 1u);
    EXPECT_TRUE(m->isVisible());
}

TEST_F(CullingTest, MovedNodesAreCulledWhereTheyAreNow)
{
    TestMovable* m = add({0, 0, -50}, {1, 1, 1});
    EXPECT_EQ(culled().size(), 1u);
    m->getParentSceneNode()->setPosition(50, 0, -50);
    EXPECT_TRUE(culled().empty());
}

}  // namespace
