// Cavity walls laying out their position limiters on worker threads side by side, as the
// post-load wave runs them: each wall gets the same limiters as when it runs alone.
#include <gtest/gtest.h>

#include <thread>

#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Lays out the limiters of eight cavity walls one after another, keeps their positions, then does
// the same again with a thread for each wall and expects identical lists. Walls are built and read
// on the main thread, before the workers start and after they are joined. No scene, manager or
// undo stack is set up, so the layout has to work from the wall's own parts and bars.
void addBar(RebarBatch& group, const Vector3& a, const Vector3& b, float radius)
{
    auto bar = group.addRebar(RebarKind::Plain);
    MultiLine shape;
    shape.addPoint(a);
    shape.addPoint(b);
    bar->setShape(shape);
    bar->setRadius(radius);
}

std::shared_ptr<Wall_prefab3D> cavityWall(float length, int columns)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->mainSetting->wallPrefabType = 1;
    wall->size = {length, 2.9f, 0.2f};
    wall->layoutSegments(true);
    // The parts exist only after layoutSegments, and asking for the flat kind is what makes the
    // static_cast below valid.
    for (subwall_base* part : wall->subWallsOfKind(subwall_base::kFlat)) {
        auto* body = static_cast<subwall_flat*>(part);
        RebarBatch* ve = body->ensureRebarBatch(body->ve, 0, true);
        RebarBatch* ho = body->ensureRebarBatch(body->ho, 3, true);
        for (int i = 0; i < columns; ++i)
            for (float z : {-0.07f, 0.07f})
                addBar(*ve, {0.1f + 0.2f * float(i), 0.0f, z}, {0.1f + 0.2f * float(i), 2.6f, z}, 0.006f);
        for (int j = 0; j < 12; ++j)
            for (float z : {-0.06f, 0.06f})
                addBar(*ho, {0.02f, 0.2f + 0.2f * float(j), z}, {0.2f * float(columns), 0.2f + 0.2f * float(j), z},
                       0.005f);
    }
    return wall;
}

// Copies the positions out, because the second run replaces the wall's records.
std::vector<Vector2> limiters(const Wall_prefab3D& wall)
{
    std::vector<Vector2> out;
    for (const auto& limiter : wall.derivedRecords)
        out.push_back(limiter->position);
    return out;
}

}  // namespace

TEST(WallLimiterThreadsTest, CavityWallsLayTheirLimitersSideBySide)
{
    constexpr int kWalls = 8;
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    std::vector<std::vector<Vector2>> alone;
    for (int i = 0; i < kWalls; ++i) {
        // Lengths from 4.0 to 7.5 and 6 to 13 columns make the walls differ, so results mixed up
        // between threads would show.
        walls.push_back(cavityWall(4.0f + 0.5f * float(i), 6 + i));
        walls.back()->regenFlags[9] = 1;
        walls.back()->generateAutoPositionLimiters();
        alone.push_back(limiters(*walls.back()));
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(alone.back().empty()) << i;
    }
    std::vector<std::thread> workers;
    // The pointer is captured by value, so each worker shares ownership of its wall.
    for (const auto& wall : walls)
        workers.emplace_back([wall] {
            wall->regenFlags[9] = 1;
            wall->generateAutoPositionLimiters();
        });
    for (auto& t : workers)
        t.join();
    for (int i = 0; i < kWalls; ++i)
        EXPECT_EQ(limiters(*walls[size_t(i)]), alone[size_t(i)]) << i;
}
