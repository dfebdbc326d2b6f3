// The wall's detail data: bar marks, one per distinct kind, radius and length to the millimetre,
// lengths that agree modulo 256 mm included; the boxes and lines of a wall without parts.
#include <gtest/gtest.h>

#include "WallEditWalls.h"

#include <array>
#include <vector>

#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using walledit::windowWall;

namespace {

// Leaves one straight bar of the length (radius 0.006) in the group, the others removed.
void oneBarOfLength(RebarBatch& group, float length)
{
    group.clear();
    auto bar = group.addRebar(RebarKind::Plain);
    MultiLine shape;
    shape.addPoint({0, 0, 0});
    shape.addPoint({0, length, 0});
    bar->setShape(shape);
    bar->assignRadius(0.006f);
}

size_t marksOfKind(const Wall_prefab3D& w, uint16_t kind)
{
    size_t n = 0;
    for (const BarMarkLine& line : w.statistics.barMarkLines)
        n += line.kind == kind ? 1 : 0;
    return n;
}

TEST(WallDetailData, BarMarksAreKeyedByKindRadiusAndFullLength)
{
    struct Case {
        const char* name;
        float first, second;
        size_t marks;
    };
    const Case cases[] = {
        {"equal to the millimetre", 2.8f, 2.8004f, 1},
        // 3,056 - 2,800 = 256: a packed 32-bit key would take them for one.
        {"256 mm apart", 2.8f, 3.056f, 2},
        {"one millimetre apart", 2.8f, 2.801f, 2},
    };
    for (const Case& c : cases) {
        auto w = walledit::windowWall(true);
        const auto flats = w->subWallsOfKind(subwall_base::kFlat);
        ASSERT_GE(flats.size(), 2u) << c.name;
        // Only the two groups carry kind-1 marks: the edge members' edge bars and the flat
        // parts' vertical edge bars (slot lookups count from 1).
        for (subwall_base* part : w->subWallsOfKind(subwall_base::kEndpoint))
            if (RebarBatch* g = barGroupInSlot(*part, 7))
                g->clear();
        for (subwall_base* part : flats)
            if (RebarBatch* g = barGroupInSlot(*part, 3))
                g->clear();
        RebarBatch* a = barGroupInSlot(*flats.front(), 3);
        RebarBatch* b = barGroupInSlot(*flats.back(), 3);
        ASSERT_TRUE(a && b) << c.name;
        oneBarOfLength(*a, c.first);
        oneBarOfLength(*b, c.second);
        w->collectRebarStatistics(false);
        EXPECT_EQ(marksOfKind(*w, 1), c.marks) << c.name;
        // Sorted along the wall.
        for (size_t i = 1; i < w->statistics.barMarkLines.size(); ++i)
            EXPECT_LE(w->statistics.barMarkLines[i - 1].bottom.x, w->statistics.barMarkLines[i].bottom.x) << c.name;
    }
}

// Every bar of the parts and of the wall's own groups is listed in the wall's one bar table.
TEST(WallDetailData, EveryBarOfTheWallIsMarkedWithItsBarTable)
{
    auto w = walledit::windowWall(true);
    std::vector<std::shared_ptr<RebarData>> bars;
    for (subwall_base* part : w->subWallsOfKind(subwall_base::kFlat))
        for (int slot = 1; slot <= 10; ++slot)
            if (RebarBatch* g = barGroupInSlot(*part, slot))
                for (auto& bar : g->copyRebarList(true))
                    bars.push_back(bar);
    ASSERT_FALSE(bars.empty());
    for (const auto& bar : bars)
        EXPECT_EQ(bar->tableGroup, 0);
    w->collectRebarStatistics(false);
    for (const auto& bar : bars) {
        EXPECT_EQ(bar->tableGroup, 10);
        EXPECT_NE(bar->barClassCode, 0);
    }
}

TEST(WallDetailData, AWallWithoutPartsGetsItsBoxesAndLines)
{
    auto w = makeObject<Wall_prefab3D>();
    w->size = {4, 2.9f, 0.2f};
    w->collectRebarStatistics(false);
    const WallStatistics& s = w->statistics;
    const float sBot = w->mainSetting->onsiteHeight_bottom_main, sTop = w->mainSetting->onsiteHeight_upper_main;
    EXPECT_FLOAT_EQ(s.bodyMax.x, 4.0f);
    EXPECT_FLOAT_EQ(s.bodyMax.y, 2.9f - sTop);
    ASSERT_EQ(s.centreLines.size(), 1u);
    EXPECT_FLOAT_EQ(s.centreLines[0].first.x, 2.0f);
    ASSERT_EQ(s.edgeDimLines.size(), 2u);
    EXPECT_FLOAT_EQ(s.edgeDimLines[0].first.y, 2.9f - sTop - 0.05f);
    EXPECT_FLOAT_EQ(s.edgeDimLines[1].first.y, sBot + 0.1f);
    EXPECT_TRUE(s.barMarkLines.empty());
}

// Runs between openings and the height lines of a 6 m wall with one opening (2.2 high).
TEST(WallDetailData, RunAndHeightLinesFollowTheOpenings)
{
    using Span = std::array<float, 3>;  // from x, to x, y
    struct Case {
        const char* name;
        float x0, x1, bottom;
        std::vector<Span> solid, edgeBottom;
        size_t heightLines;
    };
    // The window's mid height between its sill (0.9) and top (2.2) is 1.55; a door's between the
    // bottom joint and its top is 1.11. A centred window leaves two equal solid runs: one line.
    const Case cases[] = {
        {"window", 2, 3, 0.9f, {{0, 2, 1.55f}, {3, 6, 1.55f}}, {{0, 6, 0.12f}}, 2},
        {"door", 2, 3, 0.02f, {{0, 2, 1.11f}, {3, 6, 1.11f}}, {{0, 2, 0.12f}, {3, 6, 0.12f}}, 1},
        {"centred window", 2.5f, 3.5f, 0.9f, {{0, 2.5f, 1.55f}}, {{0, 6, 0.12f}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = makeObject<Wall_prefab3D>();
        w->size = {6, 2.9f, 0.2f};
        w->addOpening(w->clampOpening({c.x0, 2.2f, c.x1, c.bottom, 0}, -1));
        w->layoutSegments(true);
        w->regenerate();
        w->collectRebarStatistics(false);
        const WallStatistics& s = w->statistics;
        const auto expectLines = [](const std::vector<WallStatistics::Line>& got, const std::vector<Span>& want) {
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_NEAR(got[i].first.x, want[i][0], 1e-4f) << i;
                EXPECT_NEAR(got[i].second.x, want[i][1], 1e-4f) << i;
                EXPECT_NEAR(got[i].first.y, want[i][2], 1e-4f) << i;
            }
        };
        expectLines(s.solidDimLines, c.solid);
        // The line under the body top first (by height descending), then the bottom runs.
        ASSERT_EQ(s.edgeDimLines.size(), c.edgeBottom.size() + 1);
        EXPECT_NEAR(s.edgeDimLines.front().first.y, 2.9f - w->mainSetting->onsiteHeight_upper_main - 0.05f, 1e-4f);
        expectLines({s.edgeDimLines.begin() + 1, s.edgeDimLines.end()}, c.edgeBottom);
        // A line over the sill part (a window only) and one from the opening's top to the body
        // top, both at the opening's middle + 0.05, by x ascending.
        ASSERT_EQ(s.heightMarkLines.size(), c.heightLines);
        const float top = 2.9f - w->mainSetting->onsiteHeight_upper_main;
        EXPECT_NEAR(s.heightMarkLines.back().second.y, top, 1e-4f);
        for (const auto& line : s.heightMarkLines)
            EXPECT_NEAR(line.first.x, (c.x0 + c.x1) / 2 + 0.05f, 1e-4f);
        // The two edge members are equal parts: one mark.
        const auto ends = w->subWallsOfKind(subwall_base::kEndpoint);
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_NE(ends[0]->equalGroupMark, 0u);
        EXPECT_EQ(ends[0]->equalGroupMark, ends[1]->equalGroupMark);
    }
}

}  // namespace
