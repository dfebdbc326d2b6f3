#include "geometry/GroundPlaneRelations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/SingleLine.h"

using namespace zel;
using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

FastArray<Vector3> ringXZ(std::initializer_list<Vector2> pts)
{
    FastArray<Vector3> out;
    for (const Vector2& p : pts) out.push_back({p.x, 0, p.y});
    return out;
}

Vector3 at(float x, float z) { return {x, 0, z}; }

const FastArray<Vector3> kSquare = ringXZ({{0, 0}, {4, 0}, {4, 4}, {0, 4}});

}  // namespace

TEST(GroundPlaneRelationsTest, SegmentPolygonRelation)
{
    const FastArray<Vector3> lShape = ringXZ({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}});
    const struct {
        Vector3 a, b;
        const FastArray<Vector3>* poly;
        int expected;
    } cases[] = {
        {at(1, 1), at(3, 3), &kSquare, 3},
        {at(1, 1), at(5, 1), &kSquare, 1},
        {at(1, 1), at(4, 1), &kSquare, 2},     // inside to the boundary
        {at(4, 1), at(4, 3), &kSquare, 0},     // along the boundary
        {at(0, 2), at(4, 2), &kSquare, -1},    // boundary to boundary through the interior
        {at(4, 1), at(4, 6), &kSquare, -2},    // outside end, along an edge
        {at(6, 2), at(4, 2), &kSquare, -4},    // outside to the boundary, no crossing
        {at(-1, 1), at(5, 2), &kSquare, -5},   // across
        {at(-1, -1), at(5, 5), &kSquare, -6},  // through two corners only: no proper crossing
        {at(5, 0), at(5, 4), &kSquare, -6},    // apart
        {at(3, 3), at(1, 1), &lShape, 1},      // from the notch into the L
        {at(2, 3), at(3, 2), &lShape, 0},      // boundary to boundary across the notch
    };
    for (const auto& c : cases)
        EXPECT_EQ(segmentPolygonRelationXZ(c.a, c.b, *c.poly), c.expected) << c.a.x << "," << c.a.z << " " << c.b.x << "," << c.b.z;
}

TEST(GroundPlaneRelationsTest, SegmentInPolygon)
{
    const FastArray<Vector3> diamond = ringXZ({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    const struct {
        Vector3 a, b;
        const FastArray<Vector3>* poly;
        int expected;
    } cases[] = {
        {at(1, 1), at(3, 3), &kSquare, 2},
        {at(1, 1), at(5, 1), &kSquare, 1},
        {at(1, 1), at(4, 1), &kSquare, 1},     // inside to boundary, not along
        {at(4, 0), at(4, 3), &kSquare, -1},    // along the boundary from a corner
        // Boundary to boundary across: the ray from A also crosses A's own edge (two crossings).
        {at(0, 2), at(4, 2), &kSquare, 1},
        {at(-1, 2), at(5, 2), &kSquare, 1},    // across: two crossings
        {at(5, 0), at(5, 4), &kSquare, -2},
        // Outside to outside touching the diamond's vertex (1, 0) only: one crossing counted
        // through the vertex, result -2.
        {at(1, -2), at(1, 2), &diamond, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifySegmentInPolygonXZ(c.a, c.b, *c.poly), c.expected) << c.a.x << "," << c.a.z << " " << c.b.x << "," << c.b.z;
}

TEST(GroundPlaneRelationsTest, PolygonOverlap)
{
    const FastArray<Vector3> square = ringXZ({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const FastArray<Vector3> triangle = ringXZ({{0, 0}, {1, 0}, {0, 1}});
    const struct {
        FastArray<Vector3> p, q;
        int expected;
    } cases[] = {
        {square, square, 3},                                               // coincide
        {triangle, triangle, 2},                                           // diagonals are edges
        {square, ringXZ({{1, 0}, {2, 0}, {2, 1}, {1, 1}}), 0},             // share an edge from outside
        {square, ringXZ({{2, 0}, {3, 0}, {3, 1}, {2, 1}}), -1},            // apart
        {square, ringXZ({{0.5f, 0.5f}, {2, 0.5f}, {2, 2}, {0.5f, 2}}), 1},  // overlap
        {ringXZ({{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}), ringXZ({{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}}), 3},
        {square, ringXZ({{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}}), 2},  // inside touching
        {square, ringXZ({{-1, 0.5f}, {3, 0.5f}, {3, 0.6f}, {-1, 0.6f}}), 1},  // crossing bar, no vertex inside
        {square, ringXZ({{0, 0}}), -1},
        // The first edge pair that is not apart decides: the closing edge touches the corner
        // (4, 4), so a later edge that crosses the square is never looked at.
        {ringXZ({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), ringXZ({{5, 3}, {5, 2.5f}, {3, 5}}), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(classifyPolygonOverlapXZ(cases[i].p, cases[i].q), cases[i].expected) << "case " << i;
}

TEST(GroundPlaneRelationsTest, SplitSegmentByPolygons)
{
    std::vector<Vector2> points;
    std::vector<int> outside, inside;
    // Wholly inside one polygon: no crossings, one "outside" piece without any test.
    splitSegmentByPolygonsXZ({1, 1}, {3, 1}, {kSquare}, points, outside, inside);
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(outside, (std::vector<int>{0, 1}));
    EXPECT_TRUE(inside.empty());

    points.clear();
    outside.clear();
    splitSegmentByPolygonsXZ({-2, 1}, {10, 1}, {kSquare, ringXZ({{6, 0}, {8, 0}, {8, 2}, {6, 2}})}, points, outside, inside);
    ASSERT_EQ(points.size(), 6u);
    const float xs[] = {-2, 0, 4, 6, 8, 10};
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(points[i].x, xs[i], 1e-5);
    EXPECT_EQ(outside, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(inside, (std::vector<int>{1, 2, 3, 4}));

    // Ending on the last crossing: B is not added again.
    points.clear();
    outside.clear();
    inside.clear();
    splitSegmentByPolygonsXZ({-2, 1}, {4, 1}, {kSquare}, points, outside, inside);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(outside, (std::vector<int>{0, 1}));
    EXPECT_EQ(inside, (std::vector<int>{1, 2}));

    // Appending to lists that hold points already: the pairs index the points of this call.
    splitSegmentByPolygonsXZ({1, 1}, {3, 1}, {kSquare}, points, outside, inside);
    EXPECT_EQ(points.size(), 5u);
    EXPECT_EQ(outside, (std::vector<int>{0, 1, 3, 4}));
}

TEST(GroundPlaneRelationsTest, MainAxisOfBeamOutline)
{
    const MainAxis r = polygonMainAxisXZ(ringXZ({{0, 0}, {6, 0}, {6, 0.3f}, {0, 0.3f}}));
    // The long sides share the direction (-1, 0, 0): start at the larger-x end.
    EXPECT_NEAR(r.start.x, 6, 1e-5);
    EXPECT_NEAR(r.end.x, 0, 1e-5);
    EXPECT_NEAR(r.start.z, 0.15f, 1e-5);
    EXPECT_NEAR(r.end.z, 0.15f, 1e-5);
    EXPECT_NEAR(r.width, 0.3f, 1e-5);
    EXPECT_FLOAT_EQ(r.startRatio, 0);
    EXPECT_FLOAT_EQ(r.endRatio, 0);

    // A slanted end face: the centre line stops where it meets the face, and the set-back of
    // that end shows in its ratio (2 x 0.1 / 0.4).
    const MainAxis c = polygonMainAxisXZ(ringXZ({{0.2f, 0}, {6, 0}, {6, 0.4f}, {0, 0.4f}}));
    EXPECT_NEAR(c.start.x, 6, 1e-5);
    EXPECT_NEAR(c.end.x, 0.1f, 1e-5);
    EXPECT_NEAR(c.end.z, 0.2f, 1e-5);
    EXPECT_NEAR(c.startRatio, 0, 1e-5);
    EXPECT_NEAR(c.endRatio, 0.5f, 1e-4);

    // A beam along z with a chamfered start: the ray along the centre starts on the chamfer.
    const MainAxis z = polygonMainAxisXZ(ringXZ({{0, 0.1f}, {0.1f, 0}, {0.4f, 0}, {0.4f, 5}, {0, 5}}));
    EXPECT_NEAR(z.width, 0.4f, 1e-5);
    EXPECT_NEAR(std::fabs(z.end.z - z.start.z), 5, 1e-4);
}

TEST(GroundPlaneRelationsTest, Orientation)
{
    FastArray<Vector3> ccw = ringXZ({{0, 0}, {1, 0}, {1, 1}, {0, 1}});  // counter-clockwise in (x, z)
    FastArray<Vector3> p = ccw;
    orientPolygonXZ(p, false);
    EXPECT_EQ(p[1], ccw[1]);
    orientPolygonXZ(p, true);
    EXPECT_EQ(p[0], ccw[3]);  // reversed
    orientPolygonXZ(p, true);
    EXPECT_EQ(p[0], ccw[3]);
    reversePolygon(p);
    EXPECT_EQ(p[0], ccw[0]);

    FastArray<Vector2> cw{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    makeCounterClockwise2D(cw);
    EXPECT_EQ(cw[0], Vector2(1, 0));
    FastArray<Vector2> kept{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    makeCounterClockwise2D(kept);
    EXPECT_EQ(kept[1], Vector2(1, 0));
}

TEST(GroundPlaneRelationsTest, CircularOutline)
{
    SingleLine line;
    auto ring = [](int n, float wobble) {
        FastArray<Vector3> pts;
        for (int i = 0; i < n; ++i) {
            const float a = float(i) * 6.2831853f / float(n);
            const float r = 1 + ((i % 2) ? wobble : 0);
            pts.push_back({r * std::cos(a), 0, r * std::sin(a)});
        }
        return pts;
    };
    for (const Vector3& v : ring(16, 0)) line.addPoint(v);
    EXPECT_TRUE(isCircularOutline(ring(16, 0), line));
    EXPECT_FALSE(isCircularOutline(ring(7, 0), line));
    // Chords off by a cosine between 0.0174 and 0.1274 pass only with exactly 24 points.
    EXPECT_TRUE(isCircularOutline(ring(24, 0.02f), line));
    EXPECT_FALSE(isCircularOutline(ring(16, 0.02f), line));
    EXPECT_FALSE(isCircularOutline(ring(24, 0.5f), line));
}
