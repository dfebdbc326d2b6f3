// Ear clipping: the triangles must cover exactly the polygon's area (holes excluded), use only
// indices of the given points, and come out for either winding of the rings.
#include "earcut/Earcut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <algorithm>

#include "StarRing.h"

namespace {

using earcut::Point;
using earcut::Ring;
using earcuttest::starRing;

// Signed area, positive for counter-clockwise rings. For the unit square the four cross products
// are 0, 0, 1 and 1, which halve to 1. An empty ring gives 0, since the wrapped j is never used.
double shoelace(const Ring& r)
{
    double a = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        a += r[j][0] * r[i][1] - r[i][0] * r[j][1];
    return a / 2;
}

// Indices count through all rings in order, so they are resolved against one joined list: after a
// four-point outline the first hole starts at 4. Absolute areas make the sum independent of
// triangle winding, and overlapping triangles add up instead of cancelling.
double triangleAreaSum(const std::vector<Ring>& rings, const std::vector<uint32_t>& tris)
{
    std::vector<Point> all;
    for (const Ring& r : rings)
        all.insert(all.end(), r.begin(), r.end());
    double sum = 0;
    for (size_t k = 0; k + 2 < tris.size(); k += 3) {
        EXPECT_LT(tris[k], all.size());
        EXPECT_LT(tris[k + 1], all.size());
        EXPECT_LT(tris[k + 2], all.size());
        const Point& a = all[tris[k]];
        const Point& b = all[tris[k + 1]];
        const Point& c = all[tris[k + 2]];
        sum += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    }
    return sum;
}

// The first ring is the outline and the rest are holes. The result holds only if the holes lie
// inside it and apart from each other; absolute values let each ring wind either way.
double polygonArea(const std::vector<Ring>& rings)
{
    double area = std::fabs(shoelace(rings[0]));
    for (size_t i = 1; i < rings.size(); ++i)
        area -= std::fabs(shoelace(rings[i]));
    return area;
}

TEST(Earcut, SquareGivesTwoTrianglesOverItsCorners)
{
    const std::vector<Ring> rings{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const auto tris = earcut::triangulate(rings);
    ASSERT_EQ(tris.size(), 6u);
    EXPECT_DOUBLE_EQ(triangleAreaSum(rings, tris), 1.0);
}

TEST(Earcut, SquareWithSquareHoleCoversTheRing)
{
    for (bool reverseHole : {false, true}) {
        Ring hole{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
        if (reverseHole)
            std::reverse(hole.begin(), hole.end());
        const std::vector<Ring> rings{{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, hole};
        const auto tris = earcut::triangulate(rings);
        // Triangle count is points plus twice the holes minus two: 8 + 2 - 2 = 8.
        EXPECT_EQ(tris.size(), 8u * 3);
        EXPECT_NEAR(triangleAreaSum(rings, tris), 8.0, 1e-12);
    }
}

TEST(Earcut, DegenerateInputGivesNoTriangles)
{
    EXPECT_TRUE(earcut::triangulate({}).empty());
    EXPECT_TRUE(earcut::triangulate({Ring{}}).empty());
    EXPECT_TRUE(earcut::triangulate({Ring{{0, 0}, {1, 1}}}).empty());
    // Three collinear points may yield a flat triangle or none; only the zero area is required.
    EXPECT_NEAR(triangleAreaSum({Ring{{0, 0}, {1, 0}, {2, 0}}}, earcut::triangulate({Ring{{0, 0}, {1, 0}, {2, 0}}})),
                0.0, 1e-12);
}

TEST(Earcut, ConcaveOutlineKeepsItsNotch)
{
    // U shape: the notch must stay empty.
    const std::vector<Ring> rings{{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}};
    // The 3 by 3 square less a notch 1 wide and 2 high leaves 7.
    EXPECT_NEAR(triangleAreaSum(rings, earcut::triangulate(rings)), 7.0, 1e-12);
}

TEST(Earcut, HoleTouchingTheOutlineAtAVertex)
{
    // The hole is a diamond of area 2 whose corner (0, 2) lies in the middle of the outline's left
    // edge, not on one of its corners.
    const std::vector<Ring> rings{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 2}, {1, 1}, {2, 2}, {1, 3}}};
    EXPECT_NEAR(triangleAreaSum(rings, earcut::triangulate(rings)), 16.0 - 2.0, 1e-9);
}

TEST(Earcut, DuplicateAndCollinearPointsAndPointHoles)
{
    // Holds a doubled point, a point in the middle of a straight edge and a last point repeating
    // the first; the area stays that of the 2 by 2 square.
    const std::vector<Ring> dup{{{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}};
    EXPECT_NEAR(triangleAreaSum(dup, earcut::triangulate(dup)), 4.0, 1e-12);
    // a one-point hole is kept as a vertex of the triangulation
    const std::vector<Ring> point{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}}};
    const auto tris = earcut::triangulate(point);
    EXPECT_NEAR(triangleAreaSum(point, tris), 4.0, 1e-12);
    // Index 4 is the hole's point, right after the four outline corners.
    EXPECT_NE(std::find(tris.begin(), tris.end(), 4u), tris.end());
    // One NaN coordinate must empty the whole result, not just drop the triangles near it.
    const std::vector<Ring> bad{{{0, 0}, {2, 0}, {2, std::nan("")}, {0, 2}}};
    EXPECT_TRUE(earcut::triangulate(bad).empty());
}

// Self-crossing rings have no defined area, but the result must still index the input.
TEST(Earcut, ArbitraryRingsTerminateWithValidIndices)
{
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> coord(-10, 10);
    std::uniform_int_distribution<int> size(0, 60);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<Ring> rings(size_t(1 + trial % 3));
        size_t total = 0;
        for (Ring& r : rings) {
            // Sizes start at 0, so empty rings occur too, also as the outline.
            r.resize(size_t(size(rng)));
            for (Point& p : r)
                p = {std::round(coord(rng)), std::round(coord(rng))};  // many coincidences
            total += r.size();
        }
        const auto tris = earcut::triangulate(rings);
        EXPECT_EQ(tris.size() % 3, 0u);
        for (uint32_t i : tris)
            ASSERT_LT(i, total);
    }
}

// One shape for the random test; each hole gets the same number of vertices.
struct RandomCase {
    int outerVertices;
    int holes;
    int holeVertices;
};

class EarcutRandom : public ::testing::TestWithParam<RandomCase> {};

// Random star-shaped outlines with star-shaped holes on a grid of cells that cannot overlap.
TEST_P(EarcutRandom, TriangleAreasSumToThePolygonArea)
{
    const RandomCase c = GetParam();
    // The seed follows from the shape, so each case draws the same rings whichever other cases
    // run.
    std::mt19937 rng(1234 + c.outerVertices + c.holes);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<Ring> rings;
        rings.push_back(starRing(rng, 0, 0, 60, 100, c.outerVertices, trial % 2 == 1));
        // holes in cells of a square of side 80 centred on the origin (inside radius 60)
        const int side = int(std::ceil(std::sqrt(double(std::max(c.holes, 1)))));
        // Ten holes give side 4 and cell 20: the first centre is (-30, -30) and radii run from 3
        // to 9. As 9 is less than half a cell, neighbouring holes stay at least 2 apart.
        const double cell = 80.0 / side;
        for (int h = 0; h < c.holes; ++h) {
            const double cx = -40 + cell * (h % side + 0.5);
            const double cy = -40 + cell * (h / side + 0.5);
            // Winding alternates with trial and hole, so a run has holes that wind with the
            // outline and holes that wind against it.
            rings.push_back(starRing(rng, cx, cy, cell * 0.15, cell * 0.45, c.holeVertices, (trial + h) % 2 == 0));
        }
        const auto tris = earcut::triangulate(rings);
        const double expected = polygonArea(rings);
        // The tolerance scales with the area, as rounding errors grow with the size of the summed
        // terms.
        EXPECT_NEAR(triangleAreaSum(rings, tris), expected, expected * 1e-9) << "trial " << trial;
    }
}

// Runs from a bare pentagon to 3000 outline points with 100 holes of 6, which is 3600 points in
// 101 rings.
INSTANTIATE_TEST_SUITE_P(Shapes, EarcutRandom,
                         ::testing::Values(RandomCase{5, 0, 0}, RandomCase{30, 0, 0}, RandomCase{30, 3, 4},
                                           RandomCase{200, 10, 8}, RandomCase{1000, 25, 12},
                                           RandomCase{3000, 100, 6}));

}  // namespace
