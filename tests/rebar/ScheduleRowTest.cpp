#include "slab/BarScheduleRows.h"

#include <gtest/gtest.h>

#include <random>

#include "floor/FloorLayer.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

void setSegments(RebarData& bar, const std::vector<float>& segments)
{
    SingleLine line;
    Vector3 p(0, 0, 0);
    line.vertices.emplace_back(p);
    for (size_t i = 0; i < segments.size(); ++i) {
        (i % 2 == 0 ? p.x : p.z) += segments[i];
        line.vertices.emplace_back(p);
    }
    bar.editShape().lines.push_back(line);
}

// Floors, each with slab regions, each with panels; groups made on demand.
struct Building {
    std::vector<std::shared_ptr<FloorLayer>> floors;

    subPlate& panel(size_t floor, size_t region = 0, size_t index = 0)
    {
        while (floors.size() <= floor) floors.push_back(std::make_shared<FloorLayer>());
        auto regions = floors[floor]->childrenOfType<Plate>();
        while (regions.size() <= region) {
            floors[floor]->addChild(std::make_shared<Plate>());
            regions = floors[floor]->childrenOfType<Plate>();
        }
        auto panels = regions[region]->childrenOfType<subPlate>();
        while (panels.size() <= index) {
            regions[region]->addChild(std::make_shared<subPlate>());
            panels = regions[region]->childrenOfType<subPlate>();
        }
        return *panels[index];
    }
    // The panel's group of that field, made through the panel on first use.
    static RebarBatch& group(subPlate& panel, RebarBatch*& field)
    {
        panel.ensureBarGroup(field);
        return *field;
    }
    static std::shared_ptr<RebarData> bar(subPlate& panel, RebarBatch*& field, const std::vector<float>& segments,
                                          int32_t kind = RebarKind::Plain)
    {
        auto b = group(panel, field).addRebar(kind);
        b->assignRadius(0.005f);
        setSegments(*b, segments);
        return b;
    }
    std::vector<FloorLayer*> list() const
    {
        std::vector<FloorLayer*> out;
        for (const auto& f : floors) out.push_back(f.get());
        return out;
    }
};

}  // namespace

TEST(ScheduleRow, IdenticalBarsOfDifferentFloorsShareARow)
{
    Building b;
    subPlate& p0 = b.panel(0);
    subPlate& p1 = b.panel(1);
    p0.ownSetting = std::make_shared<plateSetting>();
    p1.ownSetting = std::make_shared<plateSetting>();
    p0.ownSetting->steelGradeIndex = 1;
    p0.ownSetting->seismicClassIndex = 3;
    p1.ownSetting->steelGradeIndex = 1;
    const auto first = Building::bar(p0, p0.rxBars, {0.3f, 0.5f});
    Building::bar(p1, p1.cxBars, {0.5f, 0.3f});  // the same line drawn the other way
    Building::bar(p1, p1.cxBars, {0.3f, 0.6f});
    std::vector<BarScheduleRow> rows;
    collectPanelBarRows(rows, b.list());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].bar, first.get());
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(rows[0].gradeIndex, 1);
    EXPECT_EQ(rows[0].secondSettingValue, 3);
    EXPECT_FALSE(rows[0].flag);
    EXPECT_EQ(rows[1].count, 1);
    EXPECT_EQ(rows.capacity(), rows.size());
}

TEST(ScheduleRow, GroupOrderFlagsAndSkippedBars)
{
    Building b;
    subPlate& p = b.panel(0);
    p.ownSetting = std::make_shared<plateSetting>();
    p.ownSetting->createHandRings = true;
    Building::bar(p, p.regionBars, {0.9f});
    Building::bar(p, p.liftingBars, {0.4f});
    Building::bar(p, p.rxBars, {0.4f});
    Building::bar(p, p.rxcBars, {0.7f});  // second group of kind 1 is not listed
    Building::bar(p, p.trussAuxBars, {0.7f});  // nor is kind 4
    Building::bar(p, p.czBars, {0.4f})->assignRemoved(true);
    Building::group(p, p.rzBars).addRebar(RebarKind::Hoop);  // a hoop without lines
    Building::bar(p, p.liftPointBars, {0.5f});
    std::vector<BarScheduleRow> rows;
    collectPanelBarRows(rows, b.list());
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::pair<int32_t, bool>> expected{{400, false}, {400, true}, {500, true}, {900, false}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(int32_t(std::lround(rows[i].bar->editShape().lines[0].getLength() * 1000)), expected[i].first) << i;
        EXPECT_EQ(rows[i].flag, expected[i].second) << i;
        EXPECT_EQ(rows[i].count, 1) << i;
    }

    // Without lifting-ring reinforcement in the settings that group is left out.
    p.ownSetting = std::make_shared<plateSetting>();
    p.ownSetting->createHandRings = false;
    rows.clear();
    collectPanelBarRows(rows, b.list());
    EXPECT_EQ(rows.size(), 3u);
}

TEST(ScheduleRow, RegionWithoutDetailFlagAndEmptyFloors)
{
    Building b;
    subPlate& p = b.panel(0);
    Building::bar(p, p.rxBars, {0.4f});
    b.floors[0]->childrenOfType<Plate>()[0]->setDetailFlag(0);
    b.panel(1);
    std::vector<BarScheduleRow> rows;
    rows.reserve(10);
    collectPanelBarRows(rows, b.list());
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows.capacity(), 0u);
    collectPanelBarRows(rows, {});
    EXPECT_EQ(rows.capacity(), 0u);
}

TEST(ScheduleRow, CollectorMatchesThePlainPassOnGeneratedBars)
{
    std::mt19937 rng(1217);
    subPlate panel;
    std::vector<std::shared_ptr<RebarData>> bars;
    std::vector<std::pair<RebarData*, const subPlate*>> list;
    for (int i = 0; i < 400; ++i) {
        auto bar = std::make_shared<RebarData>();
        bar->assignRadius(0.004f + 0.001f * float(rng() % 2));
        std::vector<float> seg;
        for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k) seg.push_back(0.1f * float(1 + rng() % 3));
        setSegments(*bar, seg);
        bars.push_back(bar);
        list.emplace_back(bar.get(), &panel);
    }
    std::vector<BarScheduleRow> plain;
    collectBarRowsQuadratic(plain, list, false);
    for (bool collide : {false, true}) {
        // With every key equal the rows must stay the same: keys never decide.
        std::vector<BarScheduleRow> fast;
        BarScheduleCollector collector(fast, collide ? BarScheduleCollector::KeyFunction(
                                                           [](const RebarData&, int32_t, int32_t, bool) { return 42u; })
                                                     : BarScheduleCollector::KeyFunction());
        for (const auto& bar : bars) collector.addBar(*bar, panel, false);
        ASSERT_EQ(fast.size(), plain.size());
        ASSERT_EQ(collector.keys().size(), fast.size());
        for (size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i].bar, plain[i].bar);
            EXPECT_EQ(fast[i].count, plain[i].count);
            if (!collide) {
                EXPECT_EQ(collector.keys()[i], lineIdentityHash(*fast[i].bar, 2, 0, false));
            }
        }
    }
    // The plain pass itself: every generated line falls into the row of its exact values.
    size_t total = 0;
    for (const auto& row : plain) total += size_t(row.count);
    EXPECT_EQ(total, bars.size());
}
