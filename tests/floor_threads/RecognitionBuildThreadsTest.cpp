// The staged recognition build runs its members on worker threads: it gives the same floor as
// the direct build, with every member linked to its result.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;
using VORN::Vector3;

namespace {

struct Built {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<FloorLayer::SplitDataList> splits = std::make_shared<FloorLayer::SplitDataList>();

    Built()
    {
        floor->search = std::make_shared<BPCSearch>();
        BPCSearch& s = *floor->search;
        const auto add = [&s](int32_t kind, float x0, float z0, float x1, float z1) {
            auto r = s.createResult(kind);
            for (Vector3 p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
                r->recognisedOutline.push_back(p);
            return r;
        };
        for (int i = 0; i < 40; ++i) {
            const float z = float(i) * 3;
            add(3, 0, z, 6, z + 0.3f);
            add(1, 0, z, 0.5f, z + 0.5f);
            add(i % 2 ? 8 : 2, 10, z, 14, z + 0.2f);
            // A wall too short to be prefabricated: it becomes a plain wall on its task.
            add(8, 20, z, 20.4f, z + 0.2f);
            splits->push_back(std::make_shared<plateSplitData>(add(4, 0, z + 0.3f, 6, z + 3)));
        }
    }
    std::map<uint32_t, size_t> kinds() const
    {
        std::map<uint32_t, size_t> out;
        for (const auto& c : floor->getChildren())
            if (!c->isRemoved()) {
                ++out[c->getTypeFlag()];
                EXPECT_NE(c->getSearchResult(), nullptr);
            }
        return out;
    }
};

}  // namespace

TEST(RecognitionBuildThreadsTest, StagedBuildGivesTheDirectBuildsMembers)
{
    Built direct;
    direct.floor->buildFromRecognition(nullptr, direct.splits);
    const auto expected = direct.kinds();
    ASSERT_EQ(expected.at(Beam2::kTypeFlag), 40u);
    ASSERT_EQ(expected.at(Wall_prefab3D::kTypeFlag), 20u);
    ASSERT_EQ(expected.at(0x4000), 60u);

    Built staged;
    auto pool = std::make_unique<ThreadPool>(4);
    staged.floor->buildFromRecognition(new ThreadGroupTask_NonePecentNoneEnd(pool.get()), staged.splits);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Only the child list is read while the tasks run (it is locked); the wall tasks run one at
    // a time, so the count reaches 80 only when the last one is at work.
    const auto walls = [&] {
        size_t n = 0;
        for (const auto& c : staged.floor->getChildren())
            n += c->getTypeFlag() == 0x4000 || c->getTypeFlag() == Wall_prefab3D::kTypeFlag;
        return n;
    };
    while (walls() < 80 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pool.reset();
    EXPECT_EQ(staged.kinds(), expected);
    EXPECT_EQ(staged.floor->search->results[2].size(), direct.floor->search->results[2].size());
    EXPECT_EQ(staged.floor->search->results[8].size(), direct.floor->search->results[8].size());
}
