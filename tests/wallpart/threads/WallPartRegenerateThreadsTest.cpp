// Wall parts regenerating on worker threads, one wall per task as the post-load wave runs them:
// each task touches only its own wall's objects, and the blocks of all walls share the
// weight-reduction mesh cache, whose slots are each built once under their own lock.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "../WallPartFixture.h"
#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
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

// A part's blocks read by several threads at once (a background save and the frame update read
// the same parts) while another thread gives the parts bar groups and takes them out again: each
// reads the child list in place under the part's child lock and every thread lists the same
// blocks, those not flagged removed, in child order.
TEST(WallPartRegenerateThreads, BlocksReadSideBySideListTheSameBlocks)
{
    auto wall = wallfixture::makeWall();
    std::vector<std::shared_ptr<subwall_base>> parts;
    std::vector<std::vector<std::shared_ptr<subwall_WeightReduce>>> expected;
    for (int p = 0; p < 4; ++p) {
        auto part = wallfixture::addPart<subwall_flat>(*wall);
        expected.emplace_back();
        for (int b = 0; b < 5; ++b) {
            auto block = makeObject<subwall_WeightReduce>();
            part->addChild(block);
            if ((b + p) % 3 == 0)
                block->stateFlags |= BaseObject::kRemoved;
            else
                expected.back().push_back(block);
        }
        parts.push_back(part);
    }
    constexpr int kReaders = 4;
    std::vector<int> matched(kReaders, 0);
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&parts, &expected, &count = matched[size_t(r)]] {
            for (int round = 0; round < 50; ++round)
                for (size_t p = 0; p < parts.size(); ++p)
                    if (parts[p]->weightReduceBlocks() == expected[p] &&
                        parts[p]->weightReduceBlockStates().size() == expected[p].size())
                        ++count;
        });
    std::thread groups([&parts] {
        for (int round = 0; round < 50; ++round)
            for (auto& part : parts) {
                auto group = makeObject<RebarBatch>();
                part->addChild(group);
                part->removeChild(group.get(), false);
            }
    });
    groups.join();
    for (auto& t : readers)
        t.join();
    for (int count : matched)
        EXPECT_EQ(count, 50 * int(parts.size()));
}
