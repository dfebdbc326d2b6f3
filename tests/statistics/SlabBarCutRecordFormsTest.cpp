// The slab bar cut records collected through the table of key runs against the former collection
// through a map of bar line identities, on random floors of panels whose bars repeat, reverse,
// bend, carry several lines, are removed, or differ only in grade name or seismic class; the
// floors read on the calling thread or on threads, a floor a thread.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "statistics/SlabWorkbookRows.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A bar line on half-millimetre steps from a few lengths (so that lines repeat and their rounded
// lengths sit on the boundaries), sometimes reversed, closed or with an arc vertex.
SingleLine randomLine(std::mt19937& random)
{
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    SingleLine line;
    const int n = pick(5);
    std::vector<Vector3> points;
    Vector3 p(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        (pick(2) == 0 ? p.x : p.z) += 0.0005f * float(1 + pick(6)) + 0.1f * float(pick(3));
        points.push_back(p);
    }
    if (pick(3) == 0)
        std::reverse(points.begin(), points.end());
    for (const Vector3& q : points)
        line.vertices.emplace_back(q);
    if (n > 1 && pick(6) == 0)
        line.vertices.back().arcValue = 0.3f;
    line.closed = n > 2 && pick(5) == 0;
    return line;
}

RebarBatch* randomGroup(subPlate& panel, std::mt19937& random)
{
    if (random() % 5 == 0)
        return nullptr;
    auto group = makeObject<RebarBatch>();
    panel.addChild(group);
    for (int b = int(random() % 6); b > 0; --b) {
        auto bar = group->addRebar(random() % 7 == 0 ? RebarKind::Hoop : RebarKind::Plain);
        bar->assignRadius(0.004f + 0.0005f * float(random() % 3));
        for (int k = int(random() % 4); k > 0; --k)
            bar->editShape().lines.push_back(randomLine(random));
        if (random() % 9 == 0)
            bar->assignRemoved(true);
    }
    return group.get();
}

std::vector<std::shared_ptr<FloorLayer>> randomFloors(std::mt19937& random)
{
    std::vector<std::shared_ptr<FloorLayer>> floors;
    for (int f = int(1 + random() % 3); f > 0; --f) {
        auto floor = makeObject<FloorLayer>();
        for (int r = int(random() % 4); r > 0; --r) {
            auto region = makeObject<Plate>();
            region->splitIntoPanels = random() % 6 == 0 ? 0 : 1;
            for (int p = int(1 + random() % 3); p > 0; --p) {
                auto panel = makeObject<subPlate>();
                auto setting = std::make_shared<plateSetting>();
                setting->steelGradeIndex = int32_t(random() % 6);  // 4 and 5 both have no name
                setting->seismicClassIndex = int32_t(random() % 3);
                setting->createHandRings = random() % 2 == 0;
                panel->ownSetting = setting;
                panel->rxBars = randomGroup(*panel, random);
                panel->rzBars = randomGroup(*panel, random);
                panel->ccBars = randomGroup(*panel, random);
                panel->cxBars = randomGroup(*panel, random);
                panel->czBars = randomGroup(*panel, random);
                panel->liftingBars = randomGroup(*panel, random);
                panel->liftPointBars = randomGroup(*panel, random);
                panel->regionBars = randomGroup(*panel, random);
                region->addChild(panel);
            }
            floor->addChild(region);
        }
        floors.push_back(floor);
    }
    return floors;
}

}  // namespace

TEST(SlabBarCutRecordForms, RandomFloorsGiveTheRecordsOfTheIdentityMap)
{
    std::mt19937 random(20270103u);
    size_t records = 0, counted = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const auto owned = randomFloors(random);
        std::vector<FloorLayer*> floors;
        for (const auto& f : owned)
            floors.push_back(f.get());
        if (random() % 4 == 0)
            floors.push_back(nullptr);
        const auto expected = collectSlabBarCutRecordsByIdentityMap(floors);
        // As the program calls it, and with the floors read on one thread or on three.
        for (int threads : {0, 1, 3}) {
            const auto got = threads == 0 ? collectSlabBarCutRecords(floors) : collectSlabBarCutRecords(floors, threads);
            ASSERT_EQ(got.size(), expected.size()) << "trial " << trial << " threads " << threads;
            for (size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE("trial " + std::to_string(trial) + ", threads " + std::to_string(threads) + ", record " +
                             std::to_string(i));
                EXPECT_EQ(got[i].bar, expected[i].bar);
                EXPECT_EQ(got[i].line, expected[i].line);
                EXPECT_EQ(got[i].gradeIndex, expected[i].gradeIndex);
                EXPECT_EQ(got[i].seismic, expected[i].seismic);
                EXPECT_EQ(got[i].count, expected[i].count);
                EXPECT_EQ(got[i].side, expected[i].side);
            }
        }
        for (const auto& record : expected)
            counted += size_t(record.count > 1);
        records += expected.size();
    }
    // Lines were both distinct and repeated.
    EXPECT_GT(records, 1000u);
    EXPECT_GT(counted, 200u);
}
