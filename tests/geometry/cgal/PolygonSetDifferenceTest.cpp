// The polygon difference against its first form: every ring copied without its repeats, the
// first forms of the simplicity and winding checks, and the pieces' coordinates read through
// CGAL::to_double. The same status and the same pieces, point for point, over random rings.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <cmath>
#include <exception>
#include <iterator>
#include <random>
#include <vector>

#include "geometry/cgal/PolygonSetDifference.h"
#include "geometry/cgal/RingChecks.h"

using namespace zel::cgal;

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using CheckKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;

namespace differenceFirstForm {

enum class RingKind { Empty, Valid, Invalid };

RingKind makeDifferencePolygon(const RingD& ring, Polygon& poly)
{
    RingD pts;
    for (const PointD& p : ring)
        if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    if (ringHasNoArea(pts)) return RingKind::Empty;
    if (!isSimpleRingScanningCellPairs(pts)) return RingKind::Invalid;
    // A simple ring has three points or more, all finite.
    std::vector<CheckKernel::Point_2> check;
    for (const PointD& p : pts) check.emplace_back(p.x, p.y);
    if (CGAL::orientation_2(check.begin(), check.end(), CheckKernel()) == CGAL::CLOCKWISE) {
        for (auto p = pts.rbegin(); p != pts.rend(); ++p) poly.push_back(Kernel::Point_2(p->x, p->y));
    } else {
        for (const PointD& p : pts) poly.push_back(Kernel::Point_2(p.x, p.y));
    }
    return RingKind::Valid;
}

RingD ringOfPolygon(const Polygon& poly)
{
    RingD ring;
    for (auto v = poly.vertices_begin(); v != poly.vertices_end(); ++v)
        ring.push_back({CGAL::to_double(v->x()), CGAL::to_double(v->y())});
    return ring;
}

Status difference(const RingD& p, const RingD& q, std::vector<PolygonWithHolesD>& out)
{
    try {
        Polygon pp, qq;
        const RingKind kp = makeDifferencePolygon(p, pp);
        const RingKind kq = makeDifferencePolygon(q, qq);
        if (kp == RingKind::Invalid || kq == RingKind::Invalid) return Status::InvalidInput;
        if (kp == RingKind::Empty) return Status::Ok;
        PolygonSet set;
        set.insert(pp);
        if (kq == RingKind::Valid) {
            PolygonSet other;
            other.insert(qq);
            set.difference(other);
        }
        std::vector<PolygonWithHoles> pieces;
        set.polygons_with_holes(std::back_inserter(pieces));
        std::vector<PolygonWithHolesD> result;
        for (const PolygonWithHoles& piece : pieces) {
            PolygonWithHolesD d;
            d.outer = ringOfPolygon(piece.outer_boundary());
            for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h) d.holes.push_back(ringOfPolygon(*h));
            result.push_back(std::move(d));
        }
        out.insert(out.end(), result.begin(), result.end());
    } catch (const std::exception&) {
        return Status::Failed;
    }
    return Status::Ok;
}

}  // namespace differenceFirstForm

// Rings of every sort the difference meets: lattice rings (repeated points, a last point
// repeating the first, collinear runs, crossings, touching edges, rings of no area), stars
// either way round (through the winding certificate), slanted quads whose crossings are not
// doubles, rings with a point not finite, and rings of fewer than three points.
RingD randomDifferenceRing(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0, 1);
    RingD ring;
    switch (rng() % 7) {
    case 0:
    case 1: {
        const int n = int(rng() % 9);
        for (int k = 0; k < n; ++k) ring.push_back({double(rng() % 9), double(rng() % 9)});
        if (!ring.empty() && rng() % 3 == 0) ring.push_back(ring.front());
        if (!ring.empty() && rng() % 3 == 0) ring.insert(ring.begin() + long(rng() % ring.size()), ring[rng() % ring.size()]);
        break;
    }
    case 2:
    case 3: {
        const int n = 3 + int(rng() % 60);
        const double cx = 1 + 6 * unit(rng), cy = 1 + 6 * unit(rng), r0 = 0.5 + 2 * unit(rng), r1 = r0 + 2 * unit(rng);
        const bool ccw = rng() % 2 == 0;
        for (int k = 0; k < n; ++k) {
            const double a = (ccw ? 1 : -1) * (k + 0.5) * 6.283185307179586 / n, r = r0 + unit(rng) * (r1 - r0);
            ring.push_back({double(float(cx + r * std::cos(a))), double(float(cy + r * std::sin(a)))});
        }
        break;
    }
    case 4: {
        const double x = 8 * unit(rng), y = 8 * unit(rng), w = 1 + 4 * unit(rng), h = 1 + 4 * unit(rng), s = unit(rng);
        ring = {{x, y}, {x + w, y + s}, {x + w - s, y + h}, {x - s, y + h - s}};
        if (rng() % 2) std::reverse(ring.begin(), ring.end());
        break;
    }
    case 5: {
        ring = {{1, 1}, {7, 1}, {7, 7}, {1, 7}};
        if (rng() % 2) ring[rng() % 4] = rng() % 2 ? PointD{std::nan(""), 3} : PointD{3, -HUGE_VAL};
        break;
    }
    default: {
        const int n = int(rng() % 3);
        for (int k = 0; k < n; ++k) ring.push_back({double(rng() % 9), double(rng() % 9)});
    }
    }
    return ring;
}

}  // namespace

TEST(PolygonSetDifferenceTest, MatchesTheFirstForm)
{
    std::mt19937 rng(6121);
    int ok = 0, invalid = 0, pieces = 0, holes = 0;
    for (int round = 0; round < 1500; ++round) {
        const RingD p = randomDifferenceRing(rng);
        // Now and then Q is P itself, or a ring inside P (a hole).
        RingD q = rng() % 10 == 0 ? p : randomDifferenceRing(rng);
        if (rng() % 8 == 0) q = {{3, 3}, {3, 4}, {4, 4}, {4, 3}};
        // What the output holds already stays in front.
        std::vector<PolygonWithHolesD> got, want;
        if (round % 5 == 0) {
            got.push_back({{{0, 0}, {1, 0}, {0, 1}}, {}});
            want = got;
        }
        const Status status = difference(p, q, got);
        ASSERT_EQ(status, differenceFirstForm::difference(p, q, want)) << round;
        ASSERT_EQ(got.size(), want.size()) << round;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].outer, want[k].outer) << round << " " << k;
            EXPECT_EQ(got[k].holes, want[k].holes) << round << " " << k;
            holes += int(got[k].holes.size());
        }
        (status == Status::Ok ? ok : invalid)++;
        pieces += int(got.size());
    }
    EXPECT_GT(ok, 500);
    EXPECT_GT(invalid, 200);
    EXPECT_GT(pieces, 800);
    EXPECT_GT(holes, 20);
}
