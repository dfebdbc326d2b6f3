/*
 * Checks the predicates that place points, segments and rays relative to each other and to
 * polygons, using tables of hand-made cases and then random ones judged by Shapely. The results
 * are small integer codes, in general positive for inside or crossing, 0 for touching and negative
 * for a miss. The tables concentrate on the boundaries between codes: tolerances, shared end
 * points, degenerate segments and empty input. In the random tests, cases close to a boundary are
 * left out, because there the tolerances and exact geometry may rightly disagree.
 */
#include "geometry/PlaneClassification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "RingHelpers.h"
#include "ShapelyOracle.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"

using namespace zel;
using zel::test::ringXZ;
using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

const FastArray<Vector3> kUnitSquare = ringXZ({{0, 0}, {1, 0}, {1, 1}, {0, 1}});

}  // namespace

TEST(PlaneClassificationTest, PointToSegmentCodes)
{
    // The sign follows the side of A->B: for (0.5, 0.5) and the segment (0, 0) to (1, 0) the cross
    // product is 1 * 0.5 - 0 * 0.5 = 0.5, so the code is 1. Points on the line but outside the
    // segment get -2 at either end. A segment only 0.00001 long counts as degenerate, just like
    // one of length zero.
    const struct {
        Vector2 p, a, b;
        int expected;
    } cases[] = {
        {{0.5f, 0.5f}, {0, 0}, {1, 0}, 1},      // left of A->B
        {{0.5f, -0.5f}, {0, 0}, {1, 0}, -1},    // right
        {{0.5f, 0}, {0, 0}, {1, 0}, 0},         // on
        {{1, 0.00003f}, {0, 0}, {1, 0}, 0},     // at the end within the tolerance
        {{1.5f, 0}, {0, 0}, {1, 0}, -2},        // beyond B on the line
        {{-0.5f, 0}, {0, 0}, {1, 0}, -2},       // before A on the line
        {{0, 1.5f}, {0, 0}, {0, 1}, -2},        // vertical segment: judged on y
        {{0.3f, 0.3f}, {1, 1}, {1, 1}, -3},     // degenerate
        {{0.3f, 0.3f}, {1, 1}, {1.00001f, 1}, -3},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyPointToSegment2D(c.p, c.a, c.b), c.expected) << c.p.x << "," << c.p.y;
    // The tolerance is passed by pointer and may be left out. At 0.1 a point 0.05 off the segment
    // counts as on it.
    const float wide = 0.1f;
    EXPECT_EQ(classifyPointToSegment2D({0.5f, 0.05f}, {0, 0}, {1, 0}, &wide), 0);
}

TEST(PlaneClassificationTest, AxisLineCrossingIsHalfOpen)
{
    Vector2 x;
    // The line x = 0.5 through P meets the segment at (0.5, 1), above P, which gives 1. From y = 2
    // the same crossing lies on the other side and gives -1, while 0 means that P's x is outside
    // the segment's range.
    EXPECT_EQ(axisLineCrossing2D({0.5f, 0}, {0, 1}, {1, 1}, 1, nullptr, &x), 1);
    EXPECT_FLOAT_EQ(x.y, 1);
    EXPECT_FLOAT_EQ(x.x, 0.5f);
    EXPECT_EQ(axisLineCrossing2D({0.5f, 2}, {0, 1}, {1, 1}, 1), -1);
    // P's x equals the segment's lower x: outside the half-open range; the upper x counts.
    EXPECT_EQ(axisLineCrossing2D({0, 0}, {0, 1}, {1, 1}, 1), 0);
    // Counting only the upper end lets neighbouring edges share a vertex without counting it
    // twice: of two edges covering x from 0 to 1 and from 1 to 2, only the first owns x = 1.
    EXPECT_EQ(axisLineCrossing2D({1, 0}, {0, 1}, {1, 1}, 1), 1);
}

TEST(PlaneClassificationTest, PointInPolygonEdgeCases)
{
    // 1 is inside, 0 on the boundary and -1 outside. The point 0.00003 above the top side still
    // counts as on it, while the one 0.0001 left of the square is already outside.
    const struct {
        Vector2 p;
        int expected;
    } cases[] = {
        {{0.5f, 0.5f}, 1}, {{1.5f, 0.5f}, -1}, {{0, 0}, 0},       {{1, 1}, 0},
        {{0.5f, 0}, 0},    {{0.5f, 1.00003f}, 0}, {{0, 0.5f}, 0}, {{-0.0001f, 0.5f}, -1},
        {{1, 0.5f}, 0},    {{0.5f, -3}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pointInPolygon2D(c.p, kUnitSquare, 1), c.expected) << c.p.x << "," << c.p.y;
        FastArray<Vector2> flat;
        // The same ring in plain (x, y), so that both functions have to give the same code for
        // each point.
        for (const Vector3& v : kUnitSquare) flat.push_back({v.x, v.z});
        EXPECT_EQ(classifyPointToPolygon2D(c.p, flat), c.expected);
    }
    // A point whose x equals a vertex's x: the crossing through that vertex counts once.
    const FastArray<Vector3> diamond = ringXZ({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    // Along x = 0 the top vertex (0, 1) belongs to two edges, covering x from 0 to 1 and from -1
    // to 0. Only the second includes 0 under the half-open rule, so there is one crossing, an odd
    // number, and the point is inside.
    EXPECT_EQ(pointInPolygon2D({0, 0.5f}, diamond, 1), 1);
    EXPECT_EQ(pointInPolygon2D({0, -0.5f}, diamond, 1), 1);
    EXPECT_EQ(pointInPolygon2D({0, 1.5f}, diamond, 1), -1);
    // Both edges that meet at (1, 0) include their upper end x = 1, so this vertex adds two
    // crossings or none. Either way the count is even and the point is outside.
    EXPECT_EQ(pointInPolygon2D({1, 0.5f}, diamond, 1), -1);
    // Mode other than 1 reads (x, y).
    FastArray<Vector3> xy{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    EXPECT_EQ(pointInPolygon2D({0.5f, 0.5f}, xy, 0), 1);
    // Read as (x, z), all the vertices lie on the line z = 5, so the point that was inside is now
    // outside.
    EXPECT_EQ(pointInPolygon2D({0.5f, 0.5f}, xy, 1), -1);
    // A single vertex is no polygon: the answer is outside even for a point that coincides with
    // it.
    EXPECT_EQ(pointInPolygon2D({0, 0}, FastArray<Vector3>{{0, 0, 0}}, 1), -1);
}

TEST(PlaneClassificationTest, PointInLinesUsesChordsAndEvenOdd)
{
    SingleLine outer;
    for (Vector2 p : {Vector2{0, 0}, Vector2{4, 0}, Vector2{4, 4}, Vector2{0, 4}}) outer.addPoint({p.x, 0, p.y});
    outer.closed = true;
    SingleLine hole;
    for (Vector2 p : {Vector2{1, 1}, Vector2{3, 1}, Vector2{3, 3}, Vector2{1, 3}}) hole.addPoint({p.x, 0, p.y});
    hole.closed = true;
    // The height 7 has no effect; the point is judged by x and z.
    EXPECT_EQ(pointInSingleLine2D({2, 7, 2}, outer), 1);
    EXPECT_EQ(pointInSingleLine2D({4, 0, 2}, outer), 0);
    EXPECT_EQ(pointInSingleLine2D({5, 0, 2}, outer), -1);
    EXPECT_EQ(pointInSingleLine2D({2, 0, 2}, SingleLine()), -1);

    MultiLine set;
    set.lines = {outer, hole};
    // The point is inside both squares. Two containments are an even number, so it is outside the
    // set, whereas (0.5, 2) is inside the outer square only.
    EXPECT_EQ(pointInMultiLine2D({2, 0, 2}, set), -1);  // in the hole
    EXPECT_EQ(pointInMultiLine2D({0.5f, 0, 2}, set), 1);
    EXPECT_EQ(pointInMultiLine2D({1, 0, 2}, set), 0);  // on the hole's edge
    // Placed between the two real lines, so the scan has to continue past it and not stop there.
    set.lines.insert(set.lines.begin() + 1, SingleLine());  // an empty line is skipped
    EXPECT_EQ(pointInMultiLine2D({0.5f, 0, 2}, set), 1);
    EXPECT_EQ(pointInMultiLine2D({0.5f, 0, 2}, MultiLine()), -1);
}

TEST(PlaneClassificationTest, SegmentPairs)
{
    // The expected columns are the tolerant code, the strict code, and the kind and point of the
    // intersection. The strict test reports a proper crossing as 2, because it uses 1 for an end
    // that lies on the other segment's line but outside that segment. Codes from the two tests
    // must not be mixed.
    const struct {
        Vector2 p1, p2, q1, q2;
        int pair, strict, kind;
        Vector2 point;
    } cases[] = {
        // proper crossing
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 2, 1, {1, 1}},
        // meeting at an angle in a shared end point
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, 0, 0, 0, {1, 0}},
        // collinear, end to end: the strict test sees (0, 0) on Q's line outside Q first
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}, 0, 1, 0, {1, 0}},
        // apart
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, -1, -1, -1, {0, 0}},
        // T: an end lies on the other segment
        {{0.5f, 0}, {0.5f, 1}, {0, 0}, {1, 0}, 0, 0, 0, {0.5f, 0}},
        // boxes overlap but the lines cross outside the segments
        {{0, 0}, {1, 1}, {0.6f, 0.3f}, {1, 0}, -1, -1, -1, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifySegmentPair2D(c.p1, c.p2, c.q1, c.q2), c.pair);
        EXPECT_EQ(classifySegmentPairStrict2D(c.p1, c.p2, c.q1, c.q2), c.strict);
        // Without an intersection the kind is -1 and the point is (0, 0), so the kind has to be
        // read first. In the last row the lines meet at x = 0.75 / 1.75, about 0.43, but Q only
        // starts at x = 0.6.
        const SegmentIntersection2D x = segmentIntersection2D(c.p1, c.p2, c.q1, c.q2);
        EXPECT_EQ(x.kind, c.kind);
        EXPECT_NEAR(x.point.x, c.point.x, 1e-5);
        EXPECT_NEAR(x.point.y, c.point.y, 1e-5);
    }
    // Within 0.0008 counts as touching for the tolerant test only.
    EXPECT_EQ(classifySegmentPair2D({0, 0.0005f}, {0, 1}, {-1, 0}, {1, 0}), 0);
    EXPECT_EQ(classifySegmentPairStrict2D({0, 0.0005f}, {0, 1}, {-1, 0}, {1, 0}), -1);
}

TEST(PlaneClassificationTest, CollinearSegments)
{
    // Collinear means on one line, not touching: there is a gap from x = 1 to x = 2. The tolerance
    // bounds the sideways distance, so an offset of 0.1 fails at 0.001 and passes at 0.2.
    EXPECT_TRUE(segmentsCollinear2D({0, 0}, {1, 0}, {2, 0}, {3, 0}, 0.001f));
    EXPECT_TRUE(segmentsCollinear2D({0, 0}, {1, 0}, {2, 0.0005f}, {3, 0.0005f}, 0.001f));
    EXPECT_FALSE(segmentsCollinear2D({0, 0}, {1, 0}, {2, 0.1f}, {3, 0.1f}, 0.001f));
    EXPECT_TRUE(segmentsCollinear2D({0, 0}, {1, 0}, {2, 0.1f}, {3, 0.1f}, 0.2f));
}

TEST(PlaneClassificationTest, RayCasts)
{
    // d has length 1, so t is a distance along the ray.
    const Vector2 o{0, 0}, d{1, 0};
    const struct {
        Vector2 p1, p2;
        int kind;
        float t;
    } cases[] = {
        {{2, -1}, {2, 1}, 1, 2},      // ahead
        {{-2, -1}, {-2, 1}, -1, -2},  // behind
        {{3, 0}, {5, 0}, 0, 3},       // on the ray's line
        {{-3, 0}, {-1, 0}, -1, -1},   // on the line, behind
        {{-1, 0}, {2, 0}, 0, 2},      // overlapping the origin
        {{2, 0}, {2, 3}, 1, 2},       // only P1 on the line
        {{0, 0}, {0, 3}, -1, 0},      // starting exactly on an end: closer than the tolerance
        {{2, 1}, {3, 2}, -1, -1},     // both on one side
    };
    for (const auto& c : cases) {
        // Kind 1 is a crossing ahead, 0 a segment along the ray's line and -1 a miss. On the line,
        // t is the nearest end ahead: 3 for x from 3 to 5, and 2 when the segment spans the
        // origin. A miss still carries a t, such as -2, -1 or 0, so t means nothing until the kind
        // is known.
        const RayHit2D h = rayHitSegment2D(o, d, c.p1, c.p2, 0.00001f);
        EXPECT_EQ(h.kind, c.kind) << c.p1.x << "," << c.p1.y;
        EXPECT_NEAR(h.t, c.t, 1e-5);
    }
    // The second ray rises from (2, -1) and meets the first at (2, 0), so t is 2, measured along
    // the first ray.
    const RayRayHit2D rr = rayHitRay2D({0, 0}, {1, 0}, {2, -1}, {0, 1});
    EXPECT_TRUE(rr.hit);
    EXPECT_FLOAT_EQ(rr.t, 2);
    EXPECT_FALSE(rayHitRay2D({0, 0}, {1, 0}, {2, 1}, {0, 1}).hit);  // behind Q
    EXPECT_FALSE(rayHitRay2D({0, 0}, {1, 0}, {2, 1}, {1, 0}).hit);  // parallel

    // The ray passes the corner (1, 1) 0.0005 away: found only with the edges lengthened.
    FastArray<float> hits;
    EXPECT_FALSE(castRayAgainstPolygonXZ({1.0005f, -1}, {0, 1}, kUnitSquare, hits, 0));
    // The bottom and top sides end at x = 1, short of the ray at x = 1.0005. Lengthened by 0.001
    // they reach 1.001 and are hit.
    EXPECT_TRUE(castRayAgainstPolygonXZ({1.0005f, -1}, {0, 1}, kUnitSquare, hits, 0.001f));
    // Empties the list so that the two hits counted below come from the next cast alone.
    hits.clear();
    EXPECT_TRUE(castRayAgainstPolygonXZ({-1, 0.5f}, {1, 0}, kUnitSquare, hits, 0));
    ASSERT_EQ(hits.size(), 2u);
    // Sorting keeps the check independent of the order in which edges are visited. From x = -1 the
    // sides at x = 0 and x = 1 are 1 and 2 away.
    std::sort(hits.begin(), hits.end());
    EXPECT_NEAR(hits[0], 1, 1e-6);
    EXPECT_NEAR(hits[1], 2, 1e-6);
}

TEST(PlaneClassificationTest, Distances)
{
    EXPECT_FLOAT_EQ(pointSegmentDistance2D({0.5f, 2}, {0, 0}, {1, 0}), 2);
    // Beyond an end the distance is taken to that end: (-3, 4) to (0, 0) is a 3-4-5 triangle, and
    // so is (4, 4) to (1, 0).
    EXPECT_FLOAT_EQ(pointSegmentDistance2D({-3, 4}, {0, 0}, {1, 0}), 5);
    EXPECT_FLOAT_EQ(pointSegmentDistance2D({4, 4}, {0, 0}, {1, 0}), 5);
    EXPECT_FLOAT_EQ(pointSegmentDistance2D({3, 4}, {0, 0}, {0, 0}), 5);
    EXPECT_TRUE(pointSegmentProjection2D({0.5f, 2}, {0, 0}, {1, 0}).within);
    EXPECT_FALSE(pointSegmentProjection2D({4, 4}, {0, 0}, {1, 0}).within);
    // The unbounded line gives 4 where the segment gave 5 for the same point. If both ends
    // coincide there is no line, and the distance to that point is used.
    EXPECT_FLOAT_EQ(pointLineDistance2D({4, 4}, {0, 0}, {1, 0}), 4);
    EXPECT_FLOAT_EQ(pointLineDistance2D({3, 4}, {0, 0}, {0, 0}), 5);
}

// Random star-shaped polygons and points, each point at least 0.001 from the boundary, checked
// against GEOS.
TEST(PlaneClassificationTest, PointInPolygonAgreesWithShapely)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    std::string input;
    std::vector<FastArray<Vector3>> polys;
    std::vector<Vector2> points;
    for (int c = 0; c < 300; ++c) {
        const int n = 3 + int(unit(rng) * 15);
        std::vector<float> angles(static_cast<size_t>(n));
        // The angles are drawn freely and then sorted so that the ring goes round once. Gaps may
        // exceed half a turn, so the origin can lie outside the polygon, which gives more varied
        // shapes than evenly spread vertices.
        for (float& a : angles) a = unit(rng) * 6.2831853f;
        std::sort(angles.begin(), angles.end());
        FastArray<Vector3> poly;
        for (float a : angles) {
            const float r = 0.5f + unit(rng) * 2;
            poly.push_back({r * std::cos(a), 0, r * std::sin(a)});
        }
        // Points cover -3 to 3 on both axes while the polygons reach at most 2.5 from the origin,
        // so both answers can occur.
        const Vector2 p{(unit(rng) - 0.5f) * 6, (unit(rng) - 0.5f) * 6};
        polys.push_back(poly);
        points.push_back(p);
        // The point comes first and the ring fills the rest of the row, so no vertex count is
        // needed.
        zel::test::putNumber(input, p.x);
        zel::test::putNumber(input, p.y);
        for (const Vector3& v : poly) {
            zel::test::putNumber(input, v.x);
            zel::test::putNumber(input, v.z);
        }
        input += "\n";
    }
    int rc = -1;
    // Answer columns: 0 is 1 for inside or -1, 1 the distance to the boundary, 2 the validity of
    // the polygon.
    const auto answers = zel::test::runShapely(
        "for r in rows:\n"
        "    p = Point(r[0], r[1]); poly = Polygon(list(zip(r[2::2], r[3::2])))\n"
        "    print(1 if poly.contains(p) else -1, poly.exterior.distance(p), 1 if poly.is_valid else 0)\n",
        input, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(answers.size(), polys.size());
    int compared = 0;
    for (size_t i = 0; i < polys.size(); ++i) {
        // Near the boundary our function may return 0, a code the script never gives, and an
        // invalid ring has no reliable inside. Both kinds of case are left out.
        if (answers[i][2] != 1 || answers[i][1] < 0.001) continue;
        ++compared;
        EXPECT_EQ(pointInPolygon2D(points[i], polys[i], 1), int(answers[i][0])) << "case " << i;
    }
    // Guards against the filter above leaving too little to compare: more than 200 of the 300
    // cases must remain.
    EXPECT_GT(compared, 200);
}

// Random segment pairs, away from touching, against GEOS's intersection.
TEST(PlaneClassificationTest, SegmentIntersectionAgreesWithShapely)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-5, 5);
    std::string input;
    std::vector<std::array<Vector2, 4>> cases;
    for (int c = 0; c < 500; ++c) {
        // Braced lists are evaluated from left to right, so the random coordinates are drawn in a
        // fixed order.
        std::array<Vector2, 4> s{Vector2{coord(rng), coord(rng)}, Vector2{coord(rng), coord(rng)},
                                 Vector2{coord(rng), coord(rng)}, Vector2{coord(rng), coord(rng)}};
        cases.push_back(s);
        for (const Vector2& v : s) {
            zel::test::putNumber(input, v.x);
            zel::test::putNumber(input, v.y);
        }
        input += "\n";
    }
    int rc = -1;
    // Answer columns: 0 tells whether the segments meet in a point, 1 is the smallest distance
    // from any end point to the other segment, 2 and 3 are the meeting point. Column 1 is what
    // separates clear cases from touching ones.
    const auto answers = zel::test::runShapely(
        "for r in rows:\n"
        "    a = LineString([(r[0], r[1]), (r[2], r[3])]); b = LineString([(r[4], r[5]), (r[6], r[7])])\n"
        "    near = min(a.distance(Point(r[4], r[5])), a.distance(Point(r[6], r[7])), b.distance(Point(r[0], r[1])), b.distance(Point(r[2], r[3])))\n"
        "    x = a.intersection(b)\n"
        "    if x.is_empty or x.geom_type != 'Point': print(0, near, 0, 0)\n"
        "    else: print(1, near, x.x, x.y)\n",
        input, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(answers.size(), cases.size());
    int crossings = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (answers[i][1] < 0.01) continue;  // touching cases are the tolerances' business
        const auto& s = cases[i];
        const SegmentIntersection2D x = segmentIntersection2D(s[0], s[1], s[2], s[3]);
        const bool crosses = answers[i][0] == 1;
        EXPECT_EQ(x.kind, crosses ? 1 : -1) << "case " << i;
        EXPECT_EQ(classifySegmentPair2D(s[0], s[1], s[2], s[3]), crosses ? 1 : -1);
        EXPECT_EQ(classifySegmentPairStrict2D(s[0], s[1], s[2], s[3]), crosses ? 2 : -1);
        // The point is compared only if both sides found a crossing. A disagreement has already
        // been reported by the kind check, which does not stop the loop.
        if (crosses && x.kind == 1) {
            ++crossings;
            EXPECT_NEAR(x.point.x, answers[i][2], 2e-4);
            EXPECT_NEAR(x.point.y, answers[i][3], 2e-4);
        }
    }
    // Without enough real crossings the intersection points would hardly be tested, even if all
    // the codes agreed.
    EXPECT_GT(crossings, 50);
}
