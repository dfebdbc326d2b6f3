// Our sweep-based simplicity test of rings against CGAL's own, the test behind
// Polygon_2::is_simple.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/cgal/PolygonSetDifference.h"
#include "geometry/cgal/RingChecks.h"

using namespace zel::cgal;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

bool cgalSimple(const RingD& ring)
{
    // CGAL's test behind Polygon_2::is_simple, given a kernel of its own: the polygon's traits
    // member, once inlined, is taken for possibly uninitialised by GCC at -O2.
    std::vector<K::Point_2> p;
    for (const PointD& v : ring) p.push_back(K::Point_2(v.x, v.y));
    return CGAL::is_simple_2(p.begin(), p.end(), K());
}

}  // namespace

TEST(RingChecksTest, DocumentedCases)
{
    const struct {
        RingD ring;
        bool simple;
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},                  // bow tie
        {{{0, 0}, {2, 0}, {1, 0}, {1, 1}}, false},                  // spike folding back along an edge
        {{{0, 0}, {2, 0}, {2, 2}, {1, 0}, {0, 2}}, false},          // touches itself at a vertex... on an edge
        {{{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}, false},  // the same point twice
        {{{0, 0}, {1, 0}, {0, 1}}, true},
        {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, true},   // L, with reflex corner
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSimpleRing(c.ring), c.simple);
        EXPECT_EQ(cgalSimple(c.ring), c.simple);
    }
    EXPECT_TRUE(ringHasNoArea({{0, 0}, {1, 1}, {3, 3}}));
    EXPECT_FALSE(ringHasNoArea({{0, 0}, {1, 1}, {3, 3.0000001}}));
    EXPECT_EQ(ringOrientation({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1);
    EXPECT_EQ(ringOrientation({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), -1);
}

// Random rings on a small integer grid (many touch or cross themselves) and random stars.
TEST(RingChecksTest, AgreesWithCgalOnRandomRings)
{
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> grid(0, 6);
    std::uniform_real_distribution<double> unit(0, 1);
    int simple = 0, notSimple = 0;
    for (int i = 0; i < 3000; ++i) {
        RingD ring;
        if (i % 3 == 0) {
            const int n = 3 + i % 40;
            for (int k = 0; k < n; ++k) {
                const double a = (k + 0.5) * 6.283185307179586 / n, r = 1 + unit(rng);
                ring.push_back({double(float(r * std::cos(a))), double(float(r * std::sin(a)))});
            }
        } else {
            const int n = 3 + i % 6;
            for (int k = 0; k < n; ++k) {
                const PointD p{double(grid(rng)), double(grid(rng))};
                if (ring.empty() || !(ring.back() == p)) ring.push_back(p);
            }
            while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
            if (ring.size() < 3) continue;
        }
        const bool want = cgalSimple(ring);
        EXPECT_EQ(isSimpleRing(ring), want) << "case " << i;
        (want ? simple : notSimple)++;
    }
    EXPECT_GT(simple, 800);
    EXPECT_GT(notSimple, 800);
}

TEST(RingChecksTest, AgreesWithCgalOnLargeRings)
{
    // Large rings through the grid (short edges, jagged stars), rings with a few long edges
    // across the grid, and rings past the grid's budget (long spikes everywhere), each also with
    // one point moved so that the ring crosses or touches itself somewhere.
    std::mt19937 rng(57);
    std::uniform_real_distribution<double> unit(0, 1);
    int simple = 0, notSimple = 0;
    for (int i = 0; i < 48; ++i) {
        const int n = 200 + 61 * i;
        const int kind = i % 3;
        RingD ring;
        for (int k = 0; k < n; ++k) {
            const double a = (k + 0.5) * 6.283185307179586 / n;
            double r = kind == 0 ? 8 + 2 * unit(rng) : kind == 1 ? 9 + 0.01 * unit(rng) : (k % 2 ? 1 : 10) + unit(rng);
            if (kind == 1 && k % (n / 4) == 0) r = 2;  // a few long edges
            ring.push_back({double(float(r * std::cos(a))), double(float(r * std::sin(a)))});
        }
        EXPECT_EQ(isSimpleRing(ring), cgalSimple(ring)) << "ring " << i;
        (cgalSimple(ring) ? simple : notSimple)++;
        // Move a point onto or across its neighbours' edges, or onto another point.
        RingD broken = ring;
        const size_t at = size_t(rng() % size_t(n));
        switch (i % 4) {
        case 0: broken[at] = broken[(at + size_t(n) / 2) % size_t(n)]; break;
        case 1: broken[at] = {-broken[at].x * 0.5, -broken[at].y * 0.5}; break;
        case 2: broken[at] = broken[(at + 2) % size_t(n)]; break;
        default: {
            const PointD& a = broken[(at + 2) % size_t(n)];
            const PointD& b = broken[(at + 3) % size_t(n)];
            broken[at] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        }
        }
        EXPECT_EQ(isSimpleRing(broken), cgalSimple(broken)) << "broken ring " << i;
        (cgalSimple(broken) ? simple : notSimple)++;
    }
    EXPECT_GT(simple, 20);
    EXPECT_GT(notSimple, 30);
}

TEST(RingChecksTest, PairsByEntryKindMatchTheScanOfEveryCellPair)
{
    // The grid test reads only the pairs a cell owns and decides most turns in doubles; its
    // first form scans every pair of a cell's entries with the exact predicates alone. Random
    // rings of every sort: jagged stars (long radial edges through many cells), lattice rings
    // (exactly collinear and touching points), nearly collinear runs (turns within a few units
    // of the last place), rings at scales from 1e-300 (products that underflow) to 1e200 (past
    // the double filter), each also broken at a random point.
    std::mt19937 rng(1063);
    std::uniform_real_distribution<double> unit(0, 1);
    int simple = 0, notSimple = 0;
    for (int i = 0; i < 400; ++i) {
        const int n = 3 + int(rng() % (i % 4 == 0 ? 2000 : 120));
        const double scale = i % 3 == 0 ? std::pow(10.0, double(int(rng() % 9) * 62 - 300)) : 1.0 + unit(rng);
        const int kind = int(rng() % 4);
        RingD ring;
        for (int k = 0; k < n; ++k) {
            const double a = (k + 0.5) * 6.283185307179586 / n;
            double r = 1.0;
            switch (kind) {
            case 0: r = 8 + 2 * unit(rng); break;
            case 1: r = (k % 2 ? 1 : 10) + unit(rng); break;
            default: r = 9; break;
            }
            double x = r * std::cos(a), y = r * std::sin(a);
            if (kind == 2) {
                // On a coarse lattice: repeated and collinear points.
                x = std::round(x * 2) / 2;
                y = std::round(y * 2) / 2;
            } else if (kind == 3) {
                // A point a few units of the last place off its neighbours' line.
                if (k % 3 == 1 && !ring.empty()) {
                    x = std::nextafter(x, x + (rng() % 2 ? 1.0 : -1.0));
                }
            }
            ring.push_back({x * scale, y * scale});
        }
        // Lattice rings may repeat a point: the checks take rings without repeats.
        RingD clean;
        for (const PointD& p : ring)
            if (clean.empty() || !(clean.back() == p)) clean.push_back(p);
        while (clean.size() > 1 && clean.front() == clean.back()) clean.pop_back();
        if (clean.size() < 3) continue;
        const bool want = isSimpleRingScanningCellPairs(clean);
        EXPECT_EQ(isSimpleRing(clean), want) << "ring " << i;
        (want ? simple : notSimple)++;
        RingD broken = clean;
        const size_t m = broken.size(), at = size_t(rng() % m);
        switch (rng() % 4) {
        case 0: broken[at] = broken[(at + m / 2) % m]; break;
        case 1: broken[at] = {-broken[at].x * 0.5, -broken[at].y * 0.5}; break;
        case 2: {
            // Exactly onto a later edge's midpoint (collinear touch).
            const PointD& a = broken[(at + 2) % m];
            const PointD& b = broken[(at + 3) % m];
            broken[at] = {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
            break;
        }
        default: broken[at] = {std::nextafter(broken[(at + 2) % m].x, 0.0), broken[(at + 2) % m].y};
        }
        RingD cleanBroken;
        for (const PointD& p : broken)
            if (cleanBroken.empty() || !(cleanBroken.back() == p)) cleanBroken.push_back(p);
        while (cleanBroken.size() > 1 && cleanBroken.front() == cleanBroken.back()) cleanBroken.pop_back();
        if (cleanBroken.size() < 3) continue;
        const bool wantBroken = isSimpleRingScanningCellPairs(cleanBroken);
        EXPECT_EQ(isSimpleRing(cleanBroken), wantBroken) << "broken ring " << i;
        (wantBroken ? simple : notSimple)++;
    }
    EXPECT_GT(simple, 100);
    EXPECT_GT(notSimple, 100);
}

TEST(RingChecksTest, FewPointRingsMatchTheGridTest)
{
    // Rings of up to a few more points than the pair-by-pair test takes: lattice rings (repeated
    // points apart, collinear runs, edges folding back, touching corners), slanted and nearly
    // collinear quads, tiny and huge coordinates, against the grid test and CGAL's sweep.
    std::mt19937 rng(2027);
    std::uniform_real_distribution<double> unit(0, 1);
    int simple = 0, notSimple = 0, few = 0;
    for (int i = 0; i < 20000; ++i) {
        const int n = 3 + int(rng() % (kFewRingPoints + 2));
        RingD ring;
        const int kind = i % 5;
        const double scale = kind == 3 ? (rng() % 2 ? 1e-300 : 1e300) : 1.0;
        for (int k = 0; k < n; ++k) {
            PointD p;
            if (kind == 2) {
                const double a = (k + 0.5) * 6.283185307179586 / n, r = 1 + unit(rng);
                p = {double(float(r * std::cos(a))), double(float(r * std::sin(a)))};
                if (k % 3 == 1) p.x = std::nextafter(p.x, rng() % 2 ? 10.0 : -10.0);
            } else if (kind == 4) {
                // A finer lattice: long collinear runs and spikes.
                p = {double(rng() % 9) / 2, double(rng() % 3)};
            } else {
                p = {scale * double(rng() % 5), scale * double(int(rng() % 5) - 2)};
            }
            if (ring.empty() || !(ring.back() == p)) ring.push_back(p);
        }
        while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
        if (ring.size() < 3) continue;
        const bool want = isSimpleRing(ring);
        ASSERT_EQ(isSimpleFewPointRing(ring), want) << "ring " << i;
        EXPECT_EQ(cgalSimple(ring), want) << "ring " << i;
        (want ? simple : notSimple)++;
        few += ring.size() <= kFewRingPoints;
    }
    EXPECT_GT(simple, 3000);
    EXPECT_GT(notSimple, 3000);
    EXPECT_GT(few, 10000);
    // The smallest and the largest ring the pair test takes, and one past it.
    EXPECT_TRUE(isSimpleFewPointRing({{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_FALSE(isSimpleFewPointRing({{0, 0}, {2, 0}, {1, 0}}));
    RingD octagon, nonagon;
    for (int k = 0; k < 9; ++k) {
        const double a = 6.283185307179586 * k / 8, b = 6.283185307179586 * k / 9;
        if (k < 8) octagon.push_back({std::cos(a), std::sin(a)});
        nonagon.push_back({std::cos(b), std::sin(b)});
    }
    EXPECT_TRUE(isSimpleFewPointRing(octagon));
    EXPECT_TRUE(isSimpleFewPointRing(nonagon));
    std::swap(octagon[0], octagon[4]);
    EXPECT_FALSE(isSimpleFewPointRing(octagon));
}

// A ring read from a damaged file may hold a coordinate that is not a number or infinite: CGAL's
// exact predicates cannot take such a point (GMP stops the process), so the checks refuse the
// ring instead of deciding it.
TEST(RingChecksTest, RingsWithAPointNotFiniteAreRefused)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<RingD> rings = {
        {{0, 0}, {1, 0}, {nan, 1}},
        {{0, 0}, {inf, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {1, 0}, {1, 1}, {0, -inf}},
        {{nan, nan}, {nan, nan}, {nan, nan}},
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, nan}, {0, 0.5}, {0.2, 0.1}, {0.1, 0.1}, {0.05, 0.05}, {0.01, 0.5}},
    };
    for (const RingD& ring : rings) {
        EXPECT_FALSE(isSimpleRing(ring));
        EXPECT_FALSE(isSimpleFewPointRing(ring));
        EXPECT_FALSE(isSimpleRingScanningCellPairs(ring));
        EXPECT_FALSE(ringHasNoArea(ring));
        EXPECT_EQ(ringOrientation(ring), 0);
    }
}

TEST(RingChecksTest, DifferenceOfARingNotFiniteIsInvalidInput)
{
    const RingD square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const RingD broken = {{0.5, 0.5}, {1.5, 0.5}, {std::nan(""), 1.5}, {0.5, 1.5}};
    std::vector<PolygonWithHolesD> out;
    EXPECT_EQ(difference(square, broken, out), Status::InvalidInput);
    EXPECT_EQ(difference(broken, square, out), Status::InvalidInput);
    EXPECT_TRUE(out.empty());
}

namespace {

// A ring turning about the centre: n points at increasing angles, `turns` times round (each a
// random step within its nth of the turns, or the middle of it with `even`), each at its own
// radius, counter-clockwise or not.
RingD ringAbout(std::mt19937& rng, int n, PointD centre, double r0, double r1, double turns, bool counterClockwise,
                bool even = false)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double start = unit(rng) * 6.283185307179586;
    RingD ring;
    for (int k = 0; k < n; ++k) {
        const double step = (k + (even ? 0.5 : unit(rng))) / n;
        const double a = start + (counterClockwise ? 1 : -1) * step * turns * 6.283185307179586;
        const double r = r0 + unit(rng) * (r1 - r0);
        ring.push_back({double(float(centre.x + r * std::cos(a))), double(float(centre.y + r * std::sin(a)))});
    }
    return ring;
}

RingD withoutRepeats(const RingD& ring)
{
    RingD clean;
    for (const PointD& p : ring)
        if (clean.empty() || !(clean.back() == p)) clean.push_back(p);
    while (clean.size() > 1 && clean.front() == clean.back()) clean.pop_back();
    return clean;
}

}  // namespace

TEST(RingChecksTest, WindingOnceRoundTheBoxCentreMatchesTheGridTest)
{
    // The certificate takes rings that wind once round the centre of their box, every edge
    // turning strictly the same way about it; the others go to the grid. Rings of every sort
    // about that centre and off it: convex rings (always taken), jagged stars, rings winding
    // twice (a pentagram and its like: never simple), rings about a point far from the box's
    // centre, lattice rings (points level with the centre, on its rays, at the centre itself,
    // edges through it), tiny and huge scales (underflow, past the double filter), each ring
    // either way round and also broken at a random point.
    std::mt19937 rng(3301);
    std::uniform_real_distribution<double> unit(0, 1);
    int simple = 0, notSimple = 0, convex = 0;
    for (int i = 0; i < 6000; ++i) {
        const int kind = i % 6;
        const bool ccw = rng() % 2 == 0;
        const double scale = i % 7 == 0 ? std::pow(10.0, double(int(rng() % 9) * 62 - 300)) : 1.0;
        RingD ring;
        switch (kind) {
        case 0: {
            // Convex: a regular polygon, turned and stretched.
            const int n = 3 + int(rng() % 40);
            const double turn = unit(rng), sx = 0.5 + unit(rng), sy = 0.5 + unit(rng);
            for (int k = 0; k < n; ++k) {
                const double a = (ccw ? 1 : -1) * (turn + k * 6.283185307179586 / n);
                ring.push_back({sx * std::cos(a), sy * std::sin(a)});
            }
            ++convex;
            break;
        }
        case 1: ring = ringAbout(rng, 3 + int(rng() % (i % 12 == 1 ? 1500 : 80)), {0, 0}, 8, 10, 1, ccw); break;
        case 2: ring = ringAbout(rng, 5 + int(rng() % 60), {0, 0}, 1, 3, 2, ccw, true); break;
        case 3: ring = ringAbout(rng, 3 + int(rng() % 60), {4, -3}, 0.5 + 4 * unit(rng), 5, 1, ccw); break;
        case 4: {
            // On a small lattice about the origin.
            const int n = 3 + int(rng() % 10);
            for (int k = 0; k < n; ++k) ring.push_back({double(int(rng() % 5) - 2), double(int(rng() % 5) - 2)});
            break;
        }
        default: {
            // Lattice points about a centre, in angle order: often star-shaped about it, with
            // points on its rays and level with it.
            ring = ringAbout(rng, 3 + int(rng() % 16), {0, 0}, 0.5, 3, 1, ccw);
            for (PointD& p : ring) p = {std::round(p.x * 2) / 2, std::round(p.y * 2) / 2};
            if (rng() % 4 == 0) ring.insert(ring.begin() + long(rng() % ring.size()), PointD{0, 0});
        }
        }
        for (PointD& p : ring) p = {p.x * scale, p.y * scale};
        const RingD clean = withoutRepeats(ring);
        if (clean.size() < 3) continue;
        const bool want = isSimpleRingScanningCellPairs(clean);
        ASSERT_EQ(isSimpleRing(clean), want) << "ring " << i;
        ASSERT_EQ(isSimpleRingOnGrid(clean), want) << "ring " << i;
        if (clean.size() < 200) {
            EXPECT_EQ(cgalSimple(clean), want) << "ring " << i;
        }
        if (kind == 0) {
            EXPECT_TRUE(want) << "ring " << i;
        }
        if (kind == 2 && clean.size() >= 5) {
            EXPECT_FALSE(want) << "ring " << i;
        }
        (want ? simple : notSimple)++;
        // Broken: a point moved onto another, through the centre, or onto a later edge.
        RingD broken = clean;
        const size_t m = broken.size(), at = size_t(rng() % m);
        switch (rng() % 3) {
        case 0: broken[at] = broken[(at + m / 2) % m]; break;
        case 1: broken[at] = {-broken[at].x, -broken[at].y}; break;
        default: {
            const PointD& a = broken[(at + 2) % m];
            const PointD& b = broken[(at + 3) % m];
            broken[at] = {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
        }
        }
        const RingD cleanBroken = withoutRepeats(broken);
        if (cleanBroken.size() < 3) continue;
        const bool wantBroken = isSimpleRingScanningCellPairs(cleanBroken);
        ASSERT_EQ(isSimpleRing(cleanBroken), wantBroken) << "broken ring " << i;
        ASSERT_EQ(isSimpleRingOnGrid(cleanBroken), wantBroken) << "broken ring " << i;
        (wantBroken ? simple : notSimple)++;
    }
    EXPECT_GT(simple, 2500);
    EXPECT_GT(notSimple, 2500);
    EXPECT_GT(convex, 900);
    // A pentagram turns the same way about its centre at every edge but winds twice.
    RingD pentagram;
    for (int k = 0; k < 5; ++k) pentagram.push_back({std::cos(k * 2 * 6.283185307179586 / 5), std::sin(k * 2 * 6.283185307179586 / 5)});
    EXPECT_FALSE(isSimpleRing(pentagram));
    // A point at the box's centre, and an edge through it.
    EXPECT_TRUE(isSimpleRing({{-1, -1}, {1, -1}, {1, 1}, {0, 0}, {-1, 1}}));
    EXPECT_TRUE(isSimpleRing({{-1, -1}, {1, 1}, {-1, 1}}));
    EXPECT_FALSE(isSimpleRing({{-1, -1}, {1, -1}, {1, 1}, {0, -1}, {-1, 1}}));
}

namespace {

// ringOrientation as it was first written: the ring copied into CGAL points for
// CGAL::orientation_2.
int firstFormRingOrientation(const RingD& ring)
{
    for (const PointD& p : ring)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    std::vector<K::Point_2> pts;
    for (const PointD& p : ring) pts.emplace_back(p.x, p.y);
    if (pts.size() < 3) return 0;
    const CGAL::Orientation o = CGAL::orientation_2(pts.begin(), pts.end(), K());
    return o == CGAL::COUNTERCLOCKWISE ? 1 : (o == CGAL::CLOCKWISE ? -1 : 0);
}

}  // namespace

TEST(RingChecksTest, OrientationInPlaceMatchesTheFirstForm)
{
    // Simple rings (CGAL's orientation_2 asks for them) of every sort, either way round: lattice
    // rings (several lowest-leftmost candidates in a column, the first of them at either end of
    // the list), stars, convex rings, tiny and huge scales; and rings too short or not finite.
    std::mt19937 rng(919);
    std::uniform_real_distribution<double> unit(0, 1);
    int ccw = 0, cw = 0;
    for (int i = 0; i < 8000; ++i) {
        RingD ring;
        const int kind = i % 3;
        if (kind == 0) {
            const int n = 3 + int(rng() % 8);
            for (int k = 0; k < n; ++k) ring.push_back({double(rng() % 4), double(rng() % 4)});
        } else {
            ring = ringAbout(rng, 3 + int(rng() % 50), {unit(rng), unit(rng)}, kind == 1 ? 0.5 : 2, 2, 1, rng() % 2 == 0);
        }
        const double scale = i % 5 == 0 ? std::pow(10.0, double(int(rng() % 9) * 62 - 300)) : 1.0;
        for (PointD& p : ring) p = {p.x * scale, p.y * scale};
        // Turned round so that any point may come first.
        std::rotate(ring.begin(), ring.begin() + long(rng() % ring.size()), ring.end());
        ring = withoutRepeats(ring);
        if (ring.size() < 3 || !isSimpleRingScanningCellPairs(ring)) continue;
        const int want = firstFormRingOrientation(ring);
        ASSERT_EQ(ringOrientation(ring), want) << "ring " << i;
        (want > 0 ? ccw : cw)++;
    }
    EXPECT_GT(ccw, 1500);
    EXPECT_GT(cw, 1500);
    const double nan = std::nan("");
    for (const RingD& ring : std::vector<RingD>{{}, {{0, 0}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, nan}, {0, 1}}, {{0, 0}, {1, 0}, {0, HUGE_VAL}}})
        EXPECT_EQ(ringOrientation(ring), firstFormRingOrientation(ring));
}
