// SingleLine: orientation, arc tessellation (radius and bulge), measures against the geometry of
// circles, areas against the shoelace formula, reversal, copies, moves and the arc caches under threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <thread>

#include "geometry/SingleLine.h"

namespace zel {
namespace {

using VORN::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

SingleLine squareWithArcs(float arc)
{
    SingleLine line;
    line.addPoint({0, 0, 0}, arc);
    line.addPoint({2, 0, 0}, arc);
    line.addPoint({2, 0, 2}, arc);
    line.addPoint({0, 0, 2}, arc);
    line.closed = true;
    return line;
}

double shoelaceXZ(const std::vector<Vector3>& pts)
{
    double a = 0;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        a += double(pts[j].x) * pts[i].z - double(pts[i].x) * pts[j].z;
    return std::fabs(a) / 2;
}

TEST(SingleLine, OrientationFollowsTheCoordinatePlane)
{
    SingleLine xz;
    xz.addPoint({0, 0, 0});
    xz.addPoint({1, 0, 1});
    const Vector3 yToZ = xz.orientation * Vector3::UNIT_Y;
    EXPECT_NEAR(yToZ.z, 1.0f, 1e-6f);

    SingleLine yz;
    yz.addPoint({0, 1, 0});
    yz.addPoint({0, 2, 3});
    EXPECT_NEAR((yz.orientation * Vector3::UNIT_X).z, 1.0f, 1e-6f);

    SingleLine xy;
    xy.addPoint({1, 1, 0});
    xy.addPoint({2, 3, 0});
    EXPECT_EQ(xy.orientation, VORN::Quaternion::IDENTITY);

    // no zero coordinate: the orientation stays as it was
    SingleLine oblique = xy;
    oblique.addPoint({1, 1, 1});
    EXPECT_EQ(oblique.orientation, VORN::Quaternion::IDENTITY);
}

TEST(SingleLine, SquareOfSemicirclesBulgesOutwards)
{
    SingleLine line = squareWithArcs(-1.0f);
    line.buildArcCaches();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line.getArcPoints(i, 24).size(), 11u) << i;
        EXPECT_EQ(line.getArcPoints(i, 6).size(), 2u) << i;
    }
    // the edge (0,0,0) -> (2,0,0) ends at vertex 1: its middle point lies 1 outside the square
    const auto& arc = line.getArcPoints(1, 24);
    EXPECT_NEAR(arc[5].x, 1.0f, 1e-5f);
    EXPECT_NEAR(arc[5].z, -1.0f, 1e-5f);
    EXPECT_EQ(line.getTessellatedPointCount(24), 4 + 44);
    EXPECT_EQ(line.getTessellatedPoints(24).size(), 48u);
}

TEST(SingleLine, TwoPointArcFallsBackToThePlaneNormal)
{
    SingleLine line;
    line.addPoint({0, 0, 0});
    line.addPoint({2, 0, 0}, 1.0f);
    line.buildArcCaches();
    const auto& arc = line.getArcPoints(1, 24);
    ASSERT_FALSE(arc.empty());
    for (const Vector3& p : arc)
        EXPECT_LE(p.z, 1e-6f);
    EXPECT_NEAR(arc[arc.size() / 2].z, -1.0f, 1e-5f);  // bows towards +Y x +X = -Z
}

TEST(SingleLine, AddingAVertexRebuildsArcsWhoseNormalItDecides)
{
    SingleLine line;
    line.addPoint({0, 0, 0});
    line.addPoint({2, 0, 0}, 1.0f);
    line.buildArcCaches();
    EXPECT_LT(line.getArcPoints(1, 24)[5].z, 0.0f);
    // the rest of the line now lies on +Z: a positive radius bows towards it
    line.addPoint({2, 0, 3});
    EXPECT_TRUE(line.cacheStale.load());
    line.buildArcCaches();
    EXPECT_GT(line.getArcPoints(1, 24)[5].z, 0.0f);
}

TEST(SingleLine, RadiusBelowHalfTheChordBecomesASemicircle)
{
    SingleLine a, b;
    a.addPoint({0, 0, 0});
    a.addPoint({2, 0, 0}, 0.5f);
    b.addPoint({0, 0, 0});
    b.addPoint({2, 0, 0}, 1.0f);
    a.buildArcCaches();
    b.buildArcCaches();
    ASSERT_EQ(a.getArcPoints(1, 24).size(), b.getArcPoints(1, 24).size());
    for (size_t k = 0; k < a.getArcPoints(1, 24).size(); ++k)
        EXPECT_NEAR(a.getArcPoints(1, 24)[k].distance(b.getArcPoints(1, 24)[k]), 0.0f, 1e-6f);
}

struct ArcCase {
    float chord;
    float radius;  // signed arc value
    int level;     // segments per circle
};

class RadiusArcs : public ::testing::TestWithParam<ArcCase> {};

// Every point lies r from the centre on the bowed side; the measured length is r * theta within
// the error of the 24-per-circle chords left after the length factor (0.3 %).
TEST_P(RadiusArcs, PointsLieOnTheCircleAndLengthMatches)
{
    const ArcCase c = GetParam();
    SingleLine line;
    line.addPoint({0, 0, 0});
    line.addPoint({c.chord, 0, 0}, c.radius);
    line.buildArcCaches();
    const float r = std::max(std::fabs(c.radius), c.chord / 2);
    const float half = c.chord / 2;
    const float theta = 2 * std::asin(half / r);
    // bow towards -Z for a positive value (normal +Y), so the centre of the minor arc lies +Z
    const float side = c.radius > 0 ? 1.0f : -1.0f;
    const Vector3 centre(half, 0, side * std::sqrt(std::max(0.0f, r * r - half * half)));
    const auto& pts = line.getArcPoints(1, c.level);
    ASSERT_FALSE(pts.empty());
    for (const Vector3& p : pts) {
        EXPECT_NEAR(p.distance(centre), r, r * 2e-6f + 1e-6f);
        EXPECT_LT(side * p.z, 0.0f);
    }
    const float expected = r * theta;
    EXPECT_NEAR(line.getLength(), expected, expected * 0.003f);
    std::vector<float> edges;
    line.getEdgeLengths(edges);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_FLOAT_EQ(edges[0], line.getLength());
    std::vector<float> segments;
    line.getSegmentLengths(segments);
    EXPECT_EQ(segments.size(), line.getArcPoints(1, 24).size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadiusArcs,
                         ::testing::Values(ArcCase{2, 1, 24}, ArcCase{2, -1, 24}, ArcCase{1, 3, 24},
                                           ArcCase{1.9f, -1, 6}, ArcCase{1, -3, 24}, ArcCase{0.2f, 0.15f, 12}, ArcCase{10, 5.5f, 8},
                                           ArcCase{0.01f, -0.02f, 20}));

TEST(SingleLine, BulgeArcsKeepTheirRadiusAndSide)
{
    // bulge 1 = semicircle, 0.4142 = quarter circle, 2.414 = three quarters
    for (float b : {1.0f, -1.0f, 0.41421356f, -2.4142135f}) {
        SingleLine line;
        line.arcMode = 1;
        line.addPoint({0, 0, 0});
        line.addPoint({2, 0, 0}, b);
        line.buildArcCaches();
        const float q = std::atan(std::fabs(b));
        const float R = 1.0f / std::sin(2 * q);
        const auto& pts = line.getArcPoints(1, 24);
        ASSERT_FALSE(pts.empty()) << b;
        // points of one side of the chord, at distance R from a centre on the bisector
        const float side = pts[pts.size() / 2].z > 0 ? 1.0f : -1.0f;
        const float u = std::sqrt(std::max(0.0f, R * R - 1.0f));
        const float cz = std::fabs(b) > 1 ? side * u : -side * u;
        for (const Vector3& p : pts) {
            EXPECT_NEAR(p.distance(Vector3(1, 0, cz)), R, 1e-4f) << b;
            EXPECT_GT(side * p.z, -1e-6f) << b;
        }
        // opposite signs bow to opposite sides
        SingleLine mirrored = line;
        mirrored.vertices[1].arcValue = -b;
        mirrored.markArcsStale();
        mirrored.buildArcCaches();
        EXPECT_LT(mirrored.getArcPoints(1, 24)[pts.size() / 2].z * side, 0.0f) << b;
        const float length = R * 4 * q;
        EXPECT_NEAR(line.getLength(), length, length * 0.003f) << b;
    }
}

TEST(SingleLine, ArcSegmentsForRatio)
{
    EXPECT_EQ(arcSegmentsForRatio(1, 0.01f), 6);
    EXPECT_EQ(arcSegmentsForRatio(1, 0.0100001f), 8);
    EXPECT_EQ(arcSegmentsForRatio(1, 0.03f), 12);
    EXPECT_EQ(arcSegmentsForRatio(1, 0.05f), 16);
    EXPECT_EQ(arcSegmentsForRatio(1, 0.08f), 20);
    EXPECT_EQ(arcSegmentsForRatio(1, 0.13f), 24);
    EXPECT_EQ(arcSegmentsForRatio(1, 0.2f), 26);
    EXPECT_EQ(arcSegmentsForRatio(1, 0), 26);
    EXPECT_EQ(arcSegmentsForRatio(1, -0.05f), 26);
    EXPECT_EQ(arcSegmentsForRatio(0, 0), 26);
}

TEST(SingleLine, ArcPointLevelsByCount)
{
    SingleLine line = squareWithArcs(-1.0f);
    line.buildArcCaches();
    const std::pair<int, size_t> cases[] = {{30, 11}, {24, 11}, {23, 9}, {20, 9}, {19, 7},
                                             {12, 5}, {11, 3}, {8, 3},  {7, 2},  {-1, 11}};
    for (auto [count, points] : cases)
        EXPECT_EQ(line.getArcPoints(1, count).size(), points) << count;
    line.vertices[1].segmentsPerCircle = 8;
    EXPECT_EQ(line.getArcPoints(1, -1).size(), 3u);
    EXPECT_TRUE(line.getArcPoints(7, 24).empty());
    EXPECT_TRUE(line.getArcPoints(-3, -1).empty());
}

TEST(SingleLine, AreaOfOpenAndClosedSquares)
{
    SingleLine square;
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1), Vector3(0, 0, 1)})
        square.addPoint(p);
    EXPECT_EQ(square.getArea(), 0.0f);
    square.closed = true;
    EXPECT_FLOAT_EQ(square.getArea(), 1.0f);
    square.reverse();
    EXPECT_FLOAT_EQ(square.getArea(), 1.0f);
}

TEST(SingleLine, AreaEqualsShoelaceOnRandomSimplePolygons)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> radius(1, 5);
    for (int trial = 0; trial < 50; ++trial) {
        SingleLine line;
        const int n = 3 + trial * 3;
        for (int k = 0; k < n; ++k) {
            const float a = 2 * kPi * float(k) / float(n);
            const float r = radius(rng);
            line.addPoint({10 + r * std::cos(a), 0, -3 + r * std::sin(a)});
        }
        line.closed = true;
        std::vector<Vector3> pts;
        for (const auto& v : line.vertices)
            pts.push_back(v.position());
        EXPECT_NEAR(line.getArea(), shoelaceXZ(pts), shoelaceXZ(pts) * 1e-5) << trial;
    }
}

TEST(SingleLine, AreaOfArcOutlineEqualsShoelaceOfItsPoints)
{
    SingleLine line = squareWithArcs(-1.0f);
    const float area = line.getArea();
    EXPECT_NEAR(area, shoelaceXZ(line.getTessellatedPoints(24)), 1e-4);
    EXPECT_NEAR(area, 4 + 2 * kPi, 0.1f);  // the inscribed polygon is slightly smaller
}

TEST(SingleLine, ReverseGivesTheTessellationBackwards)
{
    SingleLine line;
    line.addPoint({0, 0, 0});
    line.addPoint({2, 0, 0}, -1.0f);
    line.addPoint({3, 0, 1});
    line.addPoint({3, 0, 3}, 0.8f);
    line.addPoint({0, 0, 2}, -2.0f);
    line.buildArcCaches();
    const auto before = line.getTessellatedPoints(24);
    SingleLine reversed = line;
    reversed.reverse();
    EXPECT_TRUE(reversed.cacheStale.load());
    reversed.buildArcCaches();
    const auto after = reversed.getTessellatedPoints(24);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_NEAR(after[k].distance(before[before.size() - 1 - k]), 0.0f, 1e-5f) << k;
}

TEST(SingleLine, ReversedBulgesStayOnTheirSide)
{
    for (bool closed : {false, true}) {
        SingleLine line;
        line.arcMode = 1;
        line.addPoint({0, 0, 0});
        line.addPoint({2, 0, 0}, 1.0f);
        line.addPoint({3, 0, 1}, -0.4f);
        line.addPoint({3, 0, 3});
        line.addPoint({0, 0, 2}, 2.0f);
        line.vertices[0].arcValue = closed ? 0.3f : 0.0f;
        line.closed = closed;
        line.buildArcCaches();
        const auto before = line.getTessellatedPoints(24);
        SingleLine reversed = line;
        reversed.reverse();
        reversed.buildArcCaches();
        const auto after = reversed.getTessellatedPoints(24);
        ASSERT_EQ(after.size(), before.size());
        // closed lines start at another vertex after the reversal: compare as rings
        const size_t n = before.size();
        size_t shift = 0;
        while (shift < n && after[shift].distance(before[n - 1]) > 1e-5f)
            ++shift;
        ASSERT_LT(shift, n);
        for (size_t k = 0; k < n; ++k)
            EXPECT_NEAR(after[(shift + k) % n].distance(before[n - 1 - k]), 0.0f, 1e-4f) << closed << " " << k;
    }
}

TEST(SingleLine, EdgeOfTessellatedSegment)
{
    SingleLine line = squareWithArcs(-1.0f);
    line.buildArcCaches();
    // points: 0-10 arc of v0, 11 v0, 12-22 arc of v1, 23 v1, ..., 47 v3
    EXPECT_EQ(line.edgeOfTessellatedSegment(0, 24), 0);
    EXPECT_EQ(line.edgeOfTessellatedSegment(11, 24), 0);
    EXPECT_EQ(line.edgeOfTessellatedSegment(12, 24), 0);
    EXPECT_EQ(line.edgeOfTessellatedSegment(22, 24), 0);
    EXPECT_EQ(line.edgeOfTessellatedSegment(23, 24), 1);
    EXPECT_EQ(line.edgeOfTessellatedSegment(46, 24), 2);
    EXPECT_EQ(line.edgeOfTessellatedSegment(47, 24), 3);
    EXPECT_EQ(line.edgeOfTessellatedSegment(100, 24), 3);

    // The table of all segments in one walk says what each single look-up says: open and
    // closed lines, arcs on some vertices (the first one's counting only when closed), counts
    // past the end.
    for (bool closed : {true, false})
        for (int arcs : {0b0000, 0b1111, 0b0101, 0b1010, 0b0001}) {
            SingleLine mixed;
            for (int v = 0; v < 4; ++v)
                mixed.addPoint({float(v % 2 ? 2 : 0) + float(v), 0, float(v / 2 * 2)}, (arcs >> v) & 1 ? -0.5f : 0.0f);
            mixed.closed = closed;
            mixed.buildArcCaches();
            for (int segments : {12, 24}) {
                const int count = mixed.getTessellatedPointCount(segments) + 3;
                const std::vector<int> table = mixed.edgesOfTessellatedSegments(count, segments);
                ASSERT_EQ(table.size(), size_t(count));
                for (int k = 0; k < count; ++k)
                    EXPECT_EQ(table[size_t(k)], mixed.edgeOfTessellatedSegment(k, segments)) << closed << arcs << " " << k;
            }
        }
}

TEST(SingleLine, CopiesTakeOnlyValidCaches)
{
    SingleLine line = squareWithArcs(-1.0f);
    SingleLine staleCopy = line;
    EXPECT_TRUE(staleCopy.cacheStale.load());
    EXPECT_TRUE(staleCopy.getArcPoints(1, 24).empty());
    line.buildArcCaches();
    line.displayFlags = 0x1C05;
    SingleLine copy = line;
    EXPECT_FALSE(copy.cacheStale.load());
    EXPECT_EQ(copy.getArcPoints(1, 24).size(), 11u);
    EXPECT_EQ(copy.displayFlags, 5u);
}

TEST(SingleLine, SwapExchangesLinesAndCaches)
{
    SingleLine a = squareWithArcs(-1.0f);
    a.buildArcCaches();
    SingleLine b;
    b.addPoint({5, 0, 5});
    b.kind = 16;
    a.swap(b);
    EXPECT_EQ(a.vertices.size(), 1u);
    EXPECT_EQ(a.kind, 16);
    EXPECT_EQ(b.vertices.size(), 4u);
    EXPECT_FALSE(b.cacheStale.load());
    EXPECT_EQ(b.getArcPoints(1, 24).size(), 11u);
    // a held busy flag keeps the caches where they are and marks both lines stale
    b.cacheBusy = 1;
    a.swap(b);
    b.cacheBusy = 0;
    EXPECT_EQ(a.vertices.size(), 4u);
    EXPECT_TRUE(a.cacheStale.load());
}

TEST(SingleLine, SetKindThreeDerivesTheCentre)
{
    SingleLine line;
    line.addPoint({1, 5, 2});
    line.addPoint({3, 5, 6});
    line.setKind(3);
    EXPECT_EQ(line.centre, Vector3(2, 0, 4));
    line.centre = {9, 9, 9};
    line.setKind(3);
    EXPECT_EQ(line.centre, Vector3(9, 9, 9));
}

TEST(SingleLine, SignedAngle)
{
    EXPECT_FLOAT_EQ(signedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), kPi / 2);
    EXPECT_FLOAT_EQ(signedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, -1}), -kPi / 2);
    EXPECT_FLOAT_EQ(signedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, 0}), kPi / 2);
    EXPECT_FLOAT_EQ(signedAngle({1, 0, 0}, {-2, 0, 0}, {0, 0, -1}), kPi);
    EXPECT_FLOAT_EQ(signedAngle({1, 0, 0}, {3, 0, 0}, {0, 0, -1}), 0.0f);
    EXPECT_EQ(signedAngle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), 0.0f);
}

// measureLength gives getLength's value bit for bit, from valid caches and from stale ones, and
// leaves the line as it was (stale caches stay stale and empty).
TEST(SingleLine, MeasureLengthEqualsGetLengthWithoutTouchingTheLine)
{
    std::mt19937 rng(4711);
    auto coordinate = [&] { return float(int(rng() % 2001) - 1000) / 997.0f; };
    for (int round = 0; round < 300; ++round) {
        SingleLine line;
        const int count = 1 + int(rng() % 9);
        for (int k = 0; k < count; ++k) {
            const float arc = rng() % 3 == 0 ? 0.0f : coordinate();
            line.addPoint({coordinate(), rng() % 4 == 0 ? coordinate() : 0.0f, coordinate()}, arc);
        }
        line.closed = rng() % 2 == 0;
        line.arcMode = uint8_t(rng() % 2);
        line.markArcsStale();
        SingleLine copy = line;
        const float expected = copy.getLength();
        EXPECT_EQ(line.measureLength(), expected) << "round " << round << ", stale caches";
        if (line.hasArcEdges()) {
            EXPECT_TRUE(line.cacheStale.load()) << round;
            EXPECT_TRUE(line.arcCaches[0].empty()) << round;
        }
        line.buildArcCaches();
        EXPECT_EQ(line.measureLength(), expected) << "round " << round << ", valid caches";
    }
}

// A seeded line of straight and arc edges (radius or bulge mode, open or closed).
SingleLine seededLine(std::mt19937& rng)
{
    auto coordinate = [&] { return float(int(rng() % 2001) - 1000) / 997.0f; };
    SingleLine line;
    const int count = 2 + int(rng() % 8);
    for (int k = 0; k < count; ++k) {
        const float arc = rng() % 3 == 0 ? 0.0f : coordinate();
        line.addPoint({coordinate(), rng() % 4 == 0 ? coordinate() : 0.0f, coordinate()}, arc);
    }
    line.closed = rng() % 2 == 0;
    line.arcMode = uint8_t(rng() % 2);
    line.markArcsStale();
    return line;
}

// getLength of the line as it stands (a copy keeps the caches only when they are valid), in its
// first form: the caches built when stale, then the edges summed on them afresh.
float lengthAsGetLengthGives(const SingleLine& line)
{
    SingleLine copy = line;
    copy.buildArcCaches();
    return copy.lengthOnCaches();
}

// The length kept beside the caches never outlives an edit: after each kind of edit, made on a
// line whose length was measured (from valid or stale caches), measureLength gives getLength's
// value bit for bit, and the same value again; edits that keep the caches in step with the
// vertices also give the value of caches built afresh.
TEST(SingleLine, MeasuredLengthFollowsEveryEdit)
{
    struct Edit {
        const char* name;
        bool cachesFollow;  // the caches, once built, match the edited vertices
        std::function<void(SingleLine&, std::mt19937&)> apply;
    };
    auto coordinate = [](std::mt19937& rng) { return float(int(rng() % 2001) - 1000) / 997.0f; };
    auto anyVertex = [](SingleLine& line, std::mt19937& rng) -> SingleLine::Vertex& {
        return line.vertices[rng() % line.vertices.size()];
    };
    auto measuredOther = [](std::mt19937& rng) {
        SingleLine other = seededLine(rng);
        if (rng() % 2 == 0) other.buildArcCaches();
        other.measureLength();
        return other;
    };
    const std::vector<Edit> edits = {
        {"straight point added", true, [&](SingleLine& l, std::mt19937& r) { l.addPoint({coordinate(r), 0, coordinate(r)}); }},
        {"arc point added", true,
         [&](SingleLine& l, std::mt19937& r) { l.addPoint({coordinate(r), 0, coordinate(r)}, coordinate(r)); }},
        {"vertex moved and marked", true,
         [&](SingleLine& l, std::mt19937& r) {
             anyVertex(l, r).x += 0.25f;
             l.markArcsStale();
         }},
        {"vertex moved unmarked", false, [&](SingleLine& l, std::mt19937& r) { anyVertex(l, r).z -= 0.5f; }},
        {"arc value changed and marked", true,
         [&](SingleLine& l, std::mt19937& r) {
             anyVertex(l, r).arcValue = coordinate(r);
             l.markArcsStale();
         }},
        {"arc mode changed and rebuilt", true,
         [&](SingleLine& l, std::mt19937&) {
             l.arcMode = uint8_t(l.arcMode ^ 1);
             l.markArcsStale();
             l.buildArcCaches();
         }},
        {"marked stale and rebuilt", true,
         [&](SingleLine& l, std::mt19937&) {
             l.markArcsStale();
             l.buildArcCaches();
         }},
        {"closed toggled unmarked", false, [&](SingleLine& l, std::mt19937&) { l.closed = !l.closed; }},
        {"reversed", true, [&](SingleLine& l, std::mt19937&) { l.reverse(); }},
        {"copy assigned", true,
         [&](SingleLine& l, std::mt19937& r) {
             const SingleLine other = measuredOther(r);
             l = other;
         }},
        {"copy constructed", true, [&](SingleLine& l, std::mt19937& r) {
             const SingleLine other = measuredOther(r);
             SingleLine copy(other);
             l.swap(copy);
         }},
        {"move assigned", true, [&](SingleLine& l, std::mt19937& r) { l = measuredOther(r); }},
        {"moved from", true,
         [&](SingleLine& l, std::mt19937& r) {
             SingleLine other = measuredOther(r);
             SingleLine moved(std::move(l));
             l = std::move(other);
             other = std::move(moved);
             other.measureLength();
         }},
        {"swapped", true,
         [&](SingleLine& l, std::mt19937& r) {
             SingleLine other = measuredOther(r);
             l.swap(other);
         }},
        {"swapped while the other is busy", true,
         [&](SingleLine& l, std::mt19937& r) {
             SingleLine other = measuredOther(r);
             other.cacheBusy = 1;
             l.swap(other);
             other.cacheBusy = 0;
         }},
    };
    std::mt19937 rng(9217);
    for (int round = 0; round < 120; ++round)
        for (const Edit& edit : edits) {
            SingleLine line = seededLine(rng);
            if (rng() % 3 != 0) line.buildArcCaches();
            line.measureLength();
            edit.apply(line, rng);
            if (rng() % 2 == 0) line.buildArcCaches();
            const float expected = lengthAsGetLengthGives(line);
            EXPECT_EQ(line.measureLength(), expected) << edit.name << ", round " << round;
            EXPECT_EQ(line.measureLength(), expected) << edit.name << ", round " << round << ", measured again";
            // getLength keeps the same value beside the caches and gives it again after the edit.
            SingleLine kept = line;
            EXPECT_EQ(kept.getLength(), expected) << edit.name << ", round " << round << ", getLength";
            EXPECT_EQ(kept.getLength(), expected) << edit.name << ", round " << round << ", getLength again";
            edit.apply(kept, rng);
            EXPECT_EQ(kept.getLength(), lengthAsGetLengthGives(kept)) << edit.name << ", round " << round << ", edited after getLength";
            if (edit.cachesFollow) {
                SingleLine fresh = line;
                fresh.cacheStale = true;
                EXPECT_EQ(fresh.getLength(), expected) << edit.name << ", round " << round << ", fresh caches";
            }
        }
}

// Threads measuring a shared line while others build its caches all get getLength's value.
TEST(SingleLine, ThreadsMeasureWhileOthersBuild)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 40; ++round) {
        SingleLine line = seededLine(rng);
        const float expected = lengthAsGetLengthGives(line);
        std::atomic<int> ready{0};
        std::vector<float> results(8, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < 8) {
                }
                results[size_t(t)] = t % 2 == 0 ? line.measureLength() : line.getLength();
                if (t % 2 == 0) results[size_t(t)] = line.measureLength();
            });
        for (auto& th : threads)
            th.join();
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ(results[size_t(t)], expected) << "round " << round << ", thread " << t;
    }
}

// The busy flag held by a thread that only reads the caches (a copy or a measure of a stale
// line lets go without building): a thread waiting on it builds the caches itself afterwards
// rather than take the stale ones as built.
TEST(SingleLine, WaitingForAReaderStillBuildsTheCaches)
{
    for (int round = 0; round < 20; ++round) {
        SingleLine line = squareWithArcs(-1.0f);
        const float expected = lengthAsGetLengthGives(line);
        line.cacheBusy = 1;  // a reader holds the flag
        std::atomic<bool> started{false};
        float measured = 0;
        std::thread waiting([&] {
            started = true;
            measured = line.getLength();
        });
        while (!started)
            std::this_thread::yield();
        for (int k = 0; k < 1000; ++k)
            std::this_thread::yield();
        line.cacheBusy = 0;  // the reader lets go, the caches still stale
        waiting.join();
        EXPECT_EQ(measured, expected) << round;
        EXPECT_FALSE(line.cacheStale.load()) << round;
    }
}

// Threads sharing a line with stale caches all measure it: none may read the caches while
// another one is still building them.
TEST(SingleLine, ThreadsNeverMeasureHalfBuiltCaches)
{
    SingleLine line;
    for (int k = 0; k < 4000; ++k)
        line.addPoint({float(k), 0, float(k % 2)}, k % 3 == 0 ? 0.0f : -0.9f);
    SingleLine reference = line;
    const float expected = reference.getLength();
    for (int round = 0; round < 10; ++round) {
        SingleLine shared = line;
        ASSERT_TRUE(shared.cacheStale.load());
        std::atomic<int> ready{0};
        std::vector<float> results(6, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < 6) {
                }
                results[size_t(t)] = shared.getLength();
            });
        for (auto& th : threads)
            th.join();
        for (float r : results)
            EXPECT_EQ(r, expected) << "round " << round;
    }
}

// The plane normal of each arc edge by the plain edge-by-edge search: the first vertex off the
// chord's line after the edge, then before it, else the line's plane.
Vector3 searchedNormal(const SingleLine& line, int i)
{
    const int n = int(line.vertices.size());
    const int si = i == 0 ? n - 1 : i - 1;
    const Vector3 E = line.vertices[size_t(i)].position();
    const Vector3 D = (E - line.vertices[size_t(si)].position()).normalisedCopy();
    auto off = [&](int k, Vector3& N) {
        const Vector3 cr = D.crossProduct((line.vertices[size_t(k)].position() - E).normalisedCopy());
        if (cr.squaredLength() <= 1e-6f)
            return false;
        N = cr.normalisedCopy();
        return true;
    };
    Vector3 N;
    for (int k = i + 1; k < n; ++k)
        if (off(k, N))
            return N;
    for (int k = si - 1; k >= 0; --k)
        if (off(k, N))
            return N;
    return line.orientation.Inverse() * Vector3::UNIT_Z;
}

struct NormalCase {
    const char* name;
    std::vector<Vector3> points;
    bool closed;
};

class PlaneNormals : public ::testing::TestWithParam<NormalCase> {};

// The caches find each edge's normal without walking the same collinear vertices again for every
// edge; the arcs are those of the edge-by-edge search, in both arc modes.
TEST_P(PlaneNormals, ArcsMatchTheEdgeByEdgeSearch)
{
    const NormalCase& c = GetParam();
    for (uint8_t mode : {uint8_t(0), uint8_t(1)}) {
        SingleLine line;
        line.arcMode = mode;
        for (size_t k = 0; k < c.points.size(); ++k)
            line.addPoint(c.points[k], (k % 3 == 2 ? -1.0f : 1.0f) * (mode ? 0.4f : 0.7f));
        line.closed = c.closed;
        line.buildArcCaches();
        const int n = int(line.vertices.size());
        for (int i = c.closed ? 0 : 1; i < n; ++i) {
            const int si = i == 0 ? n - 1 : i - 1;
            const Vector3 S = line.vertices[size_t(si)].position();
            const Vector3 E = line.vertices[size_t(i)].position();
            if (S == E) {
                EXPECT_TRUE(line.getArcPoints(i, 24).empty()) << i;
                continue;
            }
            const Vector3 N = searchedNormal(line, i);
            std::vector<Vector3> expected;
            const float value = line.vertices[size_t(i)].arcValue;
            if (mode == 0)
                tessellateArcByRadius(S, (E - S) / (E - S).length(), N, (E - S).length(), value, 24, expected);
            else
                tessellateArcByBulge(S, E, N, value, 24, expected);
            const auto& arc = line.getArcPoints(i, 24);
            ASSERT_EQ(arc.size(), expected.size()) << "mode " << int(mode) << " edge " << i;
            for (size_t k = 0; k < arc.size(); ++k)
                EXPECT_LT(arc[k].distance(expected[k]), 1e-6f) << "mode " << int(mode) << " edge " << i;
        }
    }
}

std::vector<Vector3> alongX(int count, float from = 0, float y = 0, float z = 0)
{
    std::vector<Vector3> points;
    for (int k = 0; k < count; ++k)
        points.emplace_back(from + float(k), y, z);
    return points;
}

std::vector<Vector3> joined(std::vector<Vector3> a, const std::vector<Vector3>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlaneNormals,
    ::testing::Values(
        NormalCase{"AllOnOneLine", alongX(40), false},
        NormalCase{"OneLineThenATurn", joined(alongX(30), {{29, 0, 5}, {20, 0, 5}}), false},
        NormalCase{"ATurnThenOneLine", joined({{0, 0, -4}}, alongX(30)), false},
        NormalCase{"BackAlongItself", joined(joined(alongX(10), {{5, 0, 0}, {2, 0, 0}, {12, 0, 0}}), {{12, 0, 3}}),
                   false},
        NormalCase{"RepeatedVertices", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 2, 0}},
                   false},
        NormalCase{"ClosedWithPointsOnItsSides",
                   {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {3, 0, 2}, {2, 0, 2}, {1, 0, 2}, {0, 0, 2}},
                   true},
        NormalCase{"ClosedOnOneLine", alongX(6), true},
        NormalCase{"NotInOnePlane",
                   {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {4, 0, 3}, {4, 0, 4}},
                   false}),
    [](const ::testing::TestParamInfo<NormalCase>& p) { return std::string(p.param.name); });

// Radii and bulges that are not finite numbers draw no arc: the edge measures its chord (an arc
// edge without points), nothing becomes infinite or undefined.
TEST(SingleLine, NonFiniteArcValuesDrawNoArc)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (uint8_t mode : {uint8_t(0), uint8_t(1)})
        for (float bad : {nan, inf, -inf}) {
            std::vector<Vector3> points;
            tessellateArcByRadius({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, bad, 24, points);
            tessellateArcByBulge({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, bad, 24, points);
            EXPECT_TRUE(points.empty());

            SingleLine line;
            line.arcMode = mode;
            line.addPoint({0, 0, 0});
            line.addPoint({2, 0, 0}, bad);
            line.addPoint({2, 0, 2}, bad);
            const float length = line.getLength();
            EXPECT_NEAR(length, 4 * SingleLine::kArcLengthFactor, 1e-5f) << int(mode) << " " << bad;
            EXPECT_EQ(line.getTessellatedPoints(24).size(), 3u);
        }
}


// Every level's points of every vertex, the counts and the length, as read from the line.
struct ArcReadings {
    std::vector<std::vector<Vector3>> points;
    std::vector<int> counts;
    float length = 0;
};

// A line of the same vertices, closed flag, arc mode and orientation, its caches built.
SingleLine builtAfresh(const SingleLine& line)
{
    SingleLine built;
    built.vertices = line.vertices;
    built.closed = line.closed;
    built.arcMode = line.arcMode;
    built.orientation = line.orientation;
    built.buildArcCaches();
    return built;
}

ArcReadings readingsOf(const SingleLine& line)
{
    ArcReadings r;
    for (int level = 0; level < SingleLine::kCacheLevels; ++level) {
        const int segments = SingleLine::kLevelSegments[level];
        for (int i = 0; i < int(line.vertices.size()); ++i)
            r.points.push_back(line.getArcPoints(i, segments));
        r.counts.push_back(line.getTessellatedPointCount(segments));
    }
    r.length = line.measureLength();
    return r;
}

void expectSameReadings(const ArcReadings& a, const ArcReadings& b, const std::string& where)
{
    ASSERT_EQ(a.points.size(), b.points.size()) << where;
    for (size_t k = 0; k < a.points.size(); ++k) {
        ASSERT_EQ(a.points[k].size(), b.points[k].size()) << where << " entry " << k;
        for (size_t j = 0; j < a.points[k].size(); ++j) {
            EXPECT_EQ(std::memcmp(&a.points[k][j], &b.points[k][j], sizeof(Vector3)), 0) << where << " entry " << k;
        }
    }
    EXPECT_EQ(a.counts, b.counts) << where;
    EXPECT_EQ(std::bit_cast<uint32_t>(a.length), std::bit_cast<uint32_t>(b.length)) << where;
}

// The levels kept in one block made on first use read as the six maps did: through random
// copies, copy and move assignments, swaps (free and with a busy flag held), stale marks and
// builds, each line reads (valid caches) what a line built afresh from its vertices reads, bit
// for bit, and a line whose caches are stale after a copy or were moved away reads no points.
TEST(SingleLine, CacheBlockFollowsCopiesMovesAndSwaps)
{
    std::mt19937 rng(20261231);
    auto fresh = [](const SingleLine& line) { return readingsOf(builtAfresh(line)); };
    auto noPoints = [](const SingleLine& line) {
        for (int level = 0; level < SingleLine::kCacheLevels; ++level)
            if (!line.arcCaches[level].empty())
                return false;
        return true;
    };
    for (int round = 0; round < 60; ++round) {
        SingleLineList pool;
        for (int k = 0; k < 6; ++k) {
            SingleLine line = rng() % 4 == 0 ? SingleLine() : seededLine(rng);
            if (rng() % 3 == 0)
                for (auto& v : line.vertices)
                    v.arcValue = 0;  // no arcs: no block is ever made
            if (rng() % 2 == 0)
                line.buildArcCaches();
            pool.push_back(std::move(line));
        }
        for (int step = 0; step < 40; ++step) {
            const size_t a = rng() % pool.size(), b = rng() % pool.size();
            const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
            switch (rng() % 7) {
            case 0: {
                const bool stale = pool[b].cacheStale.load();
                SingleLine copy(pool[b]);
                EXPECT_EQ(copy.cacheStale.load(), stale) << where;
                if (stale)
                    EXPECT_TRUE(noPoints(copy)) << where;
                else
                    expectSameReadings(readingsOf(copy), readingsOf(pool[b]), where + " copy");
                pool[a] = std::move(copy);
                break;
            }
            case 1:
                pool[a] = pool[b];
                break;
            case 2:
                if (a != b) {
                    pool[a] = std::move(pool[b]);
                    EXPECT_TRUE(pool[b].cacheStale.load()) << where;
                    EXPECT_TRUE(noPoints(pool[b])) << where;
                }
                break;
            case 3:
                pool[a].swap(pool[b]);
                break;
            case 4:
                // Both lines carry arcs, so both are marked stale (a line without arcs keeps its
                // caches, then read against vertices they were not built from).
                if (a != b && pool[a].hasArcEdges() && pool[b].hasArcEdges()) {
                    pool[b].cacheBusy = 1;
                    pool[a].swap(pool[b]);
                    pool[b].cacheBusy = 0;
                }
                break;
            case 5:
                pool[a].markArcsStale();
                break;
            default:
                pool[a].buildArcCaches();
                break;
            }
            for (size_t k = 0; k < pool.size(); ++k) {
                SingleLine& line = pool[k];
                if (line.cacheStale.load()) {
                    // Stale caches are never read; a measure builds its points aside.
                    EXPECT_EQ(std::bit_cast<uint32_t>(line.measureLength()), std::bit_cast<uint32_t>(fresh(line).length))
                        << where << " line " << k;
                    continue;
                }
                expectSameReadings(readingsOf(line), fresh(line), where + " line " + std::to_string(k));
                if (!line.hasArcEdges()) {
                    EXPECT_TRUE(noPoints(line)) << where << " line " << k;
                }
            }
        }
    }
}

// A random line of every field's kind; the same seed makes the same line.
SingleLine randomLine(std::mt19937& rng)
{
    SingleLine line;
    const int n = int(rng() % 7);
    for (int k = 0; k < n; ++k)
        line.addPoint({float(int(rng() % 2001) - 1000) / 8, 0, float(int(rng() % 2001) - 1000) / 8},
                      rng() % 3 ? 0.0f : float(int(rng() % 201) - 100) / 100);
    line.closed = rng() % 2;
    line.isCircle = rng() % 5 == 0;
    line.arcMode = uint8_t(rng() % 2);
    line.kind = int32_t(rng() % 4);
    line.centre = Vector3(float(rng() % 100), 0, float(rng() % 100));
    line.orientation = VORN::Quaternion(float(rng() % 10) / 10, 0.5f, float(rng() % 7) / 7, 0.25f);
    if (rng() % 2)
        line.refName = "ref" + std::to_string(rng() % 1000) + std::string(rng() % 2 ? 30 : 0, 'x');
    if (rng() % 3 == 0)
        line.refName2 = "second" + std::to_string(rng() % 1000);
    line.sweepRadius = float(rng() % 50) / 4;
    line.displayFlags = uint32_t(rng() % 0x2000);
    line.sketchId = int32_t(rng() % 9) - 1;
    // Some lines carry built caches and a measured length, some stale ones.
    if (rng() % 2) {
        line.buildArcCaches();
        line.measureLength();
    }
    if (rng() % 4 == 0)
        line.markArcsStale();
    return line;
}

void expectSameLineState(SingleLine& a, SingleLine& b, const std::string& where)
{
    ASSERT_EQ(a.vertices.size(), b.vertices.size()) << where;
    // memcmp takes no null pointer, not even for no bytes: an empty list has none to compare.
    if (!a.vertices.empty())
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(SingleLine::Vertex)), 0)
            << where;
    EXPECT_EQ(std::memcmp(&a.orientation, &b.orientation, sizeof a.orientation), 0) << where;
    EXPECT_EQ(std::memcmp(&a.centre, &b.centre, sizeof a.centre), 0) << where;
    EXPECT_EQ(a.closed, b.closed) << where;
    EXPECT_EQ(a.isCircle, b.isCircle) << where;
    EXPECT_EQ(a.kind, b.kind) << where;
    EXPECT_EQ(a.refName, b.refName) << where;
    EXPECT_EQ(a.refName2, b.refName2) << where;
    EXPECT_EQ(std::bit_cast<uint32_t>(a.sweepRadius), std::bit_cast<uint32_t>(b.sweepRadius)) << where;
    EXPECT_EQ(a.displayFlags, b.displayFlags) << where;
    EXPECT_EQ(a.arcMode, b.arcMode) << where;
    EXPECT_EQ(a.sketchId, b.sketchId) << where;
    EXPECT_EQ(a.cacheBusy.load(), b.cacheBusy.load()) << where;
    EXPECT_EQ(a.cacheStale.load(), b.cacheStale.load()) << where;
    for (int level = 0; level < SingleLine::kCacheLevels; ++level) {
        const SingleLine::ArcCache &ca = a.arcCaches[level], &cb = b.arcCaches[level];
        ASSERT_EQ(ca.size(), cb.size()) << where;
        for (auto ia = ca.begin(), ib = cb.begin(); ia != ca.end(); ++ia, ++ib) {
            ASSERT_EQ(ia->first, ib->first) << where;
            ASSERT_EQ(ia->second.size(), ib->second.size()) << where;
            if (!ia->second.empty())
                EXPECT_EQ(std::memcmp(ia->second.data(), ib->second.data(), ia->second.size() * sizeof(Vector3)), 0)
                    << where;
        }
    }
    // The kept length (read while the caches are valid) and the one measured anew agree.
    EXPECT_EQ(std::bit_cast<uint32_t>(a.measureLength()), std::bit_cast<uint32_t>(b.measureLength())) << where;
}

// The move constructor takes each field over as it is made; the first form, a default line
// assigned from the source, is the oracle: the made lines and the lines left behind agree.
TEST(SingleLineMoves, MoveConstructionMatchesAssigningOverADefaultLine)
{
    for (unsigned seed = 0; seed < 400; ++seed) {
        std::mt19937 ra(seed), rb(seed);
        SingleLine sourceA = randomLine(ra), sourceB = randomLine(rb);
        const std::string where = "seed " + std::to_string(seed);
        SingleLine made(std::move(sourceA));
        SingleLine assigned;
        assigned = std::move(sourceB);
        expectSameLineState(made, assigned, where);
        expectSameLineState(sourceA, sourceB, where + " (left behind)");
    }
}

// A line of random vertices (some repeated, some on one line, arc values now and then not
// finite) for the level-by-level fill: empty, one vertex, or up to a dozen.
SingleLine levelFillLine(std::mt19937& rng)
{
    auto coordinate = [&] { return float(int(rng() % 2001) - 1000) / 997.0f; };
    SingleLine line;
    const int count = int(rng() % 13);
    const bool onOneLine = rng() % 6 == 0;
    for (int k = 0; k < count; ++k) {
        float arc = rng() % 3 == 0 ? 0.0f : coordinate();
        if (rng() % 25 == 0)
            arc = rng() % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        Vector3 p(coordinate(), rng() % 4 == 0 ? coordinate() : 0.0f, coordinate());
        if (onOneLine)
            p = Vector3(float(k) * 0.25f, 0, float(k) * 0.5f);
        if (k > 0 && rng() % 6 == 0)
            p = line.vertices.back().position();  // a zero-length edge
        line.addPoint(p, arc);
    }
    line.closed = rng() % 2 == 0;
    line.arcMode = uint8_t(rng() % 2);
    if (rng() % 3 == 0)
        line.orientation = VORN::Quaternion(0.5f, 0.5f, float(rng() % 7) / 7, 0.25f);
    line.markArcsStale();
    return line;
}

void expectSameLevel(const SingleLine::ArcCache& a, const SingleLine::ArcCache& b, const std::string& where)
{
    ASSERT_EQ(a.size(), b.size()) << where;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        ASSERT_EQ(ia->first, ib->first) << where;
        ASSERT_EQ(ia->second.size(), ib->second.size()) << where << " vertex " << ia->first;
        if (!ia->second.empty())
            EXPECT_EQ(std::memcmp(ia->second.data(), ib->second.data(), ia->second.size() * sizeof(Vector3)), 0)
                << where << " vertex " << ia->first;
    }
}

// The six levels as the build of all six at once makes them; the line's own caches are built
// (their levels left to fill on first read).
SingleLine::ArcCacheLevels everyLevelOf(SingleLine& line)
{
    SingleLine::ArcCacheLevels every;
    line.buildEveryLevelInto(every);
    line.buildArcCaches();
    return every;
}

// Levels filled on their first read hold what the build of all six at once put there, bit for
// bit, whatever order they are read in and whether they are read on the line, on a copy made
// after some levels were filled, or through the line's point queries; a line without arcs
// reads nothing at any level either way.
TEST(SingleLineArcLevels, FilledOnFirstReadAsTheBuildOfAllSix)
{
    std::mt19937 rng(20270101);
    for (int round = 0; round < 3000; ++round) {
        SingleLine line = levelFillLine(rng);
        const SingleLine::ArcCacheLevels every = everyLevelOf(line);
        const std::string where = "round " + std::to_string(round);
        int order[SingleLine::kCacheLevels] = {0, 1, 2, 3, 4, 5};
        std::shuffle(std::begin(order), std::end(order), rng);
        const int before = int(rng() % (SingleLine::kCacheLevels + 1));
        for (int k = 0; k < before; ++k)
            expectSameLevel(line.arcCaches[order[k]], every[order[k]], where + " level " + std::to_string(order[k]));
        // A copy taken with some levels filled fills the rest itself.
        const SingleLine copy = line;
        for (int k = 0; k < SingleLine::kCacheLevels; ++k) {
            const int level = order[(k + before) % SingleLine::kCacheLevels];
            const std::string at = where + " level " + std::to_string(level);
            expectSameLevel(line.arcCaches[level], every[level], at);
            expectSameLevel(copy.arcCaches[level], every[level], at + " (copy)");
        }
        // The points and counts read through the line's own queries.
        const SingleLine rebuilt = builtAfresh(line);
        for (int level = 0; level < SingleLine::kCacheLevels; ++level) {
            const int segments = SingleLine::kLevelSegments[level];
            const auto& e = every[level];
            int expectedCount = int(line.vertices.size());
            for (const auto& [i, points] : e)
                if (line.vertices[size_t(i)].arcValue != 0 && (i > 0 || line.closed))
                    expectedCount += int(points.size());
            EXPECT_EQ(rebuilt.getTessellatedPointCount(segments), expectedCount) << where;
            for (int i = 0; i < int(line.vertices.size()); ++i) {
                const auto it = e.find(i);
                const std::vector<Vector3> none;
                const std::vector<Vector3>& want = it == e.end() ? none : it->second;
                const std::vector<Vector3>& got = rebuilt.getArcPoints(i, segments);
                ASSERT_EQ(got.size(), want.size()) << where;
                if (!got.empty())
                    EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(Vector3)), 0) << where;
            }
        }
    }
}

// The tessellated point count as the walk over the level's map gives it: the line's vertex
// count and the points of every entry whose end vertex still carries an arc.
int pointCountByTheMap(const SingleLine& line, int segments)
{
    int count = int(line.vertices.size());
    for (const auto& [i, points] : line.arcCaches[SingleLine::cacheLevelFor(segments)])
        if (i >= 0 && size_t(i) < line.vertices.size() && line.vertices[size_t(i)].arcValue != 0 &&
            (i > 0 || line.closed))
            count += int(points.size());
    return count;
}

// Point counts read the same entries as the walk over the maps, whether a level was filled by a
// read or written through level(), on copies, and after the vertices were edited in place
// without marking the caches stale (arcs cleared or added, vertices dropped, the line opened or
// closed).
TEST(SingleLineArcLevels, PointCountsReadTheMapsEntriesAfterUnmarkedEdits)
{
    std::mt19937 rng(20270102);
    for (int round = 0; round < 3000; ++round) {
        SingleLine line = levelFillLine(rng);
        line.buildArcCaches();
        const std::string where = "round " + std::to_string(round);
        const int level = int(rng() % SingleLine::kCacheLevels);
        const int segments = SingleLine::kLevelSegments[level];
        if (rng() % 4 == 0 && !line.vertices.empty()) {
            // A level written through the map (an entry at vertex 0 too).
            SingleLine::ArcCache& written = line.arcCaches.level(level);
            written[0].assign(size_t(rng() % 3), Vector3(1, 2, 3));
        }
        EXPECT_EQ(line.getTessellatedPointCount(segments), pointCountByTheMap(line, segments)) << where;
        for (int edit = 0; edit < 3; ++edit) {
            switch (rng() % 4) {
            case 0:
                if (!line.vertices.empty())
                    line.vertices[rng() % line.vertices.size()].arcValue = 0;
                break;
            case 1:
                if (!line.vertices.empty())
                    line.vertices[rng() % line.vertices.size()].arcValue = 0.5f;
                break;
            case 2:
                if (!line.vertices.empty())
                    line.vertices.pop_back();
                break;
            default:
                line.closed = !line.closed;
                break;
            }
            EXPECT_EQ(line.getTessellatedPointCount(segments), pointCountByTheMap(line, segments)) << where;
            const SingleLine copy = line;
            EXPECT_EQ(copy.getTessellatedPointCount(segments), pointCountByTheMap(copy, segments)) << where;
        }
    }
}

// Threads that read different levels of one line at once each see the level the build of all
// six makes, and a copy taken meanwhile reads the same.
TEST(SingleLineArcLevels, ReadersFillingLevelsAtOnceSeeWholeLevels)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 40; ++round) {
        SingleLine line = seededLine(rng);
        const SingleLine::ArcCacheLevels every = everyLevelOf(line);
        std::vector<std::thread> threads;
        std::vector<SingleLine::ArcCache> seen(SingleLine::kCacheLevels * 2);
        for (int t = 0; t < SingleLine::kCacheLevels * 2; ++t)
            threads.emplace_back([&, t] { seen[size_t(t)] = line.arcCaches[t % SingleLine::kCacheLevels]; });
        SingleLine copy = line;
        for (std::thread& t : threads)
            t.join();
        for (int t = 0; t < SingleLine::kCacheLevels * 2; ++t)
            expectSameLevel(seen[size_t(t)], every[t % SingleLine::kCacheLevels], "round " + std::to_string(round));
        for (int level = 0; level < SingleLine::kCacheLevels; ++level)
            expectSameLevel(copy.arcCaches[level], every[level], "round " + std::to_string(round) + " (copy)");
    }
}

// A line rebuilt to the same vertices keeps its caches (a bar rebuilt to the same shape), and
// whatever a rebuild changes gets caches built afresh: two lines take the same random edits (the
// vertices written again as a bar's rebuild writes them, a position moved by one step of its
// float, an arc value, the closed flag, the arc mode or the orientation changed, levels read or
// written through the map, copies), one building its caches as they are kept now, the other
// always afresh, the former form; both read the same points, counts and lengths bit for bit
// after every edit, and rewritten lines keep their caches' maps.
TEST(SingleLineArcLevels, KeptCachesReadAsCachesBuiltAfresh)
{
    std::mt19937 rng(20270103);
    int rewritten = 0;
    // From the origin to a unit point the chord's direction is its end point, which is what an
    // edge keeps in bulge mode: the arc mode alone tells the two apart.
    SingleLine unitChord;
    unitChord.addPoint({0, 0, 0});
    unitChord.addPoint({1, 0, 0}, 0.75f);
    unitChord.addPoint({1, 0, 1});
    for (int round = 0; round < 2000; ++round) {
        SingleLine line = round % 10 == 0 ? unitChord : levelFillLine(rng);
        SingleLine former = line;
        const std::string where = "round " + std::to_string(round);
        line.buildArcCaches();
        former.buildArcCachesFirstForm();
        for (int step = 0; step < 12; ++step) {
            const std::string at = where + " step " + std::to_string(step);
            const size_t n = line.vertices.size();
            const size_t v = n ? rng() % n : 0;
            const int edit = int(rng() % 9);
            const auto apply = [&](SingleLine& l) {
                switch (edit) {
                case 0: {
                    // Written again vertex by vertex and marked, as a hoop's rebuild does.
                    const SingleLine::VertexList again = l.vertices;
                    l.vertices.clear();
                    for (const auto& vertex : again)
                        l.vertices.push_back(vertex);
                    break;
                }
                case 1:
                    if (n)
                        l.vertices[v].x = std::nextafter(l.vertices[v].x, 2.0f);
                    break;
                case 2:
                    if (n)
                        l.vertices[v].arcValue = l.vertices[v].arcValue == 0 ? 0.25f : l.vertices[v].arcValue * 0.5f;
                    break;
                case 3: l.closed = !l.closed; break;
                case 4: l.arcMode = uint8_t(1 - l.arcMode); break;
                case 5: l.orientation = VORN::Quaternion(0.5f, 0.25f, 0.5f, 0.75f); break;
                case 6:
                    // A level written through its map: not the edges' any longer.
                    if (n)
                        l.arcCaches.level(int(v % SingleLine::kCacheLevels))[int(v)].assign(2, Vector3(1, 2, 3));
                    break;
                case 7: l = SingleLine(l); break;
                default:
                    // Levels read before the next rebuild, so that some are kept filled.
                    for (int level = 0; level < SingleLine::kCacheLevels; ++level)
                        if (rng() % 2)
                            l.getTessellatedPointCount(SingleLine::kLevelSegments[level]);
                    break;
                }
                l.markArcsStale();
            };
            std::mt19937 twin = rng;
            const SingleLine::ArcCache* before = line.hasArcEdges() ? &line.arcCaches[0] : nullptr;
            apply(line);
            rng = twin;
            apply(former);
            const bool stale = line.cacheStale.load();
            line.buildArcCaches();
            former.buildArcCachesFirstForm();
            if (edit == 0 && stale && before) {
                ++rewritten;
                EXPECT_EQ(&line.arcCaches[0], before) << at << ": the rewritten line's caches were built again";
            }
            expectSameReadings(readingsOf(line), readingsOf(former), at);
            EXPECT_EQ(std::bit_cast<uint32_t>(line.getLength()), std::bit_cast<uint32_t>(former.getLength())) << at;
            for (int level = 0; level < SingleLine::kCacheLevels; ++level)
                expectSameLevel(line.arcCaches[level], former.arcCaches[level], at + " level " + std::to_string(level));
        }
    }
    // Rewritten lines with arcs were met often enough to tell.
    EXPECT_GT(rewritten, 500);
}

// Threads meeting a line rewritten to its former vertices (its caches marked stale, their levels
// partly filled) at once: some measure it, some build and read levels, some copy it and read the
// copy. Each sees what caches built afresh give, whichever of them finds the caches kept.
TEST(SingleLineArcLevels, ThreadsMeetingKeptCachesReadWholeLevels)
{
    std::mt19937 rng(20270104);
    for (int round = 0; round < 60; ++round) {
        SingleLine line = seededLine(rng);
        line.buildArcCaches();
        line.getTessellatedPointCount(SingleLine::kLevelSegments[round % SingleLine::kCacheLevels]);
        SingleLine former = line;
        former.markArcsStale();
        former.buildArcCachesFirstForm();
        const ArcReadings expected = readingsOf(former);
        const SingleLine::VertexList again = line.vertices;
        line.vertices.clear();
        for (const auto& vertex : again)
            line.vertices.push_back(vertex);
        line.markArcsStale();
        constexpr int kThreads = 8;
        std::atomic<int> ready{0};
        std::vector<ArcReadings> seen(kThreads);
        std::vector<float> lengths(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                }
                switch (t % 3) {
                case 0:
                    lengths[size_t(t)] = line.measureLength();
                    lengths[size_t(t)] = line.getLength();
                    seen[size_t(t)] = readingsOf(line);
                    break;
                case 1:
                    line.buildArcCaches();
                    seen[size_t(t)] = readingsOf(line);
                    lengths[size_t(t)] = line.getLength();
                    break;
                default: {
                    SingleLine copy = line;
                    copy.buildArcCaches();
                    seen[size_t(t)] = readingsOf(copy);
                    lengths[size_t(t)] = copy.getLength();
                    break;
                }
                }
            });
        for (auto& th : threads)
            th.join();
        const std::string where = "round " + std::to_string(round);
        for (int t = 0; t < kThreads; ++t) {
            expectSameReadings(seen[size_t(t)], expected, where + " thread " + std::to_string(t));
            EXPECT_EQ(std::bit_cast<uint32_t>(lengths[size_t(t)]), std::bit_cast<uint32_t>(expected.length))
                << where << " thread " << t;
        }
    }
}

}  // namespace
// The orientation as it was first worked out, the turn computed on every call.
VORN::Quaternion orientationOracle(const SingleLine& line, const VORN::Quaternion& before)
{
    constexpr float tol = 1e-4f;
    bool xZero = true, yZero = true, zZero = true;
    for (const auto& v : line.vertices) {
        xZero = xZero && std::fabs(v.x) <= tol;
        yZero = yZero && std::fabs(v.y) <= tol;
        zZero = zZero && std::fabs(v.z) <= tol;
        if (!xZero && !yZero && !zZero)
            return before;
    }
    if (yZero)
        return Vector3::UNIT_Y.getRotationTo(Vector3::UNIT_Z);
    if (xZero)
        return Vector3::UNIT_X.getRotationTo(Vector3::UNIT_Z);
    return VORN::Quaternion::IDENTITY;
}

TEST(SingleLineOrientation, MatchesTheTurnWorkedOutOnEveryCall)
{
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> count(0, 6), pick(0, 3);
    std::uniform_real_distribution<float> coord(-5.0f, 5.0f);
    // Zero, within the tolerance, just past it, or anything.
    auto value = [&] {
        switch (pick(rng)) {
        case 0: return 0.0f;
        case 1: return 0.5e-4f;
        case 2: return -1.5e-4f;
        default: return coord(rng);
        }
    };
    for (int round = 0; round < 5000; ++round) {
        SingleLine line;
        const int n = count(rng);
        const bool flatY = pick(rng) == 0, flatX = pick(rng) == 0;
        for (int i = 0; i < n; ++i) {
            SingleLine::Vertex v;
            v.x = flatX ? 0.0f : value();
            v.y = flatY ? 0.0f : value();
            v.z = value();
            line.vertices.push_back(v);
        }
        // A duplicated vertex now and then.
        if (n > 0 && pick(rng) == 0)
            line.vertices.push_back(line.vertices.back());
        const VORN::Quaternion before(coord(rng), coord(rng), coord(rng), coord(rng));
        line.orientation = before;
        const VORN::Quaternion expected = orientationOracle(line, before);
        line.updateOrientation();
        const auto& q = line.orientation;
        for (auto [a, b] : {std::pair{q.w, expected.w}, {q.x, expected.x}, {q.y, expected.y}, {q.z, expected.z}})
            ASSERT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)) << round;
    }
}

}  // namespace zel
