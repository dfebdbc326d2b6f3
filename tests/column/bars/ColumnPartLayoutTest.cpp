/*
 * Checks the layout functions that place a column's parts from plain numbers, without building a
 * column: lifting rings, face inserts, hoop levels, hoop grouping and grout pipe routes. The tests
 * pass sizes and compare the returned positions with values worked out by hand or with rules such
 * as a largest spacing. Faces are chosen by bits: 1 is -x, 2 is +z, 4 is +x and 8 is -z. The last
 * tests differ in that stackGroutPipes changes the RebarData pipes handed to it, so they read the
 * pipes again after the call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "column/ColumnBarLayout.h"
#include "geometry/IntervalLists.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

using Points = std::vector<std::pair<float, float>>;

// Positions are pairs of x and z from the column's centre. The result comes in two lists, the
// second used only when rings stand on both axes.
struct RingLayoutCase {
    int32_t count;
    float W, D, margin;
    Points longAxis, shortAxis;
};

TEST(ColumnRingLayout, Table)
{
    // Rings stand the margin in from the edges of the longer side: for 0.8 by 0.5 and a margin of
    // 0.1, at 0.4 - 0.1 = 0.3 either way along x. The square case with three rings shows that
    // equal sides place them along z. One ring goes to the centre, and four are split two and two
    // over the axes.
    const RingLayoutCase cases[] = {
        {1, 0.6f, 0.6f, 0.1f, {{0, 0}}, {}},
        {2, 0.8f, 0.5f, 0.1f, {{-0.3f, 0}, {0.3f, 0}}, {}},
        {3, 0.6f, 0.6f, 0.1f, {{0, -0.2f}, {0, 0}, {0, 0.2f}}, {}},
        {2, 0.4f, 0.7f, 0.15f, {{0, -0.2f}, {0, 0.2f}}, {}},
        {4, 0.8f, 0.5f, 0.1f, {{-0.3f, 0}, {0.3f, 0}}, {{0, -0.15f}, {0, 0.15f}}},
        {0, 0.8f, 0.5f, 0.1f, {}, {}},
    };
    for (const RingLayoutCase& c : cases) {
        SCOPED_TRACE(c.count);
        const auto [a, b] = liftingRingPositions(c.count, c.W, c.D, c.margin);
        // The sizes are asserted first, since the loops below index the expected lists by the
        // result's length.
        ASSERT_EQ(a.size(), c.longAxis.size());
        ASSERT_EQ(b.size(), c.shortAxis.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].first, c.longAxis[i].first, 1e-6f);
            EXPECT_NEAR(a[i].second, c.longAxis[i].second, 1e-6f);
        }
        for (size_t i = 0; i < b.size(); ++i) {
            EXPECT_NEAR(b[i].first, c.shortAxis[i].first, 1e-6f);
            EXPECT_NEAR(b[i].second, c.shortAxis[i].second, 1e-6f);
        }
    }
}

// Mask 5 is 1 + 4, the -x and +x faces, so two faces, two heights and two positions give eight
// lines. The outer end stands 0.0001 outside the face at 0.3, and the inner end lies 0.2 further
// in.
TEST(ColumnInsertLayout, TwoFacesTwoHeightsTwoPositions)
{
    const auto lines = faceInsertLines(2, 5, 0.15f, {0.63f, 2.0f}, 0.2f, 0.6f, 0.6f, false);
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool minusX = i < 4;
        EXPECT_NEAR(lines[i].outer.x, minusX ? -0.3001f : 0.3001f, 1e-6f);
        EXPECT_NEAR(lines[i].inner.x, minusX ? -0.1001f : 0.1001f, 1e-6f);
        EXPECT_NEAR(std::fabs(lines[i].outer.z), 0.15f, 1e-6f);
        EXPECT_FLOAT_EQ(lines[i].outer.y, lines[i].inner.y);
    }
    EXPECT_NEAR(lines[0].outer.z, -0.15f, 1e-6f);
    EXPECT_NEAR(lines[1].outer.z, 0.15f, 1e-6f);
    EXPECT_FLOAT_EQ(lines[2].outer.y, 2.0f);
}

TEST(ColumnInsertLayout, MasksAndCircularSetBack)
{
    EXPECT_TRUE(faceInsertLines(2, 0, 0.1f, {1.0f}, 0.05f, 0.6f, 0.6f, false).empty());
    EXPECT_TRUE(faceInsertLines(0, 15, 0.1f, {1.0f}, 0.05f, 0.6f, 0.6f, false).empty());
    // A mask of -1 has all bits set, so it selects the four faces, with one insert on each.
    EXPECT_EQ(faceInsertLines(1, -1, 0, {1.0f}, 0.05f, 0.6f, 0.6f, false).size(), 4u);
    // One insert per face in the middle of the +z face: (0, y, f) to (0, y, f - t).
    const auto mid = faceInsertLines(1, 2, 0, {1.0f}, 0.05f, 0.6f, 0.4f, false);
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_NEAR(mid[0].outer.z, 0.2001f, 1e-6f);
    EXPECT_NEAR(mid[0].inner.z, 0.1501f, 1e-6f);
    // On a circle the insert steps back to the curved face.
    const auto round = faceInsertLines(2, 4, 0.1f, {1.0f}, 0.05f, 0.6f, 0.6f, true);
    ASSERT_EQ(round.size(), 2u);
    // p is the insert's distance from the middle, 0.3 less the margin of 0.1. The circle at that
    // distance is only sqrt(0.3001² - 0.2²), about 0.2237, from the axis, so both ends move in by
    // about 0.0764 and the insert keeps its length.
    const float h = 0.3001f, p = 0.2f;
    const float setBack = h - std::sqrt(h * h - p * p);
    EXPECT_NEAR(round[0].outer.x, h - setBack, 1e-5f);
    EXPECT_NEAR(round[0].inner.x, h - 0.05f - setBack, 1e-5f);
}

// Levels run from a to b. The spacing is at most s1 within Db above a and within Dt below b, and
// at most s2 between these zones.
struct LevelCase {
    const char* name;
    float a, b, s1, s2, Db, Dt;
};

TEST(ColumnHoopLevels, Table)
{
    // In the second case the zones overlap, as 0.1 + 0.6 = 0.7 lies above 1.0 - 0.4 = 0.6. In the
    // third they leave 0.15 between 0.7 and 0.85, less than one middle spacing of 0.2.
    const LevelCase cases[] = {
        {"equal spacings", 0.1f, 2.35f, 0.1f, 0.1f, 0.6f, 0.4f},
        {"dense zones cover the span", 0.1f, 1.0f, 0.1f, 0.2f, 0.6f, 0.4f},
        {"no room for a middle spacing", 0.1f, 1.25f, 0.1f, 0.2f, 0.6f, 0.4f},
        {"three zones", 0.1f, 2.35f, 0.1f, 0.2f, 0.6f, 0.4f},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> levels = hoopLevels(c.a, c.b, c.s1, c.s2, c.Db, c.Dt);
        ASSERT_FALSE(levels.empty());
        EXPECT_NEAR(levels.front(), c.a, 1e-5f);
        EXPECT_NEAR(levels.back(), c.b, 1e-5f);
        for (size_t i = 1; i < levels.size(); ++i) {
            EXPECT_GT(levels[i], levels[i - 1]);
            // A step belongs to a dense zone if it ends inside the bottom one or starts inside the
            // top one. The small tolerance keeps a level right on the border from being judged by
            // the wrong spacing.
            const bool dense = levels[i] <= c.a + c.Db + 1e-4f || levels[i - 1] >= c.b - c.Dt - 1e-4f;
            EXPECT_LE(levels[i] - levels[i - 1], (dense ? c.s1 : c.s2) + 1e-4f);
        }
    }
    // The middle zone drops its first and last positions, which the dense zones hold.
    const std::vector<float> three = hoopLevels(0.1f, 2.35f, 0.1f, 0.2f, 0.6f, 0.4f);
    // The zones meet at 0.1 + 0.6 = 0.7 and 2.35 - 0.4 = 1.95. Both levels occur in two of the
    // three lists, hence the 2 taken off below.
    const std::vector<float> bottom = distributeBarPositions(0.1f, 0.7f, 0.1f, 0, 0);
    const std::vector<float> top = distributeBarPositions(1.95f, 2.35f, 0.1f, 0, 0);
    const std::vector<float> middle = distributeBarPositions(0.7f, 1.95f, 0.2f, 0, 0);
    EXPECT_EQ(three.size(), bottom.size() + top.size() + middle.size() - 2);
}

// The loop starts at the corner (x0, z0), so front()[0] and front()[2] give the low x and z by
// which the tests below recognise a loop.
HoopLoop rectLoop(float x0, float z0, float x1, float z1)
{
    return {{x0, 0, z0, 0}, {x1, 0, z0, 0}, {x1, 0, z1, 0}, {x0, 0, z1, 0}};
}

// Loops that overlap cannot lie at one level. The two ties cross at the centre, so with the outer
// hoop they need three groups, while ties on opposite sides can share one.
TEST(ColumnHoopGroups, OuterHoopAloneAtTheLevelCrossingTiesApart)
{
    const HoopLoop outer = rectLoop(-0.27f, -0.27f, 0.27f, 0.27f);
    const HoopLoop tieX = rectLoop(-0.27f, -0.02f, 0.27f, 0.02f);
    const HoopLoop tieZ = rectLoop(-0.02f, -0.27f, 0.02f, 0.27f);
    const auto groups = groupNonOverlappingShapes({outer, tieX, tieZ});
    ASSERT_EQ(groups.size(), 3u);
    for (const auto& g : groups) EXPECT_EQ(g.size(), 1u);
    // Both coordinates are needed to tell the outer hoop: tieX also starts at x = -0.27 and tieZ
    // at z = -0.27.
    EXPECT_FLOAT_EQ(groups[0][0].front()[0], -0.27f);
    EXPECT_FLOAT_EQ(groups[0][0].front()[2], -0.27f);

    const HoopLoop left = rectLoop(-0.27f, -0.1f, -0.1f, 0.1f);
    const HoopLoop right = rectLoop(0.1f, -0.1f, 0.27f, 0.1f);
    // The right tie is passed before the left one, so the order found below comes from the sorting
    // and not from the input.
    const auto two = groupNonOverlappingShapes({outer, right, left});
    ASSERT_EQ(two.size(), 2u);
    ASSERT_EQ(two[0].size(), 1u);
    ASSERT_EQ(two[1].size(), 2u);
    EXPECT_FLOAT_EQ(two[1][0].front()[0], -0.27f);  // sorted left to right
    EXPECT_TRUE(groupNonOverlappingShapes({}).empty());
}

// Routing input for a 0.6 square column with all four faces allowed. Fields not set here, such as
// hoopRadius and cover, keep their defaults; tests narrow faceMask and maxSideCount as they need.
GroutRouteInput square600(std::vector<std::pair<float, float>> sleeves)
{
    GroutRouteInput in;
    in.W = in.D = 0.6f;
    in.E = 0.02f;
    in.w = 0.009f;
    in.faceMask = 15;
    in.maxSideCount = 2;
    for (auto [x, z] : sleeves) in.sleeves.push_back({x, z, 0.009f});
    return in;
}

// State 0 marks a first-row sleeve that leaves straight through the nearest face, here -z. It
// needs no bend, so its route is a single point.
TEST(ColumnGroutRoutes, FirstRowRunsStraightOut)
{
    GroutRouteInput in = square600({{-0.25f, -0.25f}, {0.0f, -0.25f}, {0.25f, -0.25f}});
    in.maxSideCount = 1;
    const GroutRouteResult r = routeGroutSleeves(in);
    for (const GroutRoute& route : r.routes) {
        EXPECT_EQ(route.state, 0);
        EXPECT_EQ(route.face, 8);
        ASSERT_EQ(route.points.size(), 1u);  // in line with its exit: the exit only
        EXPECT_NEAR(route.points[0].second, -(0.3002f + 0.0001f), 1e-6f);
    }
}

TEST(ColumnGroutRoutes, MaskZeroRoutesNothing)
{
    GroutRouteInput in = square600({{0, 0}});
    in.faceMask = 0;
    const GroutRouteResult r = routeGroutSleeves(in);
    // A sleeve without a route still has its entry, with state -1 and no points, so routes can be
    // indexed like the sleeves.
    ASSERT_EQ(r.routes.size(), 1u);
    EXPECT_EQ(r.routes[0].state, -1);
    EXPECT_TRUE(r.routes[0].points.empty());
}

TEST(ColumnGroutRoutes, LongFaceFirstWithOneSide)
{
    // W < D: the -x face is the long face and the only candidate.
    GroutRouteInput in = square600({{0.25f, 0.2f}});
    in.W = 0.4f;
    in.D = 0.8f;
    in.maxSideCount = 1;
    const GroutRouteResult r = routeGroutSleeves(in);
    // The sleeve lies on the +x side, so the -x face is not chosen for being near.
    EXPECT_EQ(r.routes[0].face, 1);
}

TEST(ColumnGroutRoutes, InnerSleevesTakeSlotsBetweenTheFirstRow)
{
    // A ring of sleeves on the -z face and one inner sleeve behind them.
    GroutRouteInput in = square600({{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.05f, -0.1f}});
    in.faceMask = 8;
    in.maxSideCount = 1;
    const GroutRouteResult r = routeGroutSleeves(in);
    ASSERT_FALSE(r.slots.empty());
    const GroutRoute& inner = r.routes[2];
    // A state of 1 or more marks a sleeve led to a slot between the first-row exits.
    EXPECT_GE(inner.state, 1);
    EXPECT_EQ(inner.face, 8);
    ASSERT_EQ(inner.points.size(), 2u);  // bend point, then the exit
    // The 45-degree leg: across distance covered equals the along distance, stopped at the limit.
    const float along = std::fabs(inner.points[1].first - 0.05f);
    // The bend must stay inside the hoops and the cover, so the limit is the plane nearest the
    // face that it may reach. Depths are negative here, and std::max therefore picks the one
    // further inside.
    const float limit = -0.3002f + (2 * in.hoopRadius + 2 * in.E + in.cover);
    EXPECT_NEAR(inner.points[0].second, std::max(-0.1f - along, limit), 1e-5f);
    // From the bend the pipe runs square to the face, so the bend and the exit share their x.
    EXPECT_NEAR(inner.points[0].first, inner.points[1].first, 1e-6f);
}

TEST(ColumnGroutRoutes, NoSlotAnywhereLeavesInnerSleevesUnrouted)
{
    // Sleeves packed along the only face: no free gap, and a single first-row sleeve gives no
    // midpoint slot either.
    GroutRouteInput in = square600({{0.0f, -0.25f}, {0.0f, 0.0f}});
    in.faceMask = 8;
    in.maxSideCount = 1;
    const GroutRouteResult r = routeGroutSleeves(in);
    EXPECT_EQ(r.routes[0].state, 0);
    EXPECT_EQ(r.routes[1].state, -1);
    EXPECT_TRUE(r.routes[1].points.empty());
}

// The points are compared exactly, without a tolerance: equal input must give equal routes. The
// nine sleeves form a three by three grid, with the centre one last at index 8.
TEST(ColumnGroutRoutes, RepeatedRunsGiveTheSameRoutes)
{
    const GroutRouteInput in = square600({{-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f},
                                          {0.0f, -0.25f}, {0.0f, 0.25f}, {-0.25f, 0.0f}, {0.25f, 0.0f},
                                          {0.0f, 0.0f}});
    const GroutRouteResult a = routeGroutSleeves(in), b = routeGroutSleeves(in);
    ASSERT_EQ(a.routes.size(), b.routes.size());
    for (size_t i = 0; i < a.routes.size(); ++i) {
        EXPECT_EQ(a.routes[i].state, b.routes[i].state);
        EXPECT_EQ(a.routes[i].points, b.routes[i].points);
    }
    EXPECT_GE(a.routes[8].state, 1);  // the centre sleeve gets a slot
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// A pipe with no owning object: 0.1 along x, then 0.2 towards -z. Its vertices all start at y = 0
// and the height is in the offset alone.
std::shared_ptr<RebarData> pipeAt(float height, float radius)
{
    auto pipe = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    pipe->assignRadius(radius);
    pipe->assignOffset(VORN::Vector3(0, height, 0));
    SingleLine line;
    line.addPoint(VORN::Vector3(0, 0, 0));
    line.addPoint(VORN::Vector3(0.1f, 0, 0));
    line.addPoint(VORN::Vector3(0.1f, 0, -0.2f));
    pipe->editShape().lines.push_back(line);
    return pipe;
}

// The level at which the pipe leaves the face. Stacking may move the vertices and not the offset,
// so both are added.
float endOf(const RebarData& pipe) { return pipe.offset.y + pipe.shape.lines.front().vertices.back().y; }

// Pipes with a common exit are set apart by one diameter plus 0.01, here 0.028, which gives 0.5,
// 0.528 and 0.556. The first pipe keeps its three vertices.
TEST(ColumnGroutStacking, ThreePipesOnOneExitLeaveTheFaceOneAboveTheOther)
{
    const float r = 0.009f;
    auto a = pipeAt(0.5f, r), b = pipeAt(0.5f, r), c = pipeAt(0.5f, r);
    stackGroutPipes({a.get(), b.get(), c.get()}, false);
    EXPECT_NEAR(endOf(*a), 0.5f, 1e-6f);
    EXPECT_NEAR(endOf(*b), 0.5f + 2 * r + 0.01f, 1e-6f);
    EXPECT_NEAR(endOf(*c), 0.5f + 4 * r + 0.02f, 1e-6f);
    EXPECT_EQ(a->shape.lines.front().vertices.size(), 3u);
    const auto& v = b->shape.lines.front().vertices;
    ASSERT_EQ(v.size(), 4u);
    // The new vertex lies 0.01 along the first segment, at the old height; the rest is moved.
    EXPECT_NEAR(v[1].x, 0.01f, 1e-6f);
    EXPECT_NEAR(v[1].y, 0.0f, 1e-6f);
    EXPECT_NEAR(v[2].y, 2 * r + 0.01f, 1e-6f);
}

// The higher pipe is passed first, yet the lower one stays as the base, so the height decides and
// not the order of the list. The other comes down from 0.8 to 0.528.
TEST(ColumnGroutStacking, AHigherPipeIsLoweredAndSecondPipesEndLevel)
{
    const float r = 0.009f;
    auto low = pipeAt(0.5f, r), high = pipeAt(0.8f, r);
    stackGroutPipes({high.get(), low.get()}, true);
    EXPECT_NEAR(endOf(*low), 0.5f, 1e-6f);
    EXPECT_NEAR(endOf(*high), 0.5f + 2 * r + 0.01f, 1e-6f);
    const auto& v = high->shape.lines.front().vertices;
    // With the second argument true the last segment has to be level, so its two vertices share
    // one height.
    EXPECT_FLOAT_EQ(v.back().y, v[v.size() - 2].y);
}

}  // namespace
}  // namespace zel
