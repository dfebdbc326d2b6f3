/*
 * Checks the routines that thin, enclose, offset and subtract outlines, first on small shapes that
 * can be worked out by hand, then on random ones. An outline is a vertex list whose last point
 * joins back to the first, read in (x, z) or in plain (x, y). Results are mostly compared as
 * rounded point sets or areas, which leave the starting vertex open. The random polygons go to a
 * Shapely script as rows of numbers, and one row of answers per case comes back. The last test
 * repeats three calls on several threads against results taken beforehand.
 */
#include "geometry/OutlineCleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <thread>

#include "RingHelpers.h"
#include "ShapelyOracle.h"
#include "geometry/SingleLine.h"

using namespace zel;
using zel::test::ringXZ;
using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Shoelace sum in (x, z): positive when the ring runs counter-clockwise with x to the right and z
// up. The modulo joins the last vertex to the first, and an empty ring gives 0 because the loop
// body never runs. The products are taken in double so that float rounding does not eat into the
// 1e-6 tolerances.
double ringArea(const FastArray<Vector3>& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const Vector3& p = r[i];
        const Vector3& q = r[(i + 1) % r.size()];
        a += double(p.x) * q.z - double(q.x) * p.z;
    }
    return a / 2;
}

// The same signed sum in (x, y). Tests that care about winding use the sign as it is; the others
// take the absolute value.
double ringArea2D(const FastArray<Vector2>& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) a += double(r[i].x) * r[(i + 1) % r.size()].y - double(r[(i + 1) % r.size()].x) * r[i].y;
    return a / 2;
}

// Rounding to 1e-4 absorbs small float differences. The set also forgets order, starting vertex
// and repeated points, so a test that cares about those needs its own check on size or signed
// area.
std::set<std::pair<float, float>> pointSetXZ(const FastArray<Vector3>& r)
{
    std::set<std::pair<float, float>> s;
    for (const Vector3& v : r) s.insert({std::round(v.x * 1e4f) / 1e4f, std::round(v.z * 1e4f) / 1e4f});
    return s;
}

// Random star-shaped polygon about c, counter-clockwise.
FastArray<Vector3> randomStar(std::mt19937& rng, Vector2 c, float rMin, float rMax, int n)
{
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> angles(static_cast<size_t>(n));
    // Each angle stays between 0.2 and 0.8 of its own slot of 1/n turn, so the angles rise
    // strictly and no two vertices share a direction. For n = 4 a slot is 90 degrees and
    // neighbours are 36 to 144 degrees apart; below half a turn, c stays inside the polygon. With
    // n = 3 the gap could reach 192 degrees.
    for (size_t i = 0; i < angles.size(); ++i) angles[i] = (float(i) + 0.2f + 0.6f * unit(rng)) * 6.2831853f / float(n);
    FastArray<Vector3> poly;
    for (float a : angles) {
        const float r = rMin + unit(rng) * (rMax - rMin);
        poly.push_back({c.x + r * std::cos(a), 0, c.y + r * std::sin(a)});
    }
    return poly;
}

// Writes x and z of each vertex with no count, so a reader of the row has to learn from elsewhere
// where one ring ends and the next begins.
void putRing(std::string& s, const FastArray<Vector3>& r)
{
    for (const Vector3& v : r) {
        zel::test::putNumber(s, v.x);
        zel::test::putNumber(s, v.z);
    }
}

}  // namespace

TEST(OutlineCleanupTest, CollinearPointsXZ)
{
    FastArray<Vector3> square = ringXZ({{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}});
    removeCollinearPointsXZ(square);
    EXPECT_EQ(pointSetXZ(square), pointSetXZ(ringXZ({{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
    // The set comparison alone would pass with (1, 1) still doubled; the size shows that both the
    // midpoint (0.5, 0) and the repeat are gone, 6 points down to 4.
    EXPECT_EQ(square.size(), 4u);

    FastArray<Vector3> triangle = ringXZ({{0, 0}, {1, 0}, {0, 1}});
    removeCollinearPointsXZ(triangle);
    EXPECT_EQ(triangle.size(), 3u);

    // Within 0.0005 of the line through the neighbours; y differences do not matter for the line
    // test but do for duplicates.
    FastArray<Vector3> nearly{{0, 0, 0}, {1, 5, 0.0004f}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    removeCollinearPointsXZ(nearly);
    EXPECT_EQ(nearly.size(), 4u);

    // Two points are left alone even though they coincide: there is no ring to reduce.
    FastArray<Vector3> two = ringXZ({{0, 0}, {0, 0}});
    removeCollinearPointsXZ(two);
    EXPECT_EQ(two.size(), 2u);
}

TEST(OutlineCleanupTest, CollinearPoints2DDropsSpikes)
{
    // (2, 0) goes out along the bottom side beyond (1, 0) and comes back.
    FastArray<Vector2> spike{{0, 0}, {1, 0}, {2, 0}, {1, 0.0f}, {1, 1}, {0, 1}};
    // Removing the tip (2, 0) brings the two copies of (1, 0) together, so one of them has to go
    // as well: 6 points, less the tip, less the copy, leaves 4.
    removeCollinearPoints2D(spike, 0.0001f);
    EXPECT_EQ(spike.size(), 4u);
    EXPECT_NEAR(std::fabs(ringArea2D(spike)), 1, 1e-6);

    FastArray<Vector2> kept{{0, 0}, {1, 0}, {1, 1}};
    removeCollinearPoints2D(kept, 0.0001f);
    EXPECT_EQ(kept.size(), 3u);
}

TEST(OutlineCleanupTest, LoopPointsAndSingleLine)
{
    const std::vector<Vector2> pts{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}};
    // The loop holds indices into pts, and only the loop is shortened; pts is const. Index 5, (0,
    // 1), lies between (0, 2) and (0, 0), so it is found only if the last entry is tested against
    // the first.
    std::vector<uint64_t> loop{0, 1, 2, 3, 4, 5};
    removeCollinearLoopPoints(pts, loop);
    EXPECT_EQ(std::set<uint64_t>(loop.begin(), loop.end()), (std::set<uint64_t>{0, 2, 3, 4}));

    SingleLine line;
    line.addPoint({0, 0, 0});
    line.addPoint({1, 0, 0}, 0.5f);
    line.addPoint({2, 0, 0});
    line.addPoint({2, 0, 2}, 3);
    line.addPoint({0, 0, 2});
    line.closed = true;
    removeCollinearVerticesXZ(line);
    ASSERT_EQ(line.vertices.size(), 4u);
    // The vertex at (1, 0, 0) is dropped although it was added with 0.5, and (2, 0, 2), added with
    // 3, stays but must read 0 afterwards. The cleaned line therefore has straight sides only.
    for (const SingleLine::Vertex& v : line.vertices) EXPECT_EQ(v.arcValue, 0);
}

TEST(OutlineCleanupTest, HullIndices)
{
    const std::vector<Vector2> pts{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}};
    const std::vector<uint64_t> hull = convexHullIndices2D(pts);
    // Index 1 lies on the bottom side and index 4 in the middle of the square; neither is a corner
    // of the hull, so neither may be listed.
    EXPECT_EQ(std::set<uint64_t>(hull.begin(), hull.end()), (std::set<uint64_t>{0, 2, 3, 5}));
    // Counter-clockwise.
    FastArray<Vector2> ring;
    // Walks the hull in the order returned, since the set above has lost it. The signed area then
    // tells the winding.
    for (uint64_t i : hull) ring.push_back(pts[size_t(i)]);
    EXPECT_GT(ringArea2D(ring), 0);
    EXPECT_TRUE(convexHullIndices2D({}).empty());
}

TEST(OutlineCleanupTest, EnclosingOutline)
{
    // L with both legs 1 long: the notch is bridged by extending its flanks.
    const FastArray<Vector3> l = ringXZ({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
    // The notch lies between (3, 1) and (1, 3). Its flanks, the sides on x = 3 and z = 3, are 1
    // long, which is at least 0.5, so they are extended until they meet at (3, 3). The two old
    // ends then lie on straight sides and drop out.
    const FastArray<Vector3> rect = enclosingOutlineXZ(l, 0.5f);
    EXPECT_EQ(pointSetXZ(rect), pointSetXZ(ringXZ({{0, 0}, {3, 0}, {3, 3}, {0, 3}})));
    for (const Vector3& v : rect) EXPECT_EQ(v.y, 0);

    // Legs shorter than w: the hull, a pentagon with a diagonal edge.
    const FastArray<Vector3> hull = enclosingOutlineXZ(l, 2);
    EXPECT_EQ(pointSetXZ(hull), pointSetXZ(ringXZ({{0, 0}, {3, 0}, {3, 1}, {1, 3}, {0, 3}})));

    // A convex polygon comes back without its collinear point.
    const FastArray<Vector3> convex = enclosingOutlineXZ(ringXZ({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}), 0.1f);
    EXPECT_EQ(pointSetXZ(convex), pointSetXZ(ringXZ({{0, 0}, {2, 0}, {2, 1}, {0, 1}})));

    // A U: the opening is bridged, the result is the enclosing rectangle.
    const FastArray<Vector3> u = ringXZ({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    EXPECT_EQ(pointSetXZ(enclosingOutlineXZ(u, 0.5f)), pointSetXZ(ringXZ({{0, 0}, {3, 0}, {3, 3}, {0, 3}})));

    SingleLine line;
    for (const Vector3& v : l) line.addPoint(v);
    // This form takes no width. On the L it has to give the filled corner of the 0.5 call, not the
    // diagonal that a width of 2 gives.
    EXPECT_EQ(pointSetXZ(enclosingOutlineOfLine(line)), pointSetXZ(rect));

    // Only the direction counts: (5, 5) to (6, 5) is far from the L but runs along x like its
    // bottom side, while the diagonal (1, 1) matches none of its sides.
    EXPECT_TRUE(edgeParallelToPolygonXZ(l, {5, 5}, {6, 5}));
    EXPECT_FALSE(edgeParallelToPolygonXZ(l, {5, 5}, {6, 6}));
}

TEST(OutlineCleanupTest, OffsetsAndRectangles)
{
    // Two points are offset as an open segment. A positive distance moves it to the left of its
    // direction, so (0, 0) to (1, 0) goes up to y = 0.1. A single point has no direction and gives
    // an empty result.
    const FastArray<Vector2> seg = offsetPolyline2D({{0, 0}, {1, 0}}, 0.1f);
    ASSERT_EQ(seg.size(), 2u);
    EXPECT_NEAR(seg[0].y, 0.1f, 1e-6);
    EXPECT_NEAR(seg[1].x, 1, 1e-6);
    EXPECT_TRUE(offsetPolyline2D({{0, 0}}, 0.1f).empty());

    const FastArray<Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Starts at the opposite of the expected value, so that Ok can only come from the call.
    ShapeStatus status = ShapeStatus::Failed;
    const FastArray<Vector2> inset = offsetPolyline2D(square, -0.1f, &status);
    EXPECT_EQ(status, ShapeStatus::Ok);
    ASSERT_EQ(inset.size(), 4u);
    // Each side loses 0.1 at both ends: 0.8 * 0.8 = 0.64. The area is taken with its sign, so the
    // inset must also remain counter-clockwise.
    EXPECT_NEAR(ringArea2D(inset), 0.64, 1e-5);
    for (const Vector2& p : inset) {
        EXPECT_NEAR(std::fabs(p.x - 0.5f), 0.4f, 1e-5);
        EXPECT_NEAR(std::fabs(p.y - 0.5f), 0.4f, 1e-5);
    }
    // No inward offset for d >= 0, and an outline that vanishes: empty with Ok.
    EXPECT_TRUE(offsetPolyline2D(square, 0.1f, &status).empty());
    EXPECT_EQ(status, ShapeStatus::Ok);
    // The square's half width is 0.5, so an inset of 0.6 leaves nothing. A caller has to read the
    // status to tell this from a failure, which is empty too.
    EXPECT_TRUE(offsetPolyline2D(square, -0.6f, &status).empty());
    EXPECT_EQ(status, ShapeStatus::Ok);

    // The first two arguments are opposite corners and the third is the direction of the base.
    // r[1] is the foot of the second corner on the base line: (2, 1) along (1, 0) gives (2, 0).
    const FastArray<Vector2> r = rectangleFromCorners2D({0, 0}, {2, 1}, {1, 0});
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1], Vector2(2, 0));
    EXPECT_NEAR(r[2].x, 2, 1e-6);
    EXPECT_NEAR(r[2].y, 1, 1e-6);
    EXPECT_GT(ringArea2D(r), 0);  // P1 left of the base: counter-clockwise
    const FastArray<Vector2> cw = rectangleFromCorners2D({0, 0}, {2, -1}, {-1, 0});
    EXPECT_EQ(cw[1], Vector2(2, 0));  // the direction is turned towards P1
    EXPECT_LT(ringArea2D(cw), 0);
    EXPECT_NEAR(cw[2].y, -1, 1e-6);
}

// The offset mends: a dumbbell falls apart into two pieces when shrunk; the first-piece form
// says so, the all-pieces form returns both; a self-crossing or clockwise outline is a failure,
// not an empty result.
TEST(OutlineCleanupTest, OffsetReportsPiecesAndFailures)
{
    // Two 2 by 2 squares joined by a bar 0.2 high. An inset of 0.3 uses up the bar and leaves two
    // squares of side 2 - 0.6 = 1.4.
    const FastArray<Vector2> dumbbell{{0, 0}, {2, 0}, {2, 0.9f}, {3, 0.9f}, {3, 0}, {5, 0}, {5, 2},
                                      {3, 2}, {3, 1.1f}, {2, 1.1f}, {2, 2}, {0, 2}};
    ShapeStatus status = ShapeStatus::Ok;
    const FastArray<Vector2> first = offsetPolyline2D(dumbbell, -0.3f, &status);
    EXPECT_EQ(status, ShapeStatus::PiecesDropped);
    EXPECT_NEAR(std::fabs(ringArea2D(first)), 1.4 * 1.4, 1e-4);
    std::vector<FastArray<Vector2>> pieces;
    EXPECT_EQ(offsetPolygonAll2D(dumbbell, -0.3f, pieces), ShapeStatus::Ok);
    ASSERT_EQ(pieces.size(), 2u);
    // The signed areas are added, so pieces of opposite winding would cancel instead of reaching
    // 3.92.
    EXPECT_NEAR(ringArea2D(pieces[0]) + ringArea2D(pieces[1]), 2 * 1.4 * 1.4, 1e-4);

    const FastArray<Vector2> bowtie{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    EXPECT_TRUE(offsetPolyline2D(bowtie, -0.1f, &status).empty());
    EXPECT_EQ(status, ShapeStatus::Failed);
    // The same unit square that was inset successfully in the other winding; callers have to pass
    // counter-clockwise outlines.
    const FastArray<Vector2> clockwise{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_TRUE(offsetPolyline2D(clockwise, -0.1f, &status).empty());
    EXPECT_EQ(status, ShapeStatus::Failed);
}

TEST(OutlineCleanupTest, Difference)
{
    const FastArray<Vector3> outer = ringXZ({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ShapeStatus status = ShapeStatus::Failed;
    const auto withHole = subtractPolygonsXZ(outer, ringXZ({{1, 1}, {2, 1}, {2, 2}, {1, 2}}), &status);
    EXPECT_EQ(status, ShapeStatus::Ok);
    ASSERT_EQ(withHole.size(), 2u);
    // Ring 0 is the outer boundary and later rings are holes. The outer ring keeps its full 16;
    // the hole's area of 1 must be taken off separately.
    EXPECT_NEAR(std::fabs(ringArea(withHole[0])), 16, 1e-6);
    EXPECT_NEAR(std::fabs(ringArea(withHole[1])), 1, 1e-6);
    for (const Vector3& v : withHole[0]) EXPECT_EQ(v.y, 0);

    // Covered: empty, and Ok.
    EXPECT_TRUE(subtractPolygonsXZ(outer, ringXZ({{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}), &status).empty());
    EXPECT_EQ(status, ShapeStatus::Ok);

    // Split into two pieces: the first-piece form returns one and says pieces were dropped.
    const FastArray<Vector3> bar = ringXZ({{1.5f, -1}, {2.5f, -1}, {2.5f, 5}, {1.5f, 5}});
    const auto one = subtractPolygonsXZ(outer, bar, &status);
    EXPECT_EQ(status, ShapeStatus::PiecesDropped);
    ASSERT_EQ(one.size(), 1u);
    // The bar removes x from 1.5 to 2.5, leaving two strips of 1.5 by 4, each of area 6.
    EXPECT_NEAR(std::fabs(ringArea(one[0])), 6, 1e-6);
    // Nested as pieces, then rings, then vertices. Since this form returns both strips, nothing is
    // dropped and the status is Ok.
    std::vector<std::vector<FastArray<Vector3>>> pieces;
    EXPECT_EQ(subtractPolygonsAllXZ(outer, bar, pieces), ShapeStatus::Ok);
    ASSERT_EQ(pieces.size(), 2u);

    // A self-crossing input: empty because it failed, not because it is covered.
    const FastArray<Vector3> bowtie = ringXZ({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
    EXPECT_TRUE(subtractPolygonsXZ(bowtie, bar, &status).empty());
    EXPECT_EQ(status, ShapeStatus::Failed);

    // Either winding works; an empty Q leaves P.
    const FastArray<Vector3> clockwise = ringXZ({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    const auto same = subtractPolygonsXZ(clockwise, {}, &status);
    EXPECT_EQ(status, ShapeStatus::Ok);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_NEAR(std::fabs(ringArea(same[0])), 16, 1e-6);
}

// GEOS as the referee: hull vertex sets, difference areas and piece counts, and insets against
// buffer(-d) with mitre joins, on random star-shaped polygons.
TEST(OutlineCleanupTest, AgreesWithShapely)
{
    // The fixed seed makes a failing case come up again under the same index on the next run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0, 1);
    struct Case {
        FastArray<Vector3> p, q;
        float d;
    };
    std::vector<Case> cases;
    std::string input;
    for (int i = 0; i < 120; ++i) {
        Case c;
        c.p = randomStar(rng, {0, 0}, 1, 3, 5 + int(unit(rng) * 10));
        c.q = randomStar(rng, {(unit(rng) - 0.5f) * 3, (unit(rng) - 0.5f) * 3}, 0.5f, 2, 4 + int(unit(rng) * 8));
        c.d = 0.05f + unit(rng) * 0.3f;
        zel::test::putNumber(input, c.d);
        // P's vertex count lets the script split the row. With 5 vertices, the first 10
        // coordinates belong to P and all that follow to Q.
        zel::test::putNumber(input, double(c.p.size()));
        putRing(input, c.p);
        putRing(input, c.q);
        input += "\n";
        cases.push_back(std::move(c));
    }
    int rc = -1;
    // Answer columns: 0 validity, 1 difference area, 2 piece count, 3 inset area, 4 number of hull
    // vertices, then the hull as x, z pairs. The script drops the last hull coordinate because
    // Shapely repeats the first there. The high mitre limit keeps sharp corners from being cut
    // off.
    const auto answers = zel::test::runShapely(
        "for r in rows:\n"
        "    d = r[0]; n = int(r[1]); pts = r[2:]\n"
        "    p = Polygon(list(zip(pts[0:2*n:2], pts[1:2*n:2]))); q = Polygon(list(zip(pts[2*n::2], pts[2*n+1::2])))\n"
        "    diff = p.difference(q)\n"
        "    count = 0 if diff.is_empty else (len(diff.geoms) if hasattr(diff, 'geoms') else 1)\n"
        "    inset = p.buffer(-d, join_style=2, mitre_limit=1000.0)\n"
        "    hull = list(p.convex_hull.exterior.coords)[:-1]\n"
        "    print(1 if p.is_valid and q.is_valid else 0, diff.area, count, inset.area, len(hull), *[c for xy in hull for c in xy])\n",
        input, &rc);
    ASSERT_EQ(rc, 0);
    // Has to stop the test on a mismatch, because the loop below indexes answers by case number.
    ASSERT_EQ(answers.size(), cases.size());
    int checked = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& a = answers[i];
        if (a[0] != 1) continue;
        ++checked;
        const Case& c = cases[i];
        SCOPED_TRACE(i);

        std::vector<std::vector<FastArray<Vector3>>> pieces;
        ASSERT_EQ(subtractPolygonsAllXZ(c.p, c.q, pieces), ShapeStatus::Ok);
        double area = 0;
        for (const auto& piece : pieces) {
            // Holes are subtracted from their piece's outer ring. Absolute values make the sum
            // independent of ring winding.
            area += std::fabs(ringArea(piece[0]));
            for (size_t h = 1; h < piece.size(); ++h) area -= std::fabs(ringArea(piece[h]));
        }
        EXPECT_NEAR(area, a[1], 1e-4);
        EXPECT_EQ(double(pieces.size()), a[2]);

        FastArray<Vector2> flat;
        // Maps z to y and keeps the vertex order, so the outline stays counter-clockwise as the
        // offset needs.
        for (const Vector3& v : c.p) flat.push_back({v.x, v.z});
        std::vector<FastArray<Vector2>> insets;
        ASSERT_EQ(offsetPolygonAll2D(flat, -c.d, insets), ShapeStatus::Ok);
        double insetArea = 0;
        for (const auto& r : insets) insetArea += ringArea2D(r);
        // Allows 0.2 percent of the area, but at least 0.002: an inset of area 10 may differ by
        // 0.02, one of area 0.1 by 0.002.
        EXPECT_NEAR(insetArea, a[3], 2e-3 * std::max(1.0, a[3]));

        std::vector<Vector2> pts;
        for (const Vector3& v : c.p) pts.push_back({v.x, v.z});
        const std::vector<uint64_t> hull = convexHullIndices2D(pts);
        std::set<std::pair<float, float>> ours, theirs;
        for (uint64_t h : hull) ours.insert({pts[size_t(h)].x, pts[size_t(h)].y});
        // The sets are compared exactly. This works because the hull returns indices of input
        // points, and it relies on the numbers keeping enough digits as text to become the same
        // float again.
        for (size_t k = 0; k < size_t(a[4]); ++k) theirs.insert({float(a[5 + 2 * k]), float(a[6 + 2 * k])});
        EXPECT_EQ(ours, theirs);
    }
    // Invalid polygons are skipped above; this keeps the test from passing with few of the 120
    // cases compared.
    EXPECT_GT(checked, 100);
}

// Worker tasks of the drawing search call these at the same time: the CGAL-backed routines must
// give each thread the same answer as a lone call.
TEST(OutlineCleanupTest, ConcurrentCallsAgree)
{
    std::mt19937 rng(21);
    const FastArray<Vector3> p = randomStar(rng, {0, 0}, 1, 3, 40);
    const FastArray<Vector3> q = randomStar(rng, {1, 0.5f}, 0.5f, 2, 30);
    FastArray<Vector2> flat;
    for (const Vector3& v : p) flat.push_back({v.x, v.z});
    const auto wantDiff = subtractPolygonsXZ(p, q);
    const FastArray<Vector2> wantInset = offsetPolyline2D(flat, -0.2f);
    const FastArray<Vector3> wantHull = enclosingOutlineXZ(p, 0.1f);
    // The threads read wantDiff[0], so an empty reference has to end the test before they start.
    ASSERT_FALSE(wantDiff.empty());
    ASSERT_FALSE(wantInset.empty());
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Captures by reference: the inputs and references are only read, mismatches is atomic,
        // and all of them outlive the threads because of the join below.
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                const auto diff = subtractPolygonsXZ(p, q);
                const auto inset = offsetPolyline2D(flat, -0.2f);
                const auto hull = enclosingOutlineXZ(p, 0.1f);
                // The order of the conditions matters. Equal sizes are established first, so
                // diff[0] exists and std::equal never reads past the shorter ring. Vertices must
                // match exactly and in order, since the same input should take the same path on
                // any thread.
                if (diff.size() != wantDiff.size() || diff[0].size() != wantDiff[0].size() ||
                    !std::equal(diff[0].begin(), diff[0].end(), wantDiff[0].begin()) || inset.size() != wantInset.size() ||
                    !std::equal(inset.begin(), inset.end(), wantInset.begin()) || hull.size() != wantHull.size() ||
                    !std::equal(hull.begin(), hull.end(), wantHull.begin()))
                    ++mismatches;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}
