// The signed skeleton offset and the polygon-set difference in double precision against two
// libraries nobody here wrote: Shapely's mitred buffer (GEOS) and Boost.Geometry's difference.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>

#include "../ShapelyOracle.h"
#include "geometry/cgal/PolygonSetSequence.h"
#include "geometry/cgal/StraightSkeletonOffset.h"

namespace zel {
namespace {

using cgal::PointD;
using cgal::RingD;

double offsetRingArea(const RingD& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i)
        a += r[i].x * r[(i + 1) % r.size()].y - r[(i + 1) % r.size()].x * r[i].y;
    return a / 2;
}

std::string offsetRingText(const RingD& r)
{
    std::string s;
    for (const PointD& p : r) {
        test::putNumber(s, p.x);
        test::putNumber(s, p.y);
    }
    return s;
}

RingD reversedRing(RingD r)
{
    std::reverse(r.begin(), r.end());
    return r;
}

// Every point of the expected row (x y ...) from `first` on is one of the ring's, and the counts agree.
void expectSameVertexSet(const RingD& ring, const std::vector<double>& row, size_t first, double tolerance = 1e-9)
{
    EXPECT_EQ(ring.size(), (row.size() - first) / 2);
    for (size_t k = first; k + 1 < row.size(); k += 2) {
        const bool found = std::any_of(ring.begin(), ring.end(), [&](const PointD& p) {
            return std::fabs(p.x - row[k]) < tolerance && std::fabs(p.y - row[k + 1]) < tolerance;
        });
        EXPECT_TRUE(found) << row[k] << " " << row[k + 1];
    }
}

TEST(SignedOffsetShapely, InwardAndOutwardOffsetsAreShapelysMitredBuffers)
{
    // signedOffset moves inward for a positive distance: Shapely's buffer(-d, join_style=2).
    struct Case {
        RingD ring;
        double d;
    };
    const RingD rect{{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    const RingD ell{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
    const RingD you{{0, 0}, {6, 0}, {6, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
    const RingD stairs{{0, 0}, {5, 0}, {5, 1}, {4, 1}, {4, 2}, {3, 2}, {3, 3}, {0, 3}};
    const RingD pentagon{{0, 0}, {3, 0}, {4, 2}, {2, 4}, {-1, 2}};
    const RingD hexagon{{1, 0}, {3, 0}, {4, 1.5}, {3, 3}, {1, 3}, {0, 1.5}};
    const std::vector<Case> cases = {
        {rect, 0.0005},  {rect, -0.25},  {rect, 1.0},       {ell, 0.2},     {ell, -0.1},
        {you, 0.3},      {you, -0.45},   {stairs, 0.125},   {stairs, -0.2}, {pentagon, 0.4},
        {pentagon, -0.3}, {hexagon, 0.7}, {hexagon, -0.05}, {reversedRing(ell), 0.2}, {reversedRing(pentagon), -0.3},
    };
    std::string input;
    for (const Case& c : cases) {
        test::putNumber(input, c.d);
        input += offsetRingText(c.ring) + "\n";
    }
    const auto expected = test::runShapely(
        "for r in rows:\n"
        "    d = r[0]; pts = list(zip(r[1::2], r[2::2]))\n"
        "    g = Polygon(pts).buffer(-d, join_style=2)\n"
        "    c = list(g.exterior.coords)[:-1]\n"
        "    print(repr(g.area), ' '.join('%r %r' % p for p in c))\n",
        input);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<RingD> moved;
        ASSERT_EQ(cgal::signedOffset(cases[i].ring, cases[i].d, moved), cgal::Status::Ok);
        ASSERT_EQ(moved.size(), 1u);
        // The result runs the way the outline ran.
        EXPECT_EQ(offsetRingArea(moved[0]) > 0, offsetRingArea(cases[i].ring) > 0);
        EXPECT_NEAR(std::fabs(offsetRingArea(moved[0])), expected[i][0], 1e-9);
        expectSameVertexSet(moved[0], expected[i], 1);
    }
}

TEST(SignedOffsetShapely, InvalidOutlinesNeverReachTheSkeleton)
{
    // Too few distinct points, a crossing loop, no area: refused before the kernel for either sign.
    const std::vector<RingD> invalid = {
        {{0, 0}, {1, 0}},
        {{0, 0}, {1, 0}, {1, 0}, {0, 0}},
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}},
        {{0, 0}, {1, 0}, {2, 0}},
    };
    for (const RingD& ring : invalid)
        for (double d : {0.1, -0.1}) {
            std::vector<RingD> moved;
            EXPECT_EQ(cgal::signedOffset(ring, d, moved), cgal::Status::InvalidInput);
            EXPECT_TRUE(moved.empty());
        }
    // A square shrunk past its middle leaves nothing, reported as done.
    std::vector<RingD> moved;
    EXPECT_EQ(cgal::signedOffset({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.6, moved), cgal::Status::Ok);
    EXPECT_TRUE(moved.empty());
}

TEST(SignedOffsetShapely, EdgeNotchesAreThoseOfShapelyAndBoostGeometry)
{
    // A 4 x 3 slab minus holes that reach past its edges (as reshaped edge holes do).
    const RingD slab{{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    const std::vector<RingD> holes = {
        {{1, 2}, {2, 2}, {2, 3.05}, {1, 3.05}},          // a 1 x 1 notch at the top edge
        {{3.5, 2.5}, {4.05, 2.5}, {4.05, 3.05}, {3.5, 3.05}},  // the upper right corner
        {{0.2, -0.05}, {1, -0.05}, {1, 0.2}, {0.2, 0.2}},  // at the bottom edge
        {{-0.05, 1.25}, {0.5, 1.25}, {0.25, 1.75}},      // a triangle through the left edge
    };
    std::vector<cgal::SetStep> steps{{false, slab}};
    for (const RingD& h : holes)
        steps.push_back({true, h});
    std::vector<cgal::PolygonWithHolesD> pieces;
    ASSERT_EQ(cgal::runPolygonSet(steps, pieces), 0);
    ASSERT_EQ(pieces.size(), 1u);
    const RingD& ours = pieces[0].outer;

    std::string input = offsetRingText(slab) + "\n";
    for (const RingD& h : holes)
        input += offsetRingText(h) + "\n";
    const auto shapely = test::runShapely(
        "g = Polygon(list(zip(rows[0][0::2], rows[0][1::2])))\n"
        "for r in rows[1:]:\n"
        "    g = g.difference(Polygon(list(zip(r[0::2], r[1::2]))))\n"
        "c = list(g.exterior.coords)[:-1]\n"
        "print(repr(g.area), ' '.join('%r %r' % p for p in c))\n",
        input);
    ASSERT_EQ(shapely.size(), 1u);
    EXPECT_NEAR(offsetRingArea(ours), shapely[0][0], 1e-9);
    expectSameVertexSet(ours, shapely[0], 1);

    namespace bg = boost::geometry;
    using BgPoint = bg::model::d2::point_xy<double>;
    using BgPolygon = bg::model::polygon<BgPoint, false>;  // counter-clockwise
    const auto toBoost = [](const RingD& r) {
        BgPolygon p;
        for (const PointD& q : r)
            bg::append(p.outer(), BgPoint(q.x, q.y));
        bg::correct(p);
        return p;
    };
    bg::model::multi_polygon<BgPolygon> rest;
    rest.push_back(toBoost(slab));
    for (const RingD& h : holes) {
        bg::model::multi_polygon<BgPolygon> next;
        bg::difference(rest, toBoost(h), next);
        rest = std::move(next);
    }
    // Boost 1.74's overlays round the points to a rescaled integer grid first, so its corners
    // move by up to about 1e-7 (Shapely above agrees with the exact kernel to 1e-9).
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NEAR(offsetRingArea(ours), bg::area(rest), 1e-6);
    std::vector<double> row{0};
    const auto& outer = rest[0].outer();
    for (size_t i = 0; i + 1 < outer.size(); ++i)  // boost closes its rings
        row.push_back(outer[i].x()), row.push_back(outer[i].y());
    expectSameVertexSet(ours, row, 1, 1e-6);
}

}  // namespace
}  // namespace zel
