/*
 * Checks the hook text of a bar and the keys by which bar lines count as equal. The keys are built
 * from radius, grade, segment lengths in whole millimetres and a flag. The exact identity lists
 * its segments in one fixed direction, so a bar and its reverse match, while the hash is a single
 * number for the same inputs.
 */
#include "rebar/BarTexts.h"

#include <gtest/gtest.h>

#include "rebar/RebarData.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Segments run along x and z in turn, so each corner is a right angle and no two segments merge.
// {0.3, 1.25} gives (0, 0, 0), (0.3, 0, 0) and (0.3, 0, 1.25), one vertex more than segments.
std::shared_ptr<RebarData> barWithSegments(const std::vector<float>& segments, float radius = 0.005f)
{
    auto bar = std::make_shared<RebarData>();
    bar->assignRadius(radius);
    SingleLine line;
    Vector3 p(0, 0, 0);
    line.vertices.emplace_back(p);
    for (size_t i = 0; i < segments.size(); ++i) {
        (i % 2 == 0 ? p.x : p.z) += segments[i];
        line.vertices.emplace_back(p);
    }
    bar->editShape().lines.push_back(line);
    return bar;
}

}  // namespace

TEST(BarText, HookDescription)
{
    struct Case {
        int32_t startType, endType;
        float startHook, endHook;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {1, 1, 0, 0, L"无弯钩"},
        {0, 0x200, 0, 0, L"左侧弯钩(50)"},  // low byte 0 hooks for the text
        {3, 1, 0, 0, L"左侧弯钩(50)"},
        {0x103, 1, 0, 0, L"无弯钩"},
        {1, 4, 0, 0.125f, L"右侧弯钩(125)"},  // whole millimetres
        {3, 6, 0.2f, 0.333f, L"左侧弯钩(200)\n右侧弯钩(333)"},
        {0x203, 0x107, 0, 0, L"无弯钩"},
    };
    // A hook length of 0 falls back on one taken from the bar: at this radius of 5 mm the text
    // shows 50. A set length is shown instead, 0.125 as 125. Types 0x103, 0x203 and 0x107 give no
    // hook text although their low bytes are not 1.
    for (const auto& c : cases) {
        RebarData bar;
        bar.assignRadius(0.005f);
        bar.endPoints[0].type = c.startType;
        bar.endPoints[0].hookLength = c.startHook;
        bar.endPoints[1].type = c.endType;
        bar.endPoints[1].hookLength = c.endHook;
        EXPECT_EQ(hookDescription(bar), c.expected) << c.startType << " " << c.endType;
    }
}

TEST(BarText, LineIdentityHashFollowsRadiusGradeSegmentsAndFlag)
{
    const auto a = barWithSegments({0.3f, 1.25f}), same = barWithSegments({0.3f, 1.25f});
    const uint32_t h = lineIdentityHash(*a, 2, 0, false);
    EXPECT_EQ(lineIdentityHash(*same, 2, 0, false), h);
    EXPECT_NE(lineIdentityHash(*a, 3, 0, false), h);
    EXPECT_NE(lineIdentityHash(*a, 2, 0, true), h);
    EXPECT_NE(lineIdentityHash(*barWithSegments({0.3f, 1.25f}, 0.006f), 2, 0, false), h);
    // 1.26 is 1260 mm against 1250 mm, so the key changes.
    EXPECT_NE(lineIdentityHash(*barWithSegments({0.3f, 1.26f}), 2, 0, false), h);
    // Below half a millimetre the key does not change.
    EXPECT_EQ(lineIdentityHash(*barWithSegments({0.3002f, 1.25f}), 2, 0, false), h);
}

TEST(BarText, LineIdentityIsExactInOneDirection)
{
    const auto forward = barWithSegments({0.1f, 0.2f, 0.3f, 0.4f});
    const auto reversed = barWithSegments({0.4f, 0.3f, 0.2f, 0.1f});
    const auto mixed = barWithSegments({0.1f, 0.3f, 0.2f, 0.4f});
    const auto id = barLineIdentity(*forward, 2, 0, false);
    EXPECT_EQ(id.segmentsMm, (std::vector<int32_t>{100, 200, 300, 400}));
    EXPECT_EQ(id.radiusMm, 5);
    EXPECT_EQ(id.grade, "HRB400");
    // 400, 300, 200, 100 is turned round into 100, 200, 300, 400. The mixed order matches in
    // neither direction and stays different.
    EXPECT_EQ(barLineIdentity(*reversed, 2, 0, false), id);
    EXPECT_FALSE(barLineIdentity(*mixed, 2, 0, false) == id);
    EXPECT_FALSE(barLineIdentity(*forward, 1, 0, false) == id);
    EXPECT_FALSE(barLineIdentity(*forward, 2, 0, true) == id);
    // The bar has one line, so index 5 does not exist and gives an empty list instead of an error.
    EXPECT_TRUE(barLineIdentity(*forward, 2, 5, false).segmentsMm.empty());
    EXPECT_EQ(steelGradeName(0), "HPB300");
    EXPECT_EQ(steelGradeName(3), "HRB500");
    // A number outside the known grades gives an empty name.
    EXPECT_EQ(steelGradeName(4), "");
}

TEST(BarText, ShapeNameAccessorsReachTheShape)
{
    RebarData bar;
    // The accessors return references, so assigning to the result writes into the shape's labels 1
    // and 2.
    barShapeFirstName(bar) = "A";
    barShapeSecondName(bar) = "B";
    EXPECT_EQ(bar.shape.label(1), "A");
    EXPECT_EQ(bar.shape.label(2), "B");
}
