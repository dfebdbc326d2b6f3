// Walls regenerating side by side on worker threads, as the post-load wave runs them: each wall
// writes only itself and its children, so the walls of a floor come out as one at a time would.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "render/SceneNodePool.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

TEST(WallRegenerateThreadsTest, WallsRegenerateSideBySide)
{
    constexpr int kWalls = 8;
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int i = 0; i < kWalls; ++i) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {4.0f + float(i) * 0.5f, 2.9f, 0.2f};
        wall->addOpening(wall->clampOpening({1.5f, 2.0f, 2.5f, 0.9f, 0}, -1));
        wall->layoutSegments(true);
        wall->spanListA = {{0.1f, 0.4f}};
        wall->spanListB = {{3.0f, 3.2f}, {3.4f, 3.6f}};
        // Its labels count as placed, so the dimension step runs and takes flag 0 (a wall still
        // waiting for its labels keeps it).
        wall->labelDirty = 0;
        walls.push_back(wall);
    }
    std::vector<std::thread> workers;
    for (const auto& wall : walls)
        workers.emplace_back([wall] {
            wall->regenerate();
            // Openings and outlines are read by the parts while they regenerate.
            const auto cut = wall->outlinesWithoutOpenings({Wall_prefab3D::Rect(0, 2.0f, 3.0f, 0.1f)}, 16,
                                                           VORN::Vector2(0, 0));
            EXPECT_EQ(cut.size(), 1u);
        });
    for (auto& t : workers)
        t.join();
    for (const auto& wall : walls) {
        ASSERT_TRUE(wall->shapeA && wall->shapeB);
        EXPECT_EQ(wall->shapeA->outline->lines.size(), 2u);
        EXPECT_EQ(wall->shapeB->outline->lines.size(), 1u);
        for (int i = 0; i < Wall_prefab3D::kRegenFlagCount; ++i)
            EXPECT_EQ(wall->regenFlags[size_t(i)], 0) << i;
    }
}

namespace {
// The view's camera as the application thread moves it: a plain value, as the real camera's
// node is.
VORN::Vector3 movingCamera(0.0f, 1.5f, 10.0f);
bool readMovingCamera(VORN::Vector3& out)
{
    out = movingCamera;
    return true;
}
}  // namespace

// Walls regenerating on workers while the application thread moves the camera: the workers
// read the position the application thread saw last, never the camera itself.
TEST(WallRegenerateThreadsTest, WorkersFaceTheCameraTheApplicationThreadSaw)
{
    setModelScene(nullptr);  // this thread is the application thread
    Wall_prefab3D::cameraPositionHook = readMovingCamera;
    VORN::Vector3 seen;
    ASSERT_TRUE(Wall_prefab3D::viewCameraPosition(seen));
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int i = 0; i < 6; ++i) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {4.0f + float(i) * 0.5f, 2.9f, 0.2f};
        wall->layoutSegments(true);
        wall->labelDirty = 0;
        walls.push_back(wall);
    }
    std::atomic<int> running{int(walls.size())};
    std::vector<std::thread> workers;
    for (const auto& wall : walls)
        workers.emplace_back([wall, &running] {
            wall->regenerate();
            VORN::Vector3 camera;
            EXPECT_TRUE(Wall_prefab3D::viewCameraPosition(camera));
            --running;
        });
    // The frames meanwhile: the camera moves, and each frame notes where it is.
    for (int frame = 0; running > 0 || frame < 3; ++frame) {
        movingCamera.x = float(frame % 50);
        Wall_prefab3D::viewCameraPosition(seen);
        std::this_thread::yield();
    }
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(seen, movingCamera);
    Wall_prefab3D::cameraPositionHook = nullptr;
}
