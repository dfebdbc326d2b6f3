// The wall's detail data: bar marks, one per distinct kind, radius and length to the millimetre,
// lengths that agree modulo 256 mm included; the boxes and lines of a wall without parts.
#include <gtest/gtest.h>

#include "WallEditWalls.h"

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
    bar->radius = 0.006f;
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

}  // namespace
