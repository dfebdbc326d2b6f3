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

// The bar a group's bars may repeat: the last bar made.
struct LastBar {
    std::shared_ptr<RebarData> bar;
};

// A group of up to five bars; with `last`, a bar often repeats the last bar made (in this group or
// an earlier one, of this panel or another), so that runs of equal bars cross groups and panels.
RebarBatch* randomGroup(subPlate& panel, std::mt19937& random, LastBar* last = nullptr)
{
    if (random() % 5 == 0)
        return nullptr;
    auto group = makeObject<RebarBatch>();
    panel.addChild(group);
    for (int b = int(random() % 6); b > 0; --b) {
        auto bar = group->addRebar(random() % 7 == 0 ? RebarKind::Hoop : RebarKind::Plain);
        if (last && last->bar && random() % 3 != 0) {
            bar->assignRadius(last->bar->radius);
            bar->editShape().lines = last->bar->shape.lines;
        } else {
            bar->assignRadius(0.004f + 0.0005f * float(random() % 3));
            for (int k = int(random() % 4); k > 0; --k)
                bar->editShape().lines.push_back(randomLine(random));
        }
        if (random() % 9 == 0)
            bar->assignRemoved(true);
        if (last)
            last->bar = bar;
    }
    return group.get();
}

std::vector<std::shared_ptr<FloorLayer>> randomFloors(std::mt19937& random, bool repeatBars = false)
{
    LastBar lastBar;
    LastBar* last = repeatBars ? &lastBar : nullptr;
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
                panel->rxBars = randomGroup(*panel, random, last);
                panel->rzBars = randomGroup(*panel, random, last);
                panel->ccBars = randomGroup(*panel, random, last);
                panel->cxBars = randomGroup(*panel, random, last);
                panel->czBars = randomGroup(*panel, random, last);
                panel->liftingBars = randomGroup(*panel, random, last);
                panel->liftPointBars = randomGroup(*panel, random, last);
                panel->regionBars = randomGroup(*panel, random, last);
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

// Runs of equal bars, within a group and across groups and panels of other grades and seismic
// classes (a run's bars count into one record only under one grade name and class).
TEST(SlabBarCutRecordForms, RunsOfEqualBarsGiveTheRecordsOfTheIdentityMap)
{
    std::mt19937 random(20270105u);
    size_t counted = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const auto owned = randomFloors(random, true);
        std::vector<FloorLayer*> floors;
        for (const auto& f : owned)
            floors.push_back(f.get());
        const auto expected = collectSlabBarCutRecordsByIdentityMap(floors);
        for (int round = 0; round < 2; ++round)  // the second with the keys kept by the first
            for (int threads : {1, 2}) {
                SCOPED_TRACE("trial " + std::to_string(trial) + ", round " + std::to_string(round) + ", threads " +
                             std::to_string(threads));
                const auto got = collectSlabBarCutRecords(floors, threads);
                ASSERT_EQ(got.size(), expected.size());
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].bar, expected[i].bar) << "record " << i;
                    EXPECT_EQ(got[i].line, expected[i].line) << "record " << i;
                    EXPECT_EQ(got[i].gradeIndex, expected[i].gradeIndex) << "record " << i;
                    EXPECT_EQ(got[i].seismic, expected[i].seismic) << "record " << i;
                    EXPECT_EQ(got[i].count, expected[i].count) << "record " << i;
                    EXPECT_EQ(got[i].side, expected[i].side) << "record " << i;
                }
            }
        for (const auto& record : expected)
            counted += size_t(record.count > 2);
    }
    EXPECT_GT(counted, 300u);
}

// Many floors of such bars, thousands of bars in all (listed and counted a few hundred at a
// time): the records of the identity map, on one thread and on three.
TEST(SlabBarCutRecordForms, ManyBarsGiveTheRecordsOfTheIdentityMap)
{
    std::mt19937 random(20270107u);
    for (int trial = 0; trial < 4; ++trial) {
        std::vector<std::shared_ptr<FloorLayer>> owned;
        for (int k = 0; k < 40; ++k)
            for (auto& floor : randomFloors(random, k % 2 == 0))
                owned.push_back(std::move(floor));
        std::vector<FloorLayer*> floors;
        size_t bars = 0;
        for (const auto& f : owned) {
            floors.push_back(f.get());
            for (Plate* region : f->childrenOfType<Plate>())
                for (subPlate* panel : region->panels())
                    for (RebarBatch* group : {panel->rxBars, panel->rzBars, panel->ccBars, panel->cxBars,
                                              panel->czBars, panel->liftingBars, panel->liftPointBars, panel->regionBars})
                        bars += group ? group->rebars.size() : 0;
        }
        EXPECT_GT(bars, 2000u);
        const auto expected = collectSlabBarCutRecordsByIdentityMap(floors);
        for (int round = 0; round < 2; ++round)
            for (int threads : {1, 3}) {
                SCOPED_TRACE("trial " + std::to_string(trial) + ", round " + std::to_string(round) + ", threads " +
                             std::to_string(threads));
                const auto got = collectSlabBarCutRecords(floors, threads);
                ASSERT_EQ(got.size(), expected.size());
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].bar, expected[i].bar) << "record " << i;
                    EXPECT_EQ(got[i].line, expected[i].line) << "record " << i;
                    EXPECT_EQ(got[i].count, expected[i].count) << "record " << i;
                    EXPECT_EQ(got[i].side, expected[i].side) << "record " << i;
                }
            }
    }
}

namespace {

// Every bar of the floors' panels, in the records' order.
std::vector<std::shared_ptr<RebarData>> everyBar(const std::vector<std::shared_ptr<FloorLayer>>& floors)
{
    std::vector<std::shared_ptr<RebarData>> out;
    for (const auto& floor : floors)
        for (Plate* region : floor->childrenOfType<Plate>())
            for (subPlate* panel : region->panels())
                for (RebarBatch* group : {panel->rxBars, panel->rzBars, panel->ccBars, panel->cxBars, panel->czBars,
                                          panel->liftingBars, panel->liftPointBars, panel->regionBars})
                    if (group)
                        out.insert(out.end(), group->rebars.begin(), group->rebars.end());
    return out;
}

// One edit through the writers that raise the bar's (and its group's) count: a vertex moved by a
// millimetre or two, the radius, the removed flag, the line list (a line added, the lines
// replaced by one new line, an arc set), or the group's list (a bar added, one removed, two
// swapped).
void editAtRandom(RebarData& bar, std::mt19937& random)
{
    auto* group = dynamic_cast<RebarBatch*>(bar.getOwner());
    switch (random() % 9) {
    case 0:
        if (!bar.shape.lines.empty() && !bar.shape.lines.front().vertices.empty())
            bar.editShape().lines.front().vertices.back().x += 0.001f * float(1 + random() % 2);
        break;
    case 1:
        bar.assignRadius(bar.radius + 0.0005f);
        break;
    case 2:
        bar.assignRemoved(!bar.removed);
        break;
    case 3:
        bar.editShape().lines.push_back(randomLine(random));
        break;
    case 4:
        bar.editShape().lines = {randomLine(random)};
        break;
    case 5:
        if (!bar.shape.lines.empty() && bar.shape.lines.front().vertices.size() > 1)
            bar.editShape().lines.front().vertices.back().arcValue = 0.3f;
        break;
    case 6:
        if (group) {
            auto added = group->addRebar(RebarKind::Plain);
            added->editShape().lines = {randomLine(random)};
        }
        break;
    case 7:
        if (group)
            group->removeRebar(&bar);
        break;
    default:
        if (group && group->rebars.size() > 1) {
            auto& list = group->editRebars();
            std::swap(list[random() % list.size()], list[random() % list.size()]);
        }
    }
}

}  // namespace

// The keys kept from one collection to the next (each group keeps the key of each bar of one
// straight line by the bar's change count) against the identity map, over rounds of edits to a
// few bars between the collections: every edit is seen, and the bars left alone count as before.
TEST(SlabBarCutRecordForms, KeptKeysFollowTheEditsBetweenCollections)
{
    std::mt19937 random(20270104u);
    size_t edits = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const auto owned = randomFloors(random);
        std::vector<FloorLayer*> floors;
        for (const auto& f : owned)
            floors.push_back(f.get());
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE("trial " + std::to_string(trial) + ", round " + std::to_string(round));
            const auto expected = collectSlabBarCutRecordsByIdentityMap(floors);
            for (int threads : {1, 3}) {
                const auto got = collectSlabBarCutRecords(floors, threads);
                ASSERT_EQ(got.size(), expected.size()) << "threads " << threads;
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].bar, expected[i].bar) << "threads " << threads << " record " << i;
                    EXPECT_EQ(got[i].line, expected[i].line) << "threads " << threads << " record " << i;
                    EXPECT_EQ(got[i].count, expected[i].count) << "threads " << threads << " record " << i;
                    EXPECT_EQ(got[i].side, expected[i].side) << "threads " << threads << " record " << i;
                }
            }
            const auto bars = everyBar(owned);
            for (int k = 0; !bars.empty() && k < 3; ++k, ++edits)
                editAtRandom(*bars[random() % bars.size()], random);
        }
    }
    EXPECT_GT(edits, 500u);
}
