// The slab bar cut records with the floors read on two or four threads, in runs of floors (bars
// fetched ahead, the runs' records merged in the floors' order), against the former collection
// through a map of bar line identities on the calling thread: the same records, bar for bar and
// count for count. Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "statistics/SlabWorkbookRows.h"

namespace zel {
namespace {

using VORN::Vector3;

RebarBatch* barGroup(subPlate& panel, int floor, int p, int side)
{
    auto group = makeObject<RebarBatch>();
    panel.addChild(group);
    for (int b = 0; b < 30; ++b) {
        auto bar = group->addRebar(RebarKind::Plain);
        bar->assignRadius(0.004f + 0.001f * float((b + side) % 2));
        SingleLine line;
        line.vertices.emplace_back(Vector3(0, 0, 0));
        // Lengths repeat within a floor and across floors; a few are the floor's own.
        line.vertices.emplace_back(Vector3(1.0f + 0.05f * float((b * 3 + p + floor * (b % 5 == 0)) % 13), 0, 0));
        if (b % 4 == 0)
            line.vertices.emplace_back(Vector3(line.vertices.back().x, 0, 0.2f));
        bar->editShape().lines.push_back(line);
        bar->assignRemoved(b % 11 == 3);
    }
    return group.get();
}

// Eight floors of six panels, each of three groups of 30 bars.
std::vector<std::shared_ptr<FloorLayer>> eightFloors()
{
    std::vector<std::shared_ptr<FloorLayer>> owned;
    for (int f = 0; f < 8; ++f) {
        auto floor = makeObject<FloorLayer>();
        for (int p = 0; p < 6; ++p) {
            auto region = makeObject<Plate>();
            region->splitIntoPanels = 1;
            auto panel = makeObject<subPlate>();
            auto setting = std::make_shared<plateSetting>();
            setting->steelGradeIndex = (f + p) % 3;
            setting->seismicClassIndex = p % 2;
            panel->ownSetting = setting;
            panel->rxBars = barGroup(*panel, f, p, 0);
            panel->rzBars = barGroup(*panel, f, p, 1);
            panel->liftPointBars = barGroup(*panel, f, p, 2);
            region->addChild(panel);
            floor->addChild(region);
        }
        owned.push_back(floor);
    }
    return owned;
}

void expectSameRecords(const std::vector<SlabBarCutRecord>& got, const std::vector<SlabBarCutRecord>& expected,
                       int round)
{
    ASSERT_EQ(got.size(), expected.size()) << round;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].bar, expected[i].bar) << round << " record " << i;
        EXPECT_EQ(got[i].line, expected[i].line) << round << " record " << i;
        EXPECT_EQ(got[i].count, expected[i].count) << round << " record " << i;
        EXPECT_EQ(got[i].side, expected[i].side) << round << " record " << i;
        EXPECT_EQ(got[i].gradeIndex, expected[i].gradeIndex) << round << " record " << i;
        EXPECT_EQ(got[i].seismic, expected[i].seismic) << round << " record " << i;
    }
}

TEST(SlabBarCutRecordsThreads, FloorsReadOnThreadsGiveTheRecordsOfTheIdentityMap)
{
    // The runs go to the program's worker pool (on the heap: see the thread tests' support).
    const auto pool = std::make_unique<ThreadPool>(8);
    const auto owned = eightFloors();
    std::vector<FloorLayer*> floors;
    for (const auto& floor : owned)
        floors.push_back(floor.get());
    const auto alone = collectSlabBarCutRecordsByIdentityMap(floors);
    // Two threads take runs of two floors, four threads runs of one.
    for (int round = 0; round < 20; ++round)
        expectSameRecords(collectSlabBarCutRecords(floors, round % 2 == 0 ? 4 : 2), alone, round);
}

// Collections of the same floors from three threads at once, each reading its floors on the pool
// too: the groups' kept keys are read and written by all of them (each under its group's lock),
// the first round finding none kept, and a bar edited between rounds read again.
TEST(SlabBarCutRecordsThreads, CollectionsAtOnceShareTheKeptKeys)
{
    const auto pool = std::make_unique<ThreadPool>(6);
    const auto owned = eightFloors();
    std::vector<FloorLayer*> floors;
    for (const auto& floor : owned)
        floors.push_back(floor.get());
    for (int round = 0; round < 6; ++round) {
        const auto alone = collectSlabBarCutRecordsByIdentityMap(floors);
        std::vector<std::vector<SlabBarCutRecord>> got(3);
        {
            std::vector<std::jthread> callers;
            for (size_t c = 0; c < got.size(); ++c)
                callers.emplace_back([&, c] { got[c] = collectSlabBarCutRecords(floors, 1 + int(c)); });
        }
        for (const auto& records : got)
            expectSameRecords(records, alone, round);
        // A bar of each floor a millimetre longer for the next round.
        for (const auto& floor : owned) {
            RebarData& bar = *floor->childrenOfType<Plate>()[size_t(round)]->panels().front()->rxBars->rebars[2];
            bar.editShape().lines.front().vertices.back().x += 0.001f;
        }
    }
}

}  // namespace
}  // namespace zel
