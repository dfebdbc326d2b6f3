// Walls regenerated side by side, each in its own thread as the wall tasks run on the workers:
// bay-window plates, the outer facing and the merged body of one wall touch only that wall, so
// every wall ends as it does when regenerated alone.
#include <gtest/gtest.h>

#include <thread>

#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_windowplate_base.h"

using namespace zel;

namespace {

std::shared_ptr<Wall_prefab3D> bayWindowWall(float length)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {length, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({2.0f, 2.0f, 3.0f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    wall->setWindowPlates(true, true, true, true);
    return wall;
}

// Bars of the plates and the facing, and the merged body's size in positions.
std::pair<size_t, size_t> summary(Wall_prefab3D& wall)
{
    size_t bars = 0;
    wall.forEachSubWall(
        [&bars](subwall_base& part) {
            std::vector<RebarBatch*> batches;
            part.collectRebarBatches(batches);
            for (RebarBatch* b : batches)
                if (b)
                    bars += b->copyRebarList(true).size();
        },
        subwall_base::kWindowPlateBottom | subwall_base::kWindowPlateTop | subwall_base::kWindowPlateSide |
            subwall_base::kOutside);
    return {bars, wall.mergedPart ? wall.mergedPart->bodyMesh->positions->size() : 0};
}

}  // namespace

TEST(PlateBodiesThreads, WallsRegenerateSideBySide)
{
    const float lengths[] = {5.0f, 6.0f, 7.0f, 8.0f};
    std::vector<std::pair<size_t, size_t>> alone;
    for (float l : lengths) {
        auto wall = bayWindowWall(l);
        wall->regenerate();
        alone.push_back(summary(*wall));
        ASSERT_GT(alone.back().first, 0u);
        ASSERT_GT(alone.back().second, 0u);
    }
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (float l : lengths)
        walls.push_back(bayWindowWall(l));
    std::vector<std::pair<size_t, size_t>> together(walls.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < walls.size(); ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) {
                walls[i]->forEachSubWall([](subwall_base& p) { p.markBarsDirty(); p.markRenderDataDirty(); }, 0xFFFFFFFFu);
                walls[i]->regenerate();
            }
            together[i] = summary(*walls[i]);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(together, alone);
}
