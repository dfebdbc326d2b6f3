#include "geometry/cgal/SegmentArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using zel::cgal::PointD;
using zel::cgal::RingD;
using zel::cgal::SegmentArrangement;

namespace {

double ringArea(const RingD& ring)
{
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const PointD& p = ring[i];
        const PointD& q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2;
}

void addSquare(SegmentArrangement& a, double x0, double y0, double x1, double y1)
{
    a.insertSegment({x0, y0}, {x1, y0});
    a.insertSegment({x1, y0}, {x1, y1});
    a.insertSegment({x1, y1}, {x0, y1});
    a.insertSegment({x0, y1}, {x0, y0});
}

}  // namespace

// The face around a point: its outer boundary, then one loop per hole; points on lines and in
// the unbounded face give nothing. The three location strategies answer alike.
TEST(SegmentArrangement, FaceLoopsWithHolesAndEveryStrategy)
{
    for (auto strategy : {SegmentArrangement::Location::Landmarks, SegmentArrangement::Location::Walk,
                          SegmentArrangement::Location::Naive}) {
        SegmentArrangement a(strategy);
        addSquare(a, 0, 0, 10, 10);
        addSquare(a, 2, 2, 3, 3);
        // Two crossing bars inside form one connected hole group.
        a.insertSegment({5, 5}, {8, 8});
        a.insertSegment({5, 8}, {8, 5});
        const auto& loops = a.faceLoopsAt({1, 1});
        ASSERT_EQ(loops.size(), 3u);
        EXPECT_NEAR(ringArea(loops[0]), 100.0, 1e-9);
        EXPECT_TRUE(a.faceLoopsAt({2.5, 2.5}).size() == 1u);
        EXPECT_NEAR(ringArea(a.loops()[0]), 1.0, 1e-9);
        EXPECT_TRUE(a.faceLoopsAt({5, 1}).size() == 3u);
        EXPECT_TRUE(a.faceLoopsAt({0, 5}).empty());     // on an edge
        EXPECT_TRUE(a.faceLoopsAt({6.5, 6.5}).empty());  // on the crossing vertex
        EXPECT_TRUE(a.faceLoopsAt({20, 20}).empty());   // unbounded face
        EXPECT_EQ(a.segmentCount(), 10u);
    }
}

// Bad input never reaches the kernel: equal ends are ignored, non-finite points rejected and
// counted; queries at non-finite points answer with nothing.
TEST(SegmentArrangement, InvalidInputIsCheckedFirst)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SegmentArrangement a;
    EXPECT_TRUE(a.faceLoopsAt({0, 0}).empty());  // nothing inserted
    EXPECT_FALSE(a.insertSegment({1, 1}, {1, 1}));
    EXPECT_FALSE(a.insertSegment({nan, 0}, {1, 1}));
    EXPECT_FALSE(a.insertSegment({0, 0}, {inf, 1}));
    EXPECT_EQ(a.segmentCount(), 0u);
    EXPECT_EQ(a.rejectedCount(), 2u);
    // Repeated and overlapping segments are fine for the arrangement.
    addSquare(a, 0, 0, 1, 1);
    addSquare(a, 0, 0, 1, 1);
    a.insertSegment({0, 0}, {0.5, 0});
    ASSERT_EQ(a.faceLoopsAt({0.5, 0.5}).size(), 1u);
    EXPECT_NEAR(ringArea(a.loops()[0]), 1.0, 1e-12);
    EXPECT_TRUE(a.faceLoopsAt({nan, 0.5}).empty());
    EXPECT_FALSE(a.failed());
}

// Segments added after a query are found by the next one.
TEST(SegmentArrangement, InsertAfterQuery)
{
    SegmentArrangement a;
    a.insertBox({0, 0}, {4, 2});
    ASSERT_EQ(a.faceLoopsAt({1, 1}).size(), 1u);
    EXPECT_NEAR(ringArea(a.loops()[0]), 8.0, 1e-12);
    a.insertSegment({2, 0}, {2, 2});
    ASSERT_EQ(a.faceLoopsAt({1, 1}).size(), 1u);
    EXPECT_NEAR(ringArea(a.loops()[0]), 4.0, 1e-12);
    EXPECT_EQ(a.faceCount(), 3u);
}

// Lines drawn past their corners leave spikes in the outer boundary of their group; the loop
// cleaned of them is the drawn outline.
TEST(SegmentArrangement, AntennasLeaveTheLoop)
{
    SegmentArrangement a;
    a.insertBox({-1, -1}, {3, 3});
    const double e = 0.01;
    a.insertSegment({-e, 0}, {1 + e, 0});
    a.insertSegment({1, -e}, {1, 1 + e});
    a.insertSegment({1 + e, 1}, {-e, 1});
    a.insertSegment({0, 1 + e}, {0, -e});
    const auto& loops = a.faceLoopsAt({-0.5, -0.5});
    ASSERT_EQ(loops.size(), 2u);
    RingD hole = loops[1];
    EXPECT_EQ(hole.size(), 20u);  // each corner is visited three times, around two spike tips
    SegmentArrangement::removeAntennas(hole);
    EXPECT_EQ(hole.size(), 4u);
    EXPECT_NEAR(ringArea(hole), 1.0, 1e-12);
    RingD tree{{0, 0}, {1, 0}, {0, 0}, {0, 1}};
    SegmentArrangement::removeAntennas(tree);
    EXPECT_LT(tree.size(), 3u);
}

// The boundary of the unbounded face: no outer loop, one loop per separate drawing; inside a
// bounded face the same as faceLoopsAt.
TEST(SegmentArrangement, UnboundedFaceBoundary)
{
    SegmentArrangement a;
    addSquare(a, 0, 0, 4, 3);
    addSquare(a, 1, 1, 2, 2);
    addSquare(a, 10, 0, 11, 1);
    const std::vector<RingD> outside = a.faceBoundaryAt({-1, -1});
    EXPECT_TRUE(a.lastFaceUnbounded());
    ASSERT_EQ(outside.size(), 2u);
    std::vector<double> areas = {ringArea(outside[0]), ringArea(outside[1])};
    std::sort(areas.begin(), areas.end());
    EXPECT_DOUBLE_EQ(areas[0], 1.0);
    EXPECT_DOUBLE_EQ(areas[1], 12.0);
    EXPECT_TRUE(a.faceLoopsAt({-1, -1}).empty());
    const std::vector<RingD> inside = a.faceBoundaryAt({0.5, 0.5});
    EXPECT_FALSE(a.lastFaceUnbounded());
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_DOUBLE_EQ(ringArea(inside[0]), 12.0);
    EXPECT_TRUE(a.faceBoundaryAt({0, 0.5}).empty());  // on an edge
}

// The loops read from each point's own interval give the very doubles the kernel's lazy numbers
// give, over seeded crossings (their coordinates no double, their intervals a rounding wide) and
// a small bow tie crossing a hair from x = 0. Each arrangement is read one way only, so that
// neither reading finds points the other has made exact.
TEST(SegmentArrangement, LoopCoordinatesMatchTheLazyNumbers)
{
    std::mt19937 rng(5171);
    std::uniform_real_distribution<double> unit(-1, 1), side(0.05, 1), hair(-1e-12, 1e-12);
    size_t nearZero = 0;
    for (int round = 0; round < 12; ++round) {
        SegmentArrangement fast, literal;
        auto insert = [&](const PointD& p, const PointD& q) {
            fast.insertSegment(p, q);
            literal.insertSegment(p, q);
        };
        insert({-1.5, -1.5}, {1.5, -1.5});
        insert({1.5, -1.5}, {1.5, 1.5});
        insert({1.5, 1.5}, {-1.5, 1.5});
        insert({-1.5, 1.5}, {-1.5, -1.5});
        // Random segments on either side of x = 0, none reaching it.
        for (int i = 0; i < 24; ++i) {
            const double sign = i % 2 ? 1 : -1;
            insert({sign * side(rng), unit(rng)}, {sign * side(rng), unit(rng)});
        }
        // One pair crossing within 1e-12 of x = 0, closed into a small bow tie.
        const double y = 0.5 * unit(rng), d = 0.01;
        const PointD a{-d, y - d}, b{d + hair(rng), y + d + hair(rng)}, c{-d, y + d + hair(rng)}, e{d, y - d};
        insert(a, b);
        insert(c, e);
        insert(a, c);
        insert(e, b);
        std::vector<PointD> probes{{-d / 2, y}, {d / 2, y}};
        std::uniform_real_distribution<double> probe(-1.4, 1.4);
        for (int k = 0; k < 300; ++k)
            probes.push_back({probe(rng), probe(rng)});
        size_t compared = 0;
        for (size_t k = 0; k < probes.size(); ++k) {
            const std::vector<RingD> got = fast.faceLoopsAt(probes[k]);
            const std::vector<RingD>& want = literal.faceLoopsAtLiteral(probes[k]);
            ASSERT_EQ(got.size(), want.size()) << "round " << round << " probe " << k;
            for (size_t l = 0; l < got.size(); ++l) {
                ASSERT_EQ(got[l].size(), want[l].size());
                for (size_t v = 0; v < got[l].size(); ++v) {
                    ASSERT_EQ(std::memcmp(&got[l][v], &want[l][v], sizeof(PointD)), 0)
                        << "round " << round << " probe " << k << ": (" << got[l][v].x << ", " << got[l][v].y
                        << ") against (" << want[l][v].x << ", " << want[l][v].y << ")";
                    ++compared;
                    if (got[l][v].x != 0 && std::fabs(got[l][v].x) < 1e-9)
                        ++nearZero;
                }
            }
        }
        EXPECT_GT(compared, 500u);
    }
    EXPECT_GT(nearZero, 0u) << "no crossing near x = 0 was read";
}
