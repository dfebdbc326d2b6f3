#include "geometry/GroundPlaneRelations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RingHelpers.h"
#include "geometry/SingleLine.h"

using namespace zel;
using zel::test::ringXZ;
using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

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
        // The closing edge only touches the corner (4, 4); a later edge crosses the square.
        {ringXZ({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), ringXZ({{5, 3}, {5, 2.5f}, {3, 5}}), 1},
        // A bar across a rectangle, sharing part of its left edge: the shared stretch touches,
        // the bar's right edge crosses.
        {ringXZ({{3, 12}, {5, 12}, {5, 13}, {3, 13}}), ringXZ({{3, 10}, {4, 10}, {4, 15}, {3, 15}}), 1},
        {ringXZ({{3, 10}, {4, 10}, {4, 15}, {3, 15}}), ringXZ({{3, 12}, {5, 12}, {5, 13}, {3, 13}}), 1},
        // A diamond in a square, its corners on the square's sides: within and touching.
        {ringXZ({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), ringXZ({{1, 0}, {2, 1}, {1, 2}, {0, 1}}), 2},
        // Two squares meeting at a corner only.
        {square, ringXZ({{1, 1}, {2, 1}, {2, 2}, {1, 2}}), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(classifyPolygonOverlapXZ(cases[i].p, cases[i].q), cases[i].expected) << "case " << i;
}

TEST(GroundPlaneRelationsTest, SplitSegmentByPolygons)
{
    std::vector<Vector2> points;
    std::vector<int> outside, inside;
    // Wholly inside one polygon: no crossings, one piece, and it is inside.
    splitSegmentByPolygonsXZ({1, 1}, {3, 1}, {kSquare}, points, outside, inside);
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(inside, (std::vector<int>{0, 1}));
    EXPECT_TRUE(outside.empty());
    points.clear();
    inside.clear();
    splitSegmentByPolygonsXZ({5, 1}, {7, 1}, {kSquare}, points, outside, inside);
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
    EXPECT_EQ(inside, (std::vector<int>{1, 2, 3, 4}));
}

// Pieces over overlapping outlines: a piece that ends on one outline's edge may lie inside
// another one.
TEST(GroundPlaneRelationsTest, SplitSegmentOverOverlappingPolygons)
{
    const FastArray<Vector3> wide = ringXZ({{0, 0}, {6, 0}, {6, 2}, {0, 2}});
    const FastArray<Vector3> post = ringXZ({{2, -1}, {3, -1}, {3, 3}, {2, 3}});
    const FastArray<Vector3> apart = ringXZ({{8, 0}, {9, 0}, {9, 2}, {8, 2}});
    const struct {
        std::vector<FastArray<Vector3>> polygons;
        std::vector<float> xs;      // the points along y = 1 from x = -1 to x = 10
        std::vector<int> insideAt;  // 1 where the piece from xs[i] to xs[i + 1] is inside
    } cases[] = {
        {{wide, post}, {-1, 0, 2, 3, 6, 10}, {0, 1, 1, 1, 0}},
        {{post, wide}, {-1, 0, 2, 3, 6, 10}, {0, 1, 1, 1, 0}},
        {{post, wide, apart}, {-1, 0, 2, 3, 6, 8, 9, 10}, {0, 1, 1, 1, 0, 1, 0}},
        {{wide, ringXZ({{1, 0.5f}, {2, 0.5f}, {2, 1.5f}, {1, 1.5f}})}, {-1, 0, 1, 2, 6, 10}, {0, 1, 1, 1, 0}},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        std::vector<Vector2> points;
        std::vector<int> outside, inside;
        splitSegmentByPolygonsXZ({-1, 1}, {10, 1}, cases[c].polygons, points, outside, inside);
        ASSERT_EQ(points.size(), cases[c].xs.size()) << "case " << c;
        for (size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i].x, cases[c].xs[i], 1e-5) << "case " << c;
        std::vector<int> expectedInside, expectedOutside;
        for (size_t i = 0; i < cases[c].insideAt.size(); ++i) {
            auto& list = cases[c].insideAt[i] ? expectedInside : expectedOutside;
            list.push_back(int(i));
            list.push_back(int(i) + 1);
        }
        EXPECT_EQ(inside, expectedInside) << "case " << c;
        EXPECT_EQ(outside, expectedOutside) << "case " << c;
    }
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
