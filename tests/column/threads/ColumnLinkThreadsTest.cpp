// The column link pass on the worker pool: links run as soon as the earlier links of their two
// columns are done, each writing its own bars and those of the column above; the result is the
// one a single thread and the floor-by-floor pass give.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "../bars/ColumnStackFixture.h"
#include "rebar/AnchorPlate.h"
#include "building/ColumnLinkPass.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

using testing::ColumnStack;
using testing::liveBars;

constexpr int kFloors = 8;
constexpr int kPerFloor = 20;

// 8 floors of 20 columns; odd floors have a smaller section, so the bars below crank, and
// thinner bars, so the sleeves above are enlarged.
struct Building : ColumnStack {
    std::vector<std::shared_ptr<Column2>> columns;
    Building() : ColumnStack(kFloors)
    {
        detail("Z400", 0.4f, 0.4f, 0.009f, 0.008f);
        for (int f = 0; f < kFloors; ++f)
            for (int i = 0; i < kPerFloor; ++i)
                columns.push_back(column(f, float(i % 5) * 1.5f, float(i / 5) * 1.5f, f % 2 ? "Z400" : "Z600"));
        for (int f = kFloors; f-- > 0;)
            for (int i = 0; i < kPerFloor; ++i) verticalBars(*columns[size_t(f * kPerFloor + i)]);
    }
};

std::vector<float> fingerprint(const Building& b)
{
    std::vector<float> out;
    for (const auto& c : b.columns)
        for (RebarBatch* g : {c->verticalCornerBars, c->verticalBSideBars, c->verticalHSideBars, c->verticalAddedBars})
            for (const auto& bar : liveBars(g)) {
                out.push_back(bar->offset.x);
                out.push_back(bar->offset.y);
                out.push_back(bar->offset.z);
                out.push_back(bar->radius);
                out.push_back(bar->startPlateRadius);
                for (const auto& line : bar->shape.lines)
                    for (const auto& v : line.vertices) {
                        out.push_back(v.x);
                        out.push_back(v.y);
                        out.push_back(v.z);
                    }
            }
    return out;
}

TEST(ColumnLinkThreads, EightFloorsOfTwentyColumnsLinkOnTheWorkers)
{
    std::vector<float> expected;
    {
        Building serial;
        EXPECT_EQ(runColumnLinkPass(serial.manager.currentBuilding().floors, nullptr), kFloors * kPerFloor);
        expected = fingerprint(serial);
    }
    Building parallel;
    {
        ThreadPool pool(4);
        EXPECT_EQ(runColumnLinkPass(parallel.manager.currentBuilding().floors, &pool), kFloors * kPerFloor);
    }
    EXPECT_EQ(fingerprint(parallel), expected);
    for (const auto& c : parallel.columns) EXPECT_EQ(c->barLinkDirty, 0);
    // Cranked bars below every smaller column: added erection bars exist.
    EXPECT_FALSE(liveBars(parallel.columns.front()->verticalAddedBars).empty());
}

// A random building: 2-9 floors on a 4 x 3 grid, cells left empty at random, three sections of
// their own bar radii, now and then two columns under one upper column (the second claimant links
// to nothing) and columns that wait for no link.
struct RandomBuilding : ColumnStack {
    std::vector<std::shared_ptr<Column2>> columns;
    explicit RandomBuilding(uint32_t seed) : RandomBuilding(std::mt19937(seed)) {}
    explicit RandomBuilding(std::mt19937 random) : ColumnStack(int(random() % 8) + 2)
    {
        detail("Z400", 0.4f, 0.4f, 0.009f, 0.008f);
        detail("Z500", 0.5f, 0.5f, 0.012f, 0.011f);
        const char* sections[] = {"Z400", "Z500", "Z600"};
        const int floors = int(manager.currentBuilding().floors.size());
        auto byFloor = std::vector<std::vector<std::shared_ptr<Column2>>>(static_cast<size_t>(floors));
        for (int f = 0; f < floors; ++f)
            for (int i = 0; i < 12; ++i) {
                if (random() % 6 == 0) continue;
                const float x = float(i % 4) * 1.5f, z = float(i / 4) * 1.5f;
                byFloor[size_t(f)].push_back(column(f, x, z, sections[random() % 3]));
                if (random() % 10 == 0)  // a second column under the same upper column
                    byFloor[size_t(f)].push_back(column(f, x + 0.05f, z, sections[random() % 3]));
            }
        for (int f = floors; f-- > 0;)
            for (const auto& c : byFloor[size_t(f)]) verticalBars(*c);
        for (const auto& list : byFloor)
            for (const auto& c : list) {
                if (random() % 8 == 0) c->barLinkDirty = 0;
                columns.push_back(c);
            }
    }
};

// The bars with their sleeves and couplers, every number as stored.
std::vector<float> fullFingerprint(const RandomBuilding& b)
{
    std::vector<float> out;
    for (const auto& c : b.columns) {
        out.push_back(float(c->barLinkDirty) + (c->linkUpperAssigned ? 10.0f : 0.0f) + float(c->linkNotes.size()) * 100);
        for (RebarBatch* g : {c->verticalCornerBars, c->verticalBSideBars, c->verticalHSideBars, c->verticalAddedBars}) {
            if (!g) continue;
            for (const auto& bar : g->copyRebarList(true)) {
                out.insert(out.end(), {float(bar->removed), bar->offset.x, bar->offset.y, bar->offset.z, bar->radius,
                                       bar->startPlateRadius, bar->endPlateRadius, float(bar->extraPlates.size())});
                for (const auto& plate : bar->extraPlates) out.push_back(plate->barRadius);
                if (AnchorPlate* sleeve = bar->getEndAnchorPlate(true))
                    out.insert(out.end(), {sleeve->barRadius, float(sleeve->catalogueIndex), sleeve->getSize()});
                for (const SingleLineList* lines : {&bar->shape.lines, &std::as_const(bar->baseLines)})
                    for (const auto& line : *lines) {
                        out.push_back(float(line.vertices.size()));
                        for (const auto& v : line.vertices) out.insert(out.end(), {v.x, v.y, v.z, v.arcValue});
                    }
            }
        }
    }
    return out;
}

TEST(ColumnLinkThreads, LinksAsTheyBecomeReadyGiveWhatTheFloorByFloorPassGives)
{
    ThreadPool pool(6);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<float> expected;
        int expectedTasks = 0;
        {
            RandomBuilding byFloors(seed);
            expectedTasks = runColumnLinkPassByFloors(byFloors.manager.currentBuilding().floors, &pool);
            expected = fullFingerprint(byFloors);
        }
        {
            RandomBuilding serial(seed);
            EXPECT_EQ(runColumnLinkPass(serial.manager.currentBuilding().floors, nullptr), expectedTasks);
            EXPECT_EQ(fullFingerprint(serial), expected);
        }
        RandomBuilding chains(seed);
        EXPECT_EQ(runColumnLinkPass(chains.manager.currentBuilding().floors, &pool), expectedTasks);
        EXPECT_EQ(fullFingerprint(chains), expected);
    }
}

// The pass that starts the links of the floors already prepared while the floors below are
// prepared gives what the pass with the whole pre-pass first gives, on pools of every size.
TEST(ColumnLinkThreads, LinksRunWhileTheFloorsBelowArePreparedGiveWhatThePrePassFirstGives)
{
    for (int workers : {1, 3, 8}) {
        ThreadPool pool(workers);
        for (uint32_t seed = 100; seed < 112; ++seed) {
            SCOPED_TRACE(::testing::Message() << "workers " << workers << " seed " << seed);
            // Each form twice: the second pass starts from bars an earlier pass linked.
            std::vector<float> expected[2];
            int expectedTasks[2] = {0, 0};
            {
                RandomBuilding first(seed);
                for (int pass = 0; pass < 2; ++pass) {
                    if (pass == 1)
                        for (const auto& c : first.columns) c->barLinkDirty = 1;
                    expectedTasks[pass] = runColumnLinkPassPreparedFirst(first.manager.currentBuilding().floors, &pool);
                    expected[pass] = fullFingerprint(first);
                }
            }
            RandomBuilding streamed(seed);
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 1)
                    for (const auto& c : streamed.columns) c->barLinkDirty = 1;
                EXPECT_EQ(runColumnLinkPass(streamed.manager.currentBuilding().floors, &pool), expectedTasks[pass]);
                EXPECT_EQ(fullFingerprint(streamed), expected[pass]);
            }
        }
    }
}

TEST(ColumnLinkThreads, APassWithNoOrOneWaitingColumnOnThePool)
{
    ThreadPool pool(3);
    {
        RandomBuilding none(5);
        for (const auto& c : none.columns) c->barLinkDirty = 0;
        const std::vector<float> before = fullFingerprint(none);
        EXPECT_EQ(runColumnLinkPass(none.manager.currentBuilding().floors, &pool), 0);
        EXPECT_EQ(fullFingerprint(none), before);
    }
    std::vector<float> expected;
    for (bool streamed : {false, true}) {
        ColumnStack one(1);
        auto c = one.column(0, 0, 0);
        one.verticalBars(*c);
        const auto& floors = one.manager.currentBuilding().floors;
        EXPECT_EQ(streamed ? runColumnLinkPass(floors, &pool) : runColumnLinkPassPreparedFirst(floors, &pool), 1);
        EXPECT_EQ(c->barLinkDirty, 0);
        std::vector<float> got;
        for (RebarBatch* g : {c->verticalCornerBars, c->verticalBSideBars, c->verticalHSideBars, c->verticalAddedBars})
            for (const auto& bar : liveBars(g)) got.insert(got.end(), {bar->offset.x, bar->offset.y, bar->offset.z, bar->radius});
        if (!streamed) expected = got;
        else EXPECT_EQ(got, expected);
    }
}

TEST(ColumnLinkThreads, EachColumnsWritersWaitForOneAnotherInTheFloorsOrder)
{
    // Floors of links, last floor first; the upper column of a link is set by hand.
    std::vector<std::shared_ptr<Column2>> owned;
    const auto make = [&] { return owned.emplace_back(makeObject<Column2>()).get(); };
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::vector<Column2*>> perFloor(size_t(random() % 6 + 1));
        std::vector<Column2*> above;
        for (auto& floor : perFloor) {
            std::set<Column2*> claimed;
            for (int i = int(random() % 6); i-- > 0;) {
                Column2* c = make();
                c->linkUpperColumn = nullptr;
                if (!above.empty() && random() % 4 != 0) {
                    Column2* upper = above[random() % above.size()];
                    if (claimed.insert(upper).second) c->linkUpperColumn = upper;
                } else if (random() % 5 == 0) {
                    c->linkUpperColumn = make();  // an upper column that waits for no link
                }
                floor.push_back(c);
            }
            above = floor;
        }
        const ColumnLinkGraph graph = columnLinkGraph(perFloor);
        std::vector<Column2*> order;
        for (const auto& floor : perFloor) order.insert(order.end(), floor.begin(), floor.end());
        ASSERT_EQ(graph.links, order);
        // The edges: from each writer of a column to its next writer, nothing else.
        std::map<const Column2*, std::vector<int32_t>> writers;
        for (size_t i = 0; i < order.size(); ++i) {
            writers[order[i]].push_back(int32_t(i));
            if (order[i]->linkUpperColumn) writers[order[i]->linkUpperColumn].push_back(int32_t(i));
        }
        std::set<std::pair<int32_t, int32_t>> expected, edges;
        for (const auto& [column, list] : writers)
            for (size_t k = 1; k < list.size(); ++k) expected.emplace(list[k - 1], list[k]);
        std::vector<int32_t> waits(order.size(), 0);
        for (size_t i = 0; i < order.size(); ++i)
            for (const int32_t next : graph.next[i])
                if (next >= 0) {
                    EXPECT_TRUE(edges.emplace(int32_t(i), next).second);
                    ++waits[size_t(next)];
                }
        EXPECT_EQ(edges, expected);
        EXPECT_EQ(graph.waitsFor, waits);
    }
    for (const auto& c : owned) c->linkUpperColumn = nullptr;
}

}  // namespace
}  // namespace zel
