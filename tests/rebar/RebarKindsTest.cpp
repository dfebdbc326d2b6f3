#include "rebar/RebarKinds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData_Ring.h"

using namespace zel;
using VORN::Vector3;

TEST(RebarKinds, Type0HoopOutline)
{
    const auto pts = hoopOutline(0.3f, 0.5f, 0.004f, 0, 0, -1, -1, -1);
    ASSERT_EQ(pts.size(), 10u);
    int corners = 0;
    for (const HoopPoint& p : pts)
        if (p.arc != 0) {
            EXPECT_FLOAT_EQ(p.arc, -0.014f);
            ++corners;
        }
    EXPECT_EQ(corners, 4);
    // The gap at the top middle.
    EXPECT_FLOAT_EQ(pts.front().x, 0);
    EXPECT_FLOAT_EQ(pts.back().x, -0.001f);
    EXPECT_FLOAT_EQ(pts.front().y, 0.25f);
    EXPECT_FLOAT_EQ(pts.back().y, 0.25f);
}

TEST(RebarKinds, SmallHoopFallsBackToATie)
{
    // Narrower than twice the bend radius (0.014) but tall: the tie turned by 90 degrees is not
    // used; the height runs along Y.
    const auto narrow = hoopOutline(0.02f, 0.3f, 0.004f, 0, 0, -1, -1, -1);
    ASSERT_EQ(narrow.size(), 6u);
    EXPECT_FLOAT_EQ(narrow[2].x, -0.01f);
    EXPECT_FLOAT_EQ(narrow[2].arc, -0.014f);
    // Wide but flat: turned by 90 degrees, the bends now lie at y = -w'.
    const auto flat = hoopOutline(0.3f, 0.02f, 0.004f, 0, 0, -1, -1, -1);
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_FLOAT_EQ(flat[2].y, -0.01f);
    // Unknown types take the tie too.
    EXPECT_EQ(hoopOutline(0.3f, 0.5f, 0.004f, 20, 0, -1, -1, -1).size(), 6u);
}

TEST(RebarKinds, HoopRebuildByType)
{
    RebarData_Hooping hoop;
    hoop.hoopWidth = 0.3f;
    hoop.hoopHeight = 0.5f;
    hoop.notchWidth = 0.05f;
    hoop.notchDepth = 0.1f;
    hoop.hoopType = 13;
    hoop.rebuild();
    ASSERT_EQ(hoop.shape.lines.size(), 2u);  // two type-6 lines
    EXPECT_EQ(hoop.shape.lines[0].vertices.size(), 12u);
    hoop.hoopType = 7;
    hoop.rebuild();
    EXPECT_EQ(hoop.shape.lines.size(), 2u);
    hoop.hoopType = 0;
    hoop.innerHoops = {{-0.1f, 0.1f, 0.1f, -0.1f, 0}};
    hoop.rebuild();
    EXPECT_EQ(hoop.shape.lines.size(), 2u);
    hoop.hoopNormal = Vector3(1, 0, 0);
    hoop.rebuild();
    // Turned into the plane with normal X: every vertex has x = 0.
    for (const auto& v : hoop.shape.lines[0].vertices) EXPECT_NEAR(v.x, 0, 1e-6f);
}

TEST(RebarKinds, HoopCopyLeavesInnerHoopsAndNotches)
{
    RebarData_Hooping a, b;
    a.hoopWidth = 0.4f;
    a.notchWidth = 0.1f;
    a.innerHoops = {{}};
    a.innerHoopType = 3;
    b.copyFrom(a);
    EXPECT_FLOAT_EQ(b.hoopWidth, 0.4f);
    EXPECT_FLOAT_EQ(b.notchWidth, -1);
    EXPECT_TRUE(b.innerHoops.empty());
    EXPECT_EQ(b.innerHoopType, 15);
    EXPECT_TRUE(b.rebuildPending);
}

TEST(RebarKinds, ShroudingWireWithEqualRadii)
{
    ShroudingWireRebarData wire;
    wire.setWireParams(Vector3(0, 0, 0), Vector3(0.3f, 0, 0), 0.006f, 0.008f, 0, 0, 0, true, 0);
    wire.buildWireShape();
    ASSERT_EQ(wire.shape.lines.size(), 1u);
    const auto& v = wire.shape.lines[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // Both hooks bend around the larger radius.
    EXPECT_FLOAT_EQ(v[2].arcValue, v[4].arcValue);
    EXPECT_NEAR(v[2].arcValue, -(1.4f * 0.008f + 0.004f * 1.4142135f), 1e-6f);
    // Nothing changes with the same values.
    EXPECT_FALSE(wire.rebuildPending);
    wire.setWireParams(Vector3(0, 0, 0), Vector3(0.3f, 0, 0), 0.006f, 0.008f, 0, 0, 0, true, 0);
    EXPECT_FALSE(wire.rebuildPending);
    wire.setWireParams(Vector3(0, 0, 0), Vector3(0.3f, 0, 0), 0.006f, 0.008f, 0, 0, 1, true, 0);
    EXPECT_TRUE(wire.rebuildPending);
}

TEST(RebarKinds, FactoryChoosesTheClass)
{
    struct Case {
        int32_t kind, expectedKind;
        const std::type_info& type;
    } cases[] = {
        {8, 8, typeid(BendRebarData)},         {512, 8, typeid(BendRebarData)},
        {32, 32, typeid(ShroudingWireRebarData)}, {0x40000, 0x40000, typeid(RebarData_Hooping)},
        {0x80000, 0x80000, typeid(RebarData_Hooping)}, {0x10000, 0x10000, typeid(RebarData)},
        {0x3000, 0x3000, typeid(RebarData)},   {16, 16, typeid(RebarData)},
    };
    for (const Case& c : cases) {
        auto bar = RebarBatch::createRebarData(nullptr, c.kind);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->kindFlag, c.expectedKind) << c.kind;
        EXPECT_TRUE(typeid(*bar) == c.type) << c.kind;
    }
    // 0x1000 is 4096, the ring kind of stairs and slab panels: it makes a ring, never a plain
    // bar, so their lifting loops keep their shape. 0x3000 (two ring bits) is a plain bar.
    for (int32_t kind : {0x1000, 8192, 0x4000}) {
        auto ring = RebarBatch::createRebarData(nullptr, kind);
        EXPECT_EQ(ring->kindFlag, kind);
        EXPECT_NE(dynamic_cast<RebarData_Ring*>(ring.get()), nullptr);
    }
}

