#include "recognition/SegmentProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <random>
#include <sstream>
#include <tuple>

#include "TestSupport.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "recognition/SearchResult.h"

using namespace zel;

TEST(SegmentProcessorTest, NormaliseOrdersEndsAndClassifiesDirection)
{
    const struct {
        double x0, y0, x1, y1;
        double ex0, ey0, ex1, ey1;  // ends after normalising
        double dirX, dirY, cosine;
        int32_t cls;
    } cases[] = {
        {0, 0, 2, 0, 0, 0, 2, 0, 1, 0, 1, 20000},                  // +x stays
        {2, 0, 0, 0, 0, 0, 2, 0, 1, 0, 1, 20000},                  // -x is turned round
        {0, 0, 0, 3, 0, 0, 0, 3, 0, 1, 0, 10000},                  // +y stays
        {0, 3, 0, 0, 0, 0, 0, 3, 0, 1, 0, 10000},                  // -y is turned round
        {1, 1, 0, 0, 0, 0, 1, 1, M_SQRT1_2, M_SQRT1_2, M_SQRT1_2, 17071},
        {0, 0, 1, -1, 1, -1, 0, 0, -M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2, 2929},
        // Just under one degree of slope counts as horizontal: -x with a slight rise turns round.
        {1, 0, 0, 0.0174, 0, 0.0174, 1, 0, 0.99984864, -0.017397, 0.99984864, 19998},
    };
    for (const auto& c : cases) {
        SegmentProcessor::Segment s;
        s.x0 = c.x0, s.y0 = c.y0, s.x1 = c.x1, s.y1 = c.y1;
        s.normalise();
        EXPECT_DOUBLE_EQ(s.x0, c.ex0);
        EXPECT_DOUBLE_EQ(s.y0, c.ey0);
        EXPECT_DOUBLE_EQ(s.x1, c.ex1);
        EXPECT_DOUBLE_EQ(s.y1, c.ey1);
        EXPECT_NEAR(s.dirX, c.dirX, 1e-6);
        EXPECT_NEAR(s.dirY, c.dirY, 1e-6);
        EXPECT_NEAR(s.classCosine, c.cosine, 1e-6);
        EXPECT_EQ(s.directionClass, c.cls) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        EXPECT_NEAR(s.length, std::hypot(c.x1 - c.x0, c.y1 - c.y0), 1e-12);
    }
    // The class cosine of a nearly horizontal line snaps to exactly 1.
    SegmentProcessor::Segment s;
    s.x1 = 1;
    s.y1 = 2e-4;  // cosine 1 - 2e-8
    s.normalise();
    EXPECT_EQ(s.classCosine, 1);
    SegmentProcessor::Segment zero;
    zero.normalise();
    EXPECT_EQ(zero.length, 0);
    EXPECT_EQ(zero.directionClass, 10000);
}

namespace {

struct MergedSeg {
    double x0, y0, x1, y1;
};

std::vector<MergedSeg> heads(const SegmentProcessor& p)
{
    std::vector<MergedSeg> out;
    for (const auto* s : p.mergedLines) out.push_back({s->x0, s->y0, s->x1, s->y1});
    std::sort(out.begin(), out.end(), [](const MergedSeg& a, const MergedSeg& b) { return std::tie(a.y0, a.x0) < std::tie(b.y0, b.x0); });
    return out;
}

}  // namespace

TEST(SegmentProcessorTest, AddingRefusesShortSegmentsAndTakesLinesAsPlanPoints)
{
    SegmentProcessor p;
    EXPECT_EQ(p.addSegment(0, 0, 2e-4, 0, 0), -1);
    EXPECT_EQ(p.addSegment(0, 0, 3e-4, 0, 5), 0);
    SingleLine one;
    one.addPoint(VORN::Vector3(1, 0, 1));
    p.addSingleLine(one);
    EXPECT_EQ(p.segments.size(), 1u);
    SingleLine triangle;
    triangle.addPoint(VORN::Vector3(0, 7, 0));
    triangle.addPoint(VORN::Vector3(1, 7, 0));
    triangle.addPoint(VORN::Vector3(0, 7, 2));
    triangle.closed = true;
    int ref = 0;
    p.addSingleLine(triangle, &ref, nullptr);
    ASSERT_EQ(p.segments.size(), 4u);
    EXPECT_EQ(p.segments[3].x1, 0.0);  // the closing edge from the first to the last point
    EXPECT_EQ(p.segments[3].y1, 2.0);
    EXPECT_EQ(p.segments[2].userRef1, &ref);
    EXPECT_EQ(p.segments[2].userFlags, ~uint64_t(0));
    EXPECT_EQ(p.segments[0].userFlags, 5u);
}

TEST(SegmentProcessorTest, CollinearPiecesMergeIntoHeads)
{
    const struct {
        std::vector<MergedSeg> in;
        std::vector<MergedSeg> out;
    } cases[] = {
        {{{0, 0, 2, 0}, {1, 0, 3, 0}}, {{0, 0, 3, 0}}},
        {{{0, 0, 1, 0}, {1.0005, 0, 2, 0}}, {{0, 0, 2, 0}}},
        {{{0, 0, 1, 0}, {1.002, 0, 2, 0}}, {{0, 0, 1, 0}, {1.002, 0, 2, 0}}},
        {{{2, 0, 0, 0}, {3, 0, 1, 0}}, {{0, 0, 3, 0}}},          // reversed pieces point towards +x
        {{{0, 0, 0, 1}, {0, 3, 0, 0.5}}, {{0, 0, 0, 3}}},        // vertical, turned upwards
        {{{0, 0, 1, 0}, {0, 0.01, 1, 0.01}}, {{0, 0, 1, 0}, {0, 0.01, 1, 0.01}}},  // parallel, apart
        {{{0, 0, 5, 0}, {1, 0, 2, 0}}, {{0, 0, 5, 0}}},          // contained
    };
    for (const auto& c : cases) {
        SegmentProcessor p;
        for (const MergedSeg& s : c.in) p.addSegment(s.x0, s.y0, s.x1, s.y1, 1);
        p.mergeCollinearSegments(0.008726535, 0.001);
        const auto got = heads(p);
        ASSERT_EQ(got.size(), c.out.size()) << c.in[0].x1;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x0, c.out[i].x0, 1e-12);
            EXPECT_NEAR(got[i].y0, c.out[i].y0, 1e-12);
            EXPECT_NEAR(got[i].x1, c.out[i].x1, 1e-12);
            EXPECT_NEAR(got[i].y1, c.out[i].y1, 1e-12);
        }
    }
    // The head of [0, 2] and [1, 3] holds the second as its member and ORs the flags.
    SegmentProcessor p;
    p.addSegment(0, 0, 2, 0, 1);
    p.addSegment(1, 0, 3, 0, 4);
    p.mergeCollinearSegments(0.008726535, 0.001);
    ASSERT_EQ(p.mergedLines.size(), 1u);
    ASSERT_EQ(p.membersOf(*p.mergedLines[0]).size(), 1u);
    EXPECT_EQ(p.membersOf(*p.mergedLines[0])[0]->x1, 3.0);
    EXPECT_EQ(p.mergedLines[0]->userFlags, 5u);
    EXPECT_EQ(p.mergedByDirection.size(), 1u);
}

TEST(SegmentProcessorTest, LinesAtPlusAndMinusHalfADegreeStayTwoLines)
{
    // Two lines meeting at the origin, one rising and one falling by half a degree: one cosine,
    // two directions.
    const double t = 0.5 * M_PI / 180;
    SegmentProcessor p;
    p.addSegment(0, 0, 2 * std::cos(t), 2 * std::sin(t), 1);
    p.addSegment(0, 0, 2 * std::cos(t), -2 * std::sin(t), 2);
    p.mergeCollinearSegments(0.008726535 / 2, 0.001);
    EXPECT_EQ(p.directionGroups.size(), 2u);
    EXPECT_EQ(p.mergedLines.size(), 2u);
    // The same pair within the wider tolerance of one degree joins one group, as lines within
    // the tolerance should.
    SegmentProcessor q;
    q.addSegment(0, 0, 2 * std::cos(t), 2 * std::sin(t), 1);
    q.addSegment(0, 0, 2 * std::cos(t), -2 * std::sin(t), 2);
    q.groupByDirection(2 * 0.0174533, 0.001);
    EXPECT_EQ(q.directionGroups.size(), 1u);
}

TEST(SegmentProcessorTest, ParallelLinesPairIntoCentreLines)
{
    SegmentProcessor p;
    p.addSegment(0, 0, 5, 0, 1);
    p.addSegment(0, 0.2, 5, 0.2, 1);
    p.addSegment(0, 0.4, 5, 0.4, 1);
    p.mergeCollinearSegments(0.008726535, 0.001);
    p.findParallelPairs(0.1f, 0.05f, 0.3f, 0.001f, 0);
    ASSERT_EQ(p.pairs.size(), 1u);
    const auto& r = p.pairs[0];
    EXPECT_NEAR(r.width, 0.2, 1e-9);
    EXPECT_NEAR(r.length, 5, 1e-6);
    EXPECT_NEAR(r.start.x, 0, 1e-6);
    EXPECT_NEAR(r.start.y, 0.1, 1e-9);
    EXPECT_NEAR(r.dir.x, 1, 1e-12);
    EXPECT_NEAR(r.normal.y, -1, 1e-12);
    EXPECT_LT(r.keyMin, r.keyMax);
    ASSERT_EQ(p.unpairedLines.size(), 1u);
    EXPECT_NEAR(p.unpairedLines[0]->y0, 0.4, 1e-12);

    std::vector<Point2d> corners;
    r.cornerPoints(corners);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[0].y, 0.0, 1e-9);  // +normal is -y here
    EXPECT_NEAR(corners[1].x, 5.0, 1e-6);
    EXPECT_NEAR(corners[2].y, 0.2, 1e-9);
}

TEST(SegmentProcessorTest, WidthListPairsOnlyListedDistances)
{
    const struct {
        double gap;
        bool paired;
    } cases[] = {{0.2003, true}, {0.21, false}, {0.25, true}, {0.2496, true}, {0.3, false}};
    for (const auto& c : cases) {
        SegmentProcessor p;
        p.addSegment(0, 0, 4, 0, 1);
        p.addSegment(0, c.gap, 4, c.gap, 1);
        p.mergeCollinearSegments(0.008726535, 5e-4);
        p.findParallelPairsByWidths(0.1f, {0.2f, 0.25f}, 5e-4f, 0);
        EXPECT_EQ(p.pairs.size(), c.paired ? 1u : 0u) << c.gap;
    }
    SegmentProcessor none;
    none.addSegment(0, 0, 4, 0, 1);
    none.addSegment(0, 0.2, 4, 0.2, 1);
    none.mergeCollinearSegments(0.008726535, 5e-4);
    none.findParallelPairsByWidths(0.1f, {}, 5e-4f, 0);
    EXPECT_TRUE(none.pairs.empty());
}

TEST(SegmentProcessorTest, RegionsCutAndCrossingsSplitCentreLines)
{
    auto record = [](double x, double y, double dx, double dy, double length) {
        PairCenterLine_DoublePrecission r;
        r.start = {x, y};
        r.setDirection({dx, dy});
        r.length = length;
        r.width = 0.2;
        return r;
    };
    using V = VORN::Vector3;
    const std::vector<std::vector<std::vector<V>>> regions{{{V(2, 0, -1), V(6, 0, -1), V(6, 0, 1), V(2, 0, 1)}}};
    {
        SegmentProcessor p;
        p.pairs.push_back(record(0, 0, 1, 0, 4));     // crosses the boundary once
        p.pairs.push_back(record(3, 0, 1, 0, 2));     // wholly inside
        p.pairs.push_back(record(0, 5, 1, 0, 3));     // wholly outside
        p.cutPairsByRegions(regions);
        ASSERT_EQ(p.pairs.size(), 2u);
        EXPECT_NEAR(p.pairs[0].length, 2.0, 1e-5);
        EXPECT_NEAR(p.pairs[0].start.x, 0.0, 1e-9);
        EXPECT_NEAR(p.pairs[1].start.y, 5.0, 1e-9);
    }
    {
        SegmentProcessor p;
        p.pairs.push_back(record(0, 0, 1, 0, 8));  // through the region
        p.cutPairsByRegions(regions);
        ASSERT_EQ(p.pairs.size(), 2u);
        EXPECT_NEAR(p.pairs[0].length, 2.0, 1e-5);
        EXPECT_NEAR(p.pairs[1].start.x, 6.0, 1e-5);
        EXPECT_NEAR(p.pairs[1].length, 2.0, 1e-5);
        EXPECT_NEAR(p.pairs[1].axisPos, 6.0, 1e-5);
    }
    {
        SegmentProcessor p;  // a plus sign
        p.pairs.push_back(record(-1, 0, 1, 0, 2));
        p.pairs.push_back(record(0, -1, 0, 1, 2));
        p.splitPairsAtCrossings();
        ASSERT_EQ(p.pairs.size(), 4u);
        for (const auto& r : p.pairs) EXPECT_NEAR(r.length, 1.0, 1e-5);
        EXPECT_NEAR(p.pairs[2].start.x, 0.0, 1e-5);
        EXPECT_NEAR(p.pairs[3].start.y, 0.0, 1e-5);
    }
    {
        SegmentProcessor p;  // the crossing 0.005 from the start of the second
        p.pairs.push_back(record(-1, 0, 1, 0, 2));
        p.pairs.push_back(record(0, -0.005, 0, 1, 2));
        p.splitPairsAtCrossings();
        ASSERT_EQ(p.pairs.size(), 3u);
        EXPECT_NEAR(p.pairs[1].length, 2.0, 1e-9);
    }
}

TEST(SegmentProcessorTest, CentringMovesStartsAroundTheOrigin)
{
    SegmentProcessor p;
    p.addSegment(10, 20, 11, 20, 1);
    p.addSegment(12, 24, 12, 25, 1);
    p.centreSegments();
    EXPECT_EQ(p.centre[0], 11.0);
    EXPECT_EQ(p.centre[1], 22.0);
    EXPECT_EQ(p.segments[0].x0, -1.0);
    EXPECT_EQ(p.segments[1].y1, 3.0);
}

// Random overlapping collinear sets merged by us and by Shapely's unary_union + linemerge give
// the same maximal segments.
TEST(SegmentProcessorTest, MergeMatchesShapelyLineMerge)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 20), len(0.5, 4);
    std::ostringstream wkt;
    SegmentProcessor p;
    wkt << "MULTILINESTRING(";
    bool first = true;
    // Directions with exact coordinates (the diagonal steps by (1, 1)), so that Shapely nodes
    // the overlaps exactly.
    const double lines[][4] = {{1, 0, 0, 0}, {0, 1, 0, 3}, {1, 1, 30, 0}, {1, 0, 0, 7.5}};
    auto q = [](double v) { return std::round(v * 1024) / 1024; };
    for (const auto& l : lines)
        for (int k = 0; k < 12; ++k) {
            const double a = q(pos(rng)), b = q(a + len(rng));
            const double x0 = l[2] + l[0] * a - l[1] * l[3], y0 = l[1] * a + l[0] * l[3];
            const double x1 = l[2] + l[0] * b - l[1] * l[3], y1 = l[1] * b + l[0] * l[3];
            p.addSegment(x0, y0, x1, y1, 1);
            wkt << (first ? "" : ",") << std::setprecision(17) << "(" << x0 << " " << y0 << "," << x1 << " " << y1 << ")";
            first = false;
        }
    wkt << ")";
    p.mergeCollinearSegments(0.008726535, 1e-9);
    std::ostringstream ours;
    for (const auto* s : p.mergedLines) ours << std::setprecision(17) << s->x0 << " " << s->y0 << " " << s->x1 << " " << s->y1 << "\n";
    const std::string script =
        "import sys\n"
        "from shapely import wkt\n"
        "from shapely.ops import unary_union, linemerge\n"
        "m = linemerge(unary_union(wkt.loads(sys.argv[1])))\n"
        "geoms = list(m.geoms) if hasattr(m, 'geoms') else [m]\n"
        "want = sorted(tuple(sorted([g.coords[0], g.coords[-1]])) for g in geoms)\n"
        "got = []\n"
        "for line in sys.stdin.read().split('\\n'):\n"
        "    if line.strip():\n"
        "        v = [float(t) for t in line.split()]\n"
        "        got.append(tuple(sorted([(v[0], v[1]), (v[2], v[3])])))\n"
        "got.sort()\n"
        "ok = len(got) == len(want) and all(abs(a[i][j] - b[i][j]) < 1e-9 for a, b in zip(got, want) for i in range(2) for j in range(2))\n"
        "print('same' if ok else 'differ %s %s' % (got, want))\n";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c", script, wkt.str()}, &out, ours.str()), 0) << out;
    EXPECT_EQ(out, "same\n");
}

TEST(SegmentProcessorTest, PointsExtendToARecognisedOutline)
{
    SearchResult square(1);
    for (const auto& p : {VORN::Vector3(0, 0, 0), VORN::Vector3(4, 0, 0), VORN::Vector3(4, 0, 4), VORN::Vector3(0, 0, 4),
                          VORN::Vector3(0, 0, 2)})
        square.recognisedOutline.push_back(p);
    Point2d point{2, 3};
    SegmentProcessor::extendPointToOutline(point, {2, 1}, square);
    EXPECT_NEAR(point.x, 2.0, 1e-6);
    EXPECT_NEAR(point.y, 4.0, 1e-5);
    // Another kind, or an outline of fewer than five points, leaves the point.
    SearchResult other(2);
    other.recognisedOutline = square.recognisedOutline;
    Point2d kept{2, 3};
    SegmentProcessor::extendPointToOutline(kept, {2, 1}, other);
    EXPECT_EQ(kept.y, 3.0);
}

TEST(SegmentProcessorTest, ObjectsGiveTheirDrawingLines)
{
    auto shape = makeObject<Shape3D>();
    shape->outline->addPoint(VORN::Vector3(0, 0, 0));
    shape->outline->addPoint(VORN::Vector3(2, 0, 0));
    shape->outline->addPoint(VORN::Vector3(2, 0, 1));
    shape->outline->closeCurrentLine(true);
    SegmentProcessor p({shape, nullptr});
    ASSERT_EQ(p.segments.size(), 3u);
    EXPECT_EQ(p.segments[0].userFlags, ~uint64_t(0));
    EXPECT_EQ(p.segments[1].y1, 1.0);  // (x, z) as the plan point
}

namespace {

// Everything the grouping and merge leave in a processor, with record pointers as indices.
std::string mergeState(const SegmentProcessor& p)
{
    std::ostringstream out;
    out << std::setprecision(17);
    const SegmentProcessor::Segment* base = p.segments.data();
    for (const auto& s : p.segments) {
        out << s.x0 << ' ' << s.y0 << ' ' << s.x1 << ' ' << s.y1 << ' ' << s.dirX << ' ' << s.dirY << ' ' << s.length
            << ' ' << s.classCosine << ' ' << s.along << ' ' << s.offset << ' ' << s.directionClass << ' ' << s.sortKey
            << ' ' << s.userFlags << " [";
        for (const auto* m : p.membersOf(s)) out << (m - base) << ' ';
        out << "]\n";
    }
    for (const auto& group : p.directionGroups) {
        out << "group";
        for (const auto* s : group) out << ' ' << (s - base);
        out << '\n';
    }
    for (const auto& heads : p.mergedByDirection) {
        out << "heads";
        for (const auto* s : heads) out << ' ' << (s - base);
        out << '\n';
    }
    out << "merged";
    for (const auto* s : p.mergedLines) out << ' ' << (s - base);
    return out.str();
}

}  // namespace

// The radix-sorted merge over a compact copy gives the records, groups and heads of the
// comparison-sorted record-by-record merge: long and short direction groups, exact repeats,
// touching runs, both zeros and lines crossing the origin.
TEST(SegmentProcessorTest, RadixMergeMatchesTheComparisonMerge)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        const size_t n = round < 10 ? size_t(5 + round * 3) : size_t(200 + rng() % 4000);
        const int directions = 1 + int(rng() % 20);
        const double span = round % 3 == 0 ? 2.0 : 200.0;
        std::vector<std::array<double, 5>> raw;
        while (raw.size() < n) {
            const double r = unit(rng);
            double a = r < 0.4 ? 0 : r < 0.8 ? M_PI / 2 : double(rng() % directions) * M_PI / directions;
            if (unit(rng) < 0.05) a += (unit(rng) - 0.5) * 0.004;  // near a direction, within the tolerance
            const double dx = std::cos(a), dy = std::sin(a);
            const double off = std::floor(unit(rng) * span * 5) / 5 - span / 2 + (unit(rng) < 0.3 ? 0.0005 : 0);
            const double s = std::floor((unit(rng) - 0.5) * span * 4) / 4, l = 0.25 * double(1 + rng() % 12);
            std::array<double, 5> seg{s * dx - off * dy, s * dy + off * dx, (s + l) * dx - off * dy,
                                      (s + l) * dy + off * dx, double(uint64_t(1) << (rng() % 8))};
            if (unit(rng) < 0.5) {
                std::swap(seg[0], seg[2]);
                std::swap(seg[1], seg[3]);
            }
            raw.push_back(seg);
            if (unit(rng) < 0.1) raw.push_back(seg);  // an exact repeat
            if (unit(rng) < 0.02) raw.push_back({-0.0, 0.0, 0.0, -0.0, 1});  // refused: too short
            if (unit(rng) < 0.03) raw.push_back({-0.0, -1.0, 0.0, 1.0, 2});  // on the axis, both zeros
        }
        const double angle = round % 2 ? 0.008726535 : 0.0034906601, quantum = round % 4 ? 0.001 : 0.0004;
        SegmentProcessor plain, fast;
        plain.comparisonSorts = true;
        for (auto* p : {&plain, &fast})
            for (const auto& r : raw) p->addSegment(r[0], r[1], r[2], r[3], uint64_t(r[4]));
        plain.mergeCollinearSegments(angle, quantum);
        fast.mergeCollinearSegments(angle, quantum);
        ASSERT_EQ(mergeState(fast), mergeState(plain)) << "round " << round;
        // A second merge of the same processor (records merged once already) agrees too.
        plain.mergeCollinearSegments(angle, quantum);
        fast.mergeCollinearSegments(angle, quantum);
        ASSERT_EQ(mergeState(fast), mergeState(plain)) << "round " << round << ", again";
    }
}

// Lengths, offsets and starts that differ only in their lowest bits (and exact repeats of
// them), in runs long and short: the sorts' keys agree in their high halves and are ordered by
// the low halves and the order of entry.
TEST(SegmentProcessorTest, RadixMergeMatchesTheComparisonMergeOnNearlyEqualKeys)
{
    std::mt19937_64 rng(17);
    for (int round = 0; round < 24; ++round) {
        const size_t n = size_t(300 + rng() % 3000);
        const int spread = 1 + int(rng() % 64);  // distinct low parts of a key
        auto near = [&](double v) {
            return std::nextafter(v, 2 * v + 1) + double(int64_t(rng() % uint64_t(spread))) * v * 0x1p-52;
        };
        SegmentProcessor plain, fast;
        plain.comparisonSorts = true;
        const bool vertical = round % 3 == 1;
        for (size_t i = 0; i < n; ++i) {
            const double off = near(1.0 + double(rng() % 4)), start = near(2.0 + double(rng() % 3)),
                         length = round % 2 ? near(1.5) : 0.5 + double(rng() % 2);
            const uint64_t flags = uint64_t(1) << (rng() % 16);
            for (auto* p : {&plain, &fast}) {
                if (vertical)
                    p->addSegment(off, start, off, start + length, flags);
                else
                    p->addSegment(start, off, start + length, off, flags);
            }
        }
        plain.mergeCollinearSegments(0.008726535, 0.001);
        fast.mergeCollinearSegments(0.008726535, 0.001);
        ASSERT_EQ(mergeState(fast), mergeState(plain)) << "round " << round;
    }
}

// Sort keys of positions at exact halves of the quantum (either sign) round away from zero, and
// positions too far out for the quantum still give the library's rounding.
TEST(SegmentProcessorTest, RadixMergeMatchesTheComparisonMergeAtHalfQuanta)
{
    std::mt19937_64 rng(23);
    for (int round = 0; round < 12; ++round) {
        const double quantum = round % 2 ? 0.25 : 1.0, far = round % 3 == 0 ? 1e16 : 0.0;
        SegmentProcessor plain, fast;
        plain.comparisonSorts = true;
        const size_t n = size_t(50 + rng() % 600);
        for (size_t i = 0; i < n; ++i) {
            const double off = far + double(int64_t(rng() % 64) - 32) * 0.125,
                         start = far + double(int64_t(rng() % 64) - 32) * 0.125, length = 0.125 * double(1 + rng() % 9);
            const bool vertical = rng() % 2;
            for (auto* p : {&plain, &fast}) {
                if (vertical)
                    p->addSegment(off, start, off, start + length, 1);
                else
                    p->addSegment(start, off, start + length, off, 2);
            }
        }
        plain.mergeCollinearSegments(0.008726535, quantum);
        fast.mergeCollinearSegments(0.008726535, quantum);
        ASSERT_EQ(mergeState(fast), mergeState(plain)) << "round " << round;
    }
}

namespace {

// The merge state of the segments {x0, y0, x1, y1, flags} merged by the comparison sorts and
// by the radix sorts of the compact copies.
std::string mergeOf(const std::vector<std::array<double, 5>>& raw, bool comparisonSorts)
{
    SegmentProcessor p;
    p.comparisonSorts = comparisonSorts;
    for (const auto& r : raw) p.addSegment(r[0], r[1], r[2], r[3], uint64_t(r[4]));
    p.mergeCollinearSegments(0.008726535, 0.001);
    return mergeState(p);
}
std::string comparisonMergeOf(const std::vector<std::array<double, 5>>& raw) { return mergeOf(raw, true); }
std::string radixMergeOf(const std::vector<std::array<double, 5>>& raw) { return mergeOf(raw, false); }

}  // namespace

// Collinear sets of every size from 1 to 60 (short and long sorts of a set by along), with
// repeated starts, lines crossing and meeting at the sets' ends, and directions near the one
// degree at which a line counts as horizontal (either end first): the merge of the compact
// copies gives what the record-by-record merge gives.
TEST(SegmentProcessorTest, RadixMergeMatchesTheComparisonMergeForSetsOfEverySize)
{
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 16; ++round) {
        std::vector<std::array<double, 5>> raw;
        for (int size = 1; size <= 60; ++size) {
            const double slope = round % 4 == 0   ? 0.0
                                 : round % 4 == 1 ? 0.0174532 + (unit(rng) - 0.5) * 1e-6
                                 : round % 4 == 2 ? -0.0174532 - (unit(rng) - 0.5) * 1e-6
                                                  : double(rng() % 7) * 0.4;
            const double a = std::atan(slope), dx = std::cos(a), dy = std::sin(a);
            const double off = double(size) * 0.5 + (round % 2 ? 0.0004 * double(rng() % 3) : 0.0);
            for (int k = 0; k < size; ++k) {
                // Starts on a coarse grid (many ties), lengths that reach, meet or miss the next.
                const double s = double(rng() % uint64_t(2 + size / 3)) * 0.5, l = 0.25 * double(1 + rng() % 6);
                std::array<double, 5> seg{s * dx - off * dy, s * dy + off * dx, (s + l) * dx - off * dy,
                                          (s + l) * dy + off * dx, double(uint64_t(1) << (rng() % 12))};
                if (rng() % 2) {
                    std::swap(seg[0], seg[2]);
                    std::swap(seg[1], seg[3]);
                }
                raw.push_back(seg);
            }
        }
        std::shuffle(raw.begin(), raw.end(), rng);
        ASSERT_EQ(radixMergeOf(raw), comparisonMergeOf(raw)) << "round " << round;
    }
}

// Collinear sets of every size from 1 to 72 whose starts tie often, among them starts of -0
// and +0 (equal, so they keep their order of entry), in sets of one offset and of several
// within the tolerance: the merge of the compact copies gives what the record-by-record merge
// gives.
TEST(SegmentProcessorTest, RadixMergeMatchesTheComparisonMergeForSetsWithTiedStarts)
{
    std::mt19937_64 rng(37);
    const double starts[] = {-0.0, 0.0, 0.0, -0.0, 0.25, 0.5, 0.5, -0.5, 1.0, 1.5};
    for (int round = 0; round < 8; ++round) {
        std::vector<std::array<double, 5>> raw;
        for (int size = 1; size <= 72; ++size) {
            // Below the x axis, so that a start at a zero keeps its sign along the line.
            const double y = -1.0 - double(size);
            for (int k = 0; k < size; ++k) {
                const double off = round % 2 ? 0.0004 * double(rng() % 3) : 0.0;
                const double s = starts[rng() % std::size(starts)], l = 0.25 * double(1 + rng() % 4);
                std::array<double, 5> seg{s, y + off, s + l, y + off, double(uint64_t(1) << (rng() % 10))};
                if (round % 4 >= 2 && rng() % 2) {
                    std::swap(seg[0], seg[2]);
                    std::swap(seg[1], seg[3]);
                }
                raw.push_back(seg);
            }
        }
        std::shuffle(raw.begin(), raw.end(), rng);
        ASSERT_EQ(radixMergeOf(raw), comparisonMergeOf(raw)) << "round " << round;
    }
}

// Lengths and offsets whose sort keys span ranges of every width: narrow (a single pass or
// none), just over two passes of eleven bits (lengths from 0.2 to 6), and the full width
// (offsets of either sign and zero): both merges agree.
TEST(SegmentProcessorTest, RadixMergeMatchesTheComparisonMergeOverKeyRangesOfEveryWidth)
{
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 12; ++round) {
        const double lengthLow = round % 3 == 0 ? 1.0 : 0.2, lengthHigh = round % 3 == 0 ? 1.0001 : 6.0;
        const double offsetSpan = round % 4 == 0 ? 1e-3 : round % 4 == 1 ? 7.0 : 2000.0;
        SegmentProcessor plain, fast;
        plain.comparisonSorts = true;
        const size_t n = size_t(400 + rng() % 3000);
        for (size_t i = 0; i < n; ++i) {
            const double l = lengthLow + (lengthHigh - lengthLow) * unit(rng);
            double off = (round % 2 ? unit(rng) - 0.5 : unit(rng)) * offsetSpan;
            if (rng() % 16 == 0) off = 0;
            const double s = std::floor(unit(rng) * 40) * 0.5;
            const bool vertical = rng() % 2;
            for (auto* p : {&plain, &fast}) {
                if (vertical)
                    p->addSegment(off, s, off, s + l, 1 + i % 3);
                else
                    p->addSegment(s + l, off, s, off, 4);
            }
        }
        plain.mergeCollinearSegments(0.008726535, 0.001);
        fast.mergeCollinearSegments(0.008726535, 0.001);
        ASSERT_EQ(mergeState(fast), mergeState(plain)) << "round " << round;
    }
}

// No segment, one segment, one segment repeated and two lines meeting end to end (in either
// order of their ends): both merges agree.
TEST(SegmentProcessorTest, RadixMergeMatchesTheComparisonMergeOnTinyInputs)
{
    const std::vector<std::vector<std::array<double, 4>>> cases = {
        {},
        {{0, 0, 1, 0}},
        {{1, 0, 0, 0}},
        {{0, 0, 0, -2}, {0, 0, 0, -2}, {0, 0, 0, -2}},
        {{0, 0, 1, 0}, {2, 0, 1, 0}},
        {{0, 0, 1, 1}, {1, 1, 2, 2}, {-0.0, -0.0, -1, -1}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SegmentProcessor plain, fast;
        plain.comparisonSorts = true;
        for (auto* p : {&plain, &fast})
            for (const auto& r : cases[c]) p->addSegment(r[0], r[1], r[2], r[3], 1 + c);
        plain.mergeCollinearSegments(0.008726535, 0.001);
        fast.mergeCollinearSegments(0.008726535, 0.001);
        ASSERT_EQ(mergeState(fast), mergeState(plain)) << "case " << c;
    }
}

namespace {

uint64_t bitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

// The grouping takes the angles of directions along the axes without calling the arc tangent:
// the values it uses are the library's own to the bit (signed zeros included).
TEST(SegmentProcessorTest, AxisDirectionAnglesAreTheLibraryArcTangents)
{
    for (double x : {1.0, 0.5, 1e-300, 4.9e-324, 1e300}) {
        EXPECT_EQ(bitsOf(std::atan2(0.0, x)), bitsOf(0.0)) << x;
        EXPECT_EQ(bitsOf(std::atan2(-0.0, x)), bitsOf(-0.0)) << x;
        EXPECT_EQ(bitsOf(std::atan2(x, 0.0)), bitsOf(M_PI_2)) << x;
        EXPECT_EQ(bitsOf(std::atan2(x, -0.0)), bitsOf(M_PI_2)) << x;
    }
}

namespace {

// The plain merge the plan-line merge must agree with: every pair tried, pass after pass.
bool oracleJoin(SegmentProcessor::PlanSegment& a, const SegmentProcessor::PlanSegment& b, float cosTolerance,
                float distance)
{
    const VORN::Vector2 da = a.b - a.a, db = b.b - b.a;
    const float la = da.length(), lb = db.length();
    if (la <= 0 || lb <= 0) return false;
    const VORN::Vector2 u = da / la;
    if (std::fabs(u.dotProduct(db / lb)) < cosTolerance) return false;
    auto off = [&](const VORN::Vector2& p) { return std::fabs(u.crossProduct(p - a.a)); };
    if (off(b.a) > distance || off(b.b) > distance) return false;
    float t0 = u.dotProduct(b.a - a.a), t1 = u.dotProduct(b.b - a.a);
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > la + distance || t1 < -distance) return false;
    const float lo = std::min(0.0f, t0), hi = std::max(la, t1);
    const VORN::Vector2 origin = a.a;
    a.a = origin + u * lo;
    a.b = origin + u * hi;
    return true;
}

std::vector<SegmentProcessor::PlanSegment> oracleMerge(std::vector<SegmentProcessor::PlanSegment> lines,
                                                       float angleTolerance, float distanceTolerance)
{
    const float cosTolerance = std::cos(angleTolerance);
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size();) {
                if (oracleJoin(lines[i], lines[j], cosTolerance, distanceTolerance)) {
                    lines.erase(lines.begin() + std::ptrdiff_t(j));
                    joined = true;
                } else {
                    ++j;
                }
            }
    }
    return lines;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Random plan lines (pieces of a few carrier lines, some nearly parallel to them, reversed,
// crossing, very short, far out, and a few not finite) merged with a range of tolerances: the
// same merged lines, bit for bit, in the same order as trying every pair.
TEST(SegmentProcessorTest, PlanMergeAgreesWithTryingEveryPair)
{
    std::mt19937 rng(20270103);
    const struct {
        float angle, distance;
    } tolerances[] = {{0.0034906601f, 0.0004f}, {0.008726535f, 0.0002f}, {0.008726535f, 0.001f},
                      {0.0f, 0.0f},             {0.05f, 0.05f},          {1.2f, 0.5f}};
    for (int round = 0; round < 240; ++round) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float scale = round % 5 == 4 ? 20000.0f : 10.0f;
        std::vector<std::array<float, 4>> carriers;  // a point, a direction angle, a length
        const int carrierCount = 1 + int(rng() % 6);
        for (int c = 0; c < carrierCount; ++c) {
            // Some carriers at the same angle, some half a turn or a hair apart, some crossing.
            float angle = unit(rng) * 3.1415926f;
            if (c > 0 && rng() % 3 == 0) angle = carriers[0][2] + (rng() % 2 ? 3.1415926f : 0.0f);
            if (c > 0 && rng() % 4 == 0) angle = carriers[0][2] + (unit(rng) - 0.5f) * 0.02f;
            carriers.push_back({unit(rng) * scale, unit(rng) * scale, angle, 0});
        }
        std::vector<SegmentProcessor::PlanSegment> input;
        const int count = 2 + int(rng() % 60);
        for (int k = 0; k < count; ++k) {
            const auto& c = carriers[rng() % carriers.size()];
            const float drift = rng() % 3 == 0 ? (unit(rng) - 0.5f) * 0.004f : 0.0f;
            const float across = rng() % 3 == 0 ? (unit(rng) - 0.5f) * 0.002f : 0.0f;
            const float ux = std::cos(c[2]), uy = std::sin(c[2]);
            const float ang = c[2] + drift;
            const float vx = std::cos(ang), vy = std::sin(ang);
            const float t = (unit(rng) - 0.5f) * 4.0f;
            const float len = rng() % 7 == 0 ? unit(rng) * 0.002f : unit(rng) * 1.5f;
            VORN::Vector2 a(c[0] + ux * t - uy * across, c[1] + uy * t + ux * across);
            VORN::Vector2 b(a.x + vx * len, a.y + vy * len);
            if (rng() % 2) std::swap(a, b);
            if (round % 7 == 6 && rng() % 15 == 0) b.x = rng() % 2 ? NAN : INFINITY;
            input.push_back({a, b});
        }
        for (const auto& tol : tolerances) {
            SegmentProcessor processor;
            for (const auto& s : input)
                processor.segments.push_back({.x0 = s.a.x, .y0 = s.a.y, .x1 = s.b.x, .y1 = s.b.y});
            processor.mergeCollinear(tol.angle, tol.distance);
            const auto got = processor.planSegments();
            const auto want = oracleMerge(input, tol.angle, tol.distance);
            SCOPED_TRACE("round " + std::to_string(round) + ", angle " + std::to_string(tol.angle));
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_TRUE(sameBits(got[i].a.x, want[i].a.x) && sameBits(got[i].a.y, want[i].a.y) &&
                            sameBits(got[i].b.x, want[i].b.x) && sameBits(got[i].b.y, want[i].b.y))
                    << "line " << i;
        }
    }
}
