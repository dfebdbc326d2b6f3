// The redraw counter as a script of requests and frames, the layer colours, and the
// orthographic window fitted to a target's proportions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

using namespace zel;

TEST(RenderManager, RedrawCounterScript)
{
    // Each step: requests made before the frame, whether the frame draws, counter after it.
    struct Step {
        int requests;
        bool draws;
        int counter;
    };
    const Step script[] = {
        {0, false, 0},                                    // nothing requested: nothing drawn
        {1, true, 1}, {0, true, 0}, {0, false, 0},        // one request draws exactly two frames
        {0, false, 0}, {0, false, 0},                     // idle: the counter stays at 0
        {3, true, 1}, {0, true, 0},                       // several requests still draw two
        {1, true, 1}, {1, true, 1}, {0, true, 0}, {0, false, 0},  // a request while drawing
    };
    redrawCounter = 0;
    RenderManager manager;
    int step = 0;
    for (const Step& s : script) {
        SCOPED_TRACE(step++);
        for (int i = 0; i < s.requests; ++i)
            requestRedraw();
        EXPECT_EQ(isRedrawPending(), s.requests > 0 || redrawCounter.load() > 0);
        EXPECT_EQ(manager.renderFrame(), s.draws);
        EXPECT_EQ(redrawCounter.load(), s.counter);
        EXPECT_EQ(manager.sceneRendered, s.draws || (step > 1 && manager.sceneRendered));
    }
    // A long idle period cannot take the counter below zero (no wrap after 2^31 frames).
    for (int i = 0; i < 100000; ++i)
        manager.renderFrame();
    EXPECT_EQ(redrawCounter.load(), 0);
    requestRedraw();
    EXPECT_EQ(redrawCounter.load(), 2);
    redrawCounter = 0;
}

TEST(RenderManager, LayerColours)
{
    const LayerColours bright = layerColoursFor({0.8f, 0.6f, 0.4f});
    EXPECT_EQ(bright.face, (std::array<float, 3>{0.8f, 0.6f, 0.4f}));
    EXPECT_EQ(bright.edge, (std::array<float, 3>{0.4f, 0.3f, 0.2f}));
    EXPECT_FLOAT_EQ(bright.highlight[0], 0.8f * 0.2f);
    EXPECT_FLOAT_EQ(bright.highlight[1], 0.6f * 0.749f);
    EXPECT_FLOAT_EQ(bright.highlight[2], 0.4f);
    // Luminance below 0.5: the highlight starts from 1 - c.
    const LayerColours dark = layerColoursFor({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(dark.highlight, (std::array<float, 3>{0.2f, 0.749f, 1.0f}));
}

TEST(RenderPackage, AspectChangesStartFromTheReferenceWindow)
{
    // Wide, then tall, then wide again: the window returns to the same size instead of
    // growing with every change.
    const auto wide = aspectWindow(100, 50, 400, 100);
    EXPECT_FLOAT_EQ(wide.first, 200.0f);
    EXPECT_FLOAT_EQ(wide.second, 50.0f);
    const auto tall = aspectWindow(100, 50, 100, 400);
    EXPECT_FLOAT_EQ(tall.first, 100.0f);
    EXPECT_FLOAT_EQ(tall.second, 400.0f);
    const auto again = aspectWindow(100, 50, 400, 100);
    EXPECT_EQ(again, wide);
    // The reference window always stays inside the fitted one.
    for (auto [w, h] : {std::pair{640u, 480u}, std::pair{16u, 900u}, std::pair{1920u, 16u}}) {
        const auto fitted = aspectWindow(100, 50, w, h);
        EXPECT_GE(fitted.first, 100.0f - 1e-3f);
        EXPECT_GE(fitted.second, 50.0f - 1e-3f);
        EXPECT_NEAR(fitted.second / fitted.first, float(h) / float(w), 1e-5f);
    }
}

TEST(RenderPackage, CameraStartsLookingDownAndFramesBoxes)
{
    VORN::Root root;
    VORN::SceneManager* scene = root.createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "package");
    RenderPackage package(scene);
    EXPECT_TRUE(package.camera->getPosition().positionEquals(VORN::Vector3(0, 500, 0), 1e-3f));
    EXPECT_TRUE(package.camera->getDirection().positionEquals(VORN::Vector3(0, -1, 0), 1e-5f));
    EXPECT_EQ(package.displayFlags, 3);
    EXPECT_EQ(package.backgroundColour, (std::array<float, 4>{0.65f, 0.65f, 0.65f, 1.0f}));

    redrawCounter = 0;
    package.zoomToBox(VORN::Aabb::BOX_NULL);
    EXPECT_EQ(redrawCounter.load(), 0);  // the empty box requests no redraw
    EXPECT_FLOAT_EQ(package.camera->getOrthoWindowWidth(), 50.0f);
    EXPECT_FLOAT_EQ(package.camera->getOrthoWindowHeight(), 50.0f);

    // Radius 100: distance 120, far clip 500; radius 200: distance 220, far clip 660.
    for (auto [radius, far] : {std::pair{100.0f, 500.0f}, std::pair{200.0f, 660.0f}}) {
        const float h = radius / std::sqrt(3.0f);
        package.zoomToBox(VORN::Aabb(VORN::Vector3(10, 0, 0), VORN::Vector3(h, h, h)));
        EXPECT_NEAR(package.distance, radius + 20.0f, 1e-3f);
        EXPECT_NEAR(package.camera->getFarClipDistance(), far, 1e-3f);
        EXPECT_TRUE(package.focusPoint.positionEquals(VORN::Vector3(10, 0, 0), 1e-4f));
    }
    EXPECT_EQ(redrawCounter.load(), 2);
    redrawCounter = 0;
}

TEST(RenderPackage, IsometricViewsLookDownFromFourSides)
{
    VORN::Root root;
    VORN::SceneManager* scene = root.createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "iso");
    RenderPackage package(scene);
    const VORN::Aabb box(VORN::Vector3(1, 2, 3), VORN::Vector3(5, 5, 5));
    std::vector<VORN::Vector3> directions;
    for (const VORN::Quaternion& q : {isoViewYawMinus45(), isoViewYawPlus45(), isoViewYawMinus135(), isoViewYawPlus135()}) {
        package.viewBox(box, q);
        const VORN::Vector3 d = package.camera->getDirection();
        EXPECT_NEAR(d.y, -std::sqrt(0.5f), 1e-4f);  // pitched 45 degrees down
        EXPECT_NEAR(d.length(), 1.0f, 1e-5f);
        EXPECT_TRUE(package.focusPoint.positionEquals(box.m_center, 1e-4f));
        // The camera stands back from the box centre along the view direction.
        EXPECT_TRUE((package.camera->getPosition() + d * package.distance).positionEquals(box.m_center, 1e-3f));
        for (const VORN::Vector3& other : directions)
            EXPECT_FALSE(d.positionEquals(other, 1e-3f));
        directions.push_back(d);
    }
    redrawCounter = 0;
}
