// Walls regenerating side by side on worker threads, as the post-load wave runs them: each wall
// writes only itself and its children, so the walls of a floor come out as one at a time would.
#include <gtest/gtest.h>

#include <thread>

#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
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
