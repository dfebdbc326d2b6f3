// Wall parts regenerating on worker threads, one wall per task as the post-load wave runs them:
// each task touches only its own wall's objects, and the blocks of all walls share the
// weight-reduction mesh cache, whose slots are each built once under their own lock.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "../WallPartFixture.h"
#include "geometry/MoveableMesh.h"
#include "wallpart/WeightReduceShapeCache.h"
#include "wallpart/subwall_WeightReduce.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_warm.h"

using namespace zel;

TEST(WallPartRegenerateThreads, WallsRegenerateTheirOwnPartsSideBySide)
{
    constexpr int kWalls = 8;
    struct WallSet {
        std::shared_ptr<Wall_prefab3D> wall;
        std::vector<std::shared_ptr<subwall_base>> parts;
        std::vector<std::shared_ptr<subwall_WeightReduce>> blocks;
    };
    std::vector<WallSet> walls(kWalls);
    for (int w = 0; w < kWalls; ++w) {
        WallSet& set = walls[size_t(w)];
        set.wall = wallfixture::makeWall(w % 4);
        set.wall->mainSetting->outSidePanelHeightDifference = (w % 2) ? 0.1f : 0.0f;
        set.parts.push_back(wallfixture::addPart<subwall_flat>(*set.wall));
        set.parts.push_back(wallfixture::addPart<subwall_endpoint>(*set.wall));
        set.parts.push_back(wallfixture::addPart<subwall_warm>(*set.wall, true));
        for (auto& part : set.parts) {
            part->setSize(VORN::Vector3(1.0f + 0.1f * float(w), 2.6f, 0.2f));
            part->setDetailFlag(0);
            for (int b = 0; b < 3; ++b) {
                auto block = makeObject<subwall_WeightReduce>();
                block->grade = 1 + (b + w) % 4;
                part->addChild(block);
                set.blocks.push_back(block);
            }
        }
    }
    std::vector<std::thread> workers;
    for (int w = 0; w < kWalls; ++w)
        workers.emplace_back([&set = walls[size_t(w)]] {
            for (auto& part : set.parts)
                part->regenerate();
            for (auto& block : set.blocks)
                block->updateRenderData();
        });
    for (auto& t : workers)
        t.join();
    for (const WallSet& set : walls) {
        for (const auto& part : set.parts) {
            EXPECT_GT(part->bodyMesh->positions->size(), 0u);
            EXPECT_EQ(part->barsDirty, 0);
        }
        for (const auto& block : set.blocks) {
            ASSERT_TRUE(block->mesh);
            const int slot = WeightReduceShapeCache::slotFor(block->detailLevel, block->grade);
            EXPECT_EQ(block->mesh, weightReduceShapeCache().peek(slot)) << "one mesh per slot";
        }
    }
}
