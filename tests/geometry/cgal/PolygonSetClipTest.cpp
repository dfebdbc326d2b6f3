// The clip sequence, which works on its polygon set in place, against the same sequence run on a
// copy of the set per step (how it first was written): the same pieces, point for point, and the
// same count of steps left out.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "geometry/cgal/PolygonSetClip.h"

using namespace zel::cgal;

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using CheckKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;

bool oraclePolygon(const RingD& ring, Polygon& poly)
{
    RingD pts;
    for (const PointD& p : ring)
        if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    if (pts.size() < 3) return false;
    // The predicates take a kernel of their own rather than the polygon's traits member, which
    // GCC at -O2 takes for possibly uninitialised once inlined.
    std::vector<CheckKernel::Point_2> check;
    for (const PointD& p : pts) check.push_back(CheckKernel::Point_2(p.x, p.y));
    if (!CGAL::is_simple_2(check.begin(), check.end(), CheckKernel())) return false;
    const CGAL::Orientation o = CGAL::orientation_2(check.begin(), check.end(), CheckKernel());
    if (o == CGAL::COLLINEAR) return false;
    if (o == CGAL::CLOCKWISE)
        for (auto p = pts.rbegin(); p != pts.rend(); ++p) poly.push_back(Kernel::Point_2(p->x, p->y));
    else
        for (const PointD& p : pts) poly.push_back(Kernel::Point_2(p.x, p.y));
    return true;
}

RingD oracleRing(const Polygon& poly)
{
    RingD ring;
    for (auto v = poly.vertices_begin(); v != poly.vertices_end(); ++v)
        ring.push_back({CGAL::to_double(v->x()), CGAL::to_double(v->y())});
    return ring;
}

int copyPerStepClip(const std::vector<ClipStep>& steps, std::vector<PolygonWithHolesD>& out)
{
    int skipped = 0;
    PolygonSet set;
    for (const ClipStep& step : steps) {
        Polygon poly;
        if (!oraclePolygon(step.ring, poly)) {
            ++skipped;
            continue;
        }
        try {
            PolygonSet next = set;
            switch (step.op) {
            case ClipOp::Join: next.join(poly); break;
            case ClipOp::Subtract: next.difference(poly); break;
            case ClipOp::Intersect: next.intersection(poly); break;
            }
            set = std::move(next);
        } catch (const std::exception&) {
            ++skipped;
        }
    }
    std::vector<PolygonWithHoles> pieces;
    set.polygons_with_holes(std::back_inserter(pieces));
    for (const PolygonWithHoles& piece : pieces) {
        PolygonWithHolesD d;
        d.outer = oracleRing(piece.outer_boundary());
        for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h) d.holes.push_back(oracleRing(*h));
        out.push_back(std::move(d));
    }
    return skipped;
}

}  // namespace

TEST(PolygonSetClipTest, InPlaceStepsMatchCopyPerStep)
{
    // Random sequences of joins, subtractions and intersections of quads, stars and bow ties
    // (left out), either way round, on a coarse grid so that edges overlap and touch.
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> grid(0, 12);
    std::uniform_real_distribution<double> unit(0, 1);
    size_t pieces = 0, holes = 0, skippedSteps = 0;
    for (int round = 0; round < 40; ++round) {
        std::vector<ClipStep> steps;
        const int count = 2 + round % 25;
        for (int s = 0; s < count; ++s) {
            ClipStep step;
            const double pick = unit(rng);
            step.op = s == 0 || pick < 0.55 ? ClipOp::Join : pick < 0.85 ? ClipOp::Subtract : ClipOp::Intersect;
            const double x = grid(rng), y = grid(rng);
            if (unit(rng) < 0.6) {
                const double w = 1 + grid(rng) / 2, h = 1 + grid(rng) / 2;
                step.ring = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            } else if (unit(rng) < 0.8) {
                const int n = 5 + int(rng() % 12);
                for (int k = 0; k < n; ++k) {
                    const double a = 6.283185307179586 * k / n, r = 1 + 3 * unit(rng);
                    step.ring.push_back({double(float(x + r * std::cos(a))), double(float(y + r * std::sin(a)))});
                }
            } else {
                step.ring = {{x, y}, {x + 2, y + 2}, {x + 2, y}, {x, y + 2}};  // crosses itself
            }
            // Every fourth sequence starts from a large square, so that subtractions make holes.
            if (round % 4 == 0 && s == 0) step.ring = {{-1, -1}, {16, -1}, {16, 16}, {-1, 16}};
            if (unit(rng) < 0.5) std::reverse(step.ring.begin(), step.ring.end());
            steps.push_back(std::move(step));
        }
        std::vector<PolygonWithHolesD> got, want;
        const int skipped = runClipSteps(steps, got);
        EXPECT_EQ(skipped, copyPerStepClip(steps, want)) << round;
        ASSERT_EQ(got.size(), want.size()) << round;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].outer, want[k].outer) << round << " " << k;
            EXPECT_EQ(got[k].holes, want[k].holes) << round << " " << k;
            holes += got[k].holes.size();
        }
        pieces += got.size();
        skippedSteps += size_t(skipped);
    }
    EXPECT_GT(pieces, 40u);
    EXPECT_GT(holes, 2u);
    EXPECT_GT(skippedSteps, 10u);
}

TEST(PolygonSetClipTest, RingsTakenAsTheGeneralTestTakesThem)
{
    // Rings on a small grid, so that points repeat, edges run straight on or back and loops touch
    // themselves; convex loops walked once or more (stars, squares walked twice), either way round.
    std::mt19937 rng(78);
    int taken = 0, left = 0, convex = 0;
    for (int round = 0; round < 30000; ++round) {
        RingD ring;
        const int kind = round % 4;
        if (kind == 0) {
            for (int n = int(rng() % 8); n > 0; --n)
                ring.push_back({double(rng() % 4), double(rng() % 4)});
        } else if (kind == 1) {
            const int n = 3 + int(rng() % 9), step = 1 + int(rng() % 4);
            const double r = 1 + rng() % 3;
            for (int k = 0; k < n; ++k) {
                const double a = 6.283185307179586 * double(k * step % n) / n;
                ring.push_back({double(float(r * std::cos(a))), double(float(r * std::sin(a)))});
            }
        } else if (kind == 2) {
            const double w = 1 + rng() % 3, h = 1 + rng() % 3;
            ring = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            if (rng() % 3 == 0) ring.insert(ring.end(), ring.begin(), ring.end());
            if (rng() % 3 == 0) ring.insert(ring.begin() + 1, {w / 2, 0});
            if (rng() % 4 == 0) ring.insert(ring.begin() + 1, {w + 1, 0});
        } else {
            // Tiny and huge coordinates: the turns are decided exactly either way.
            const double scale = rng() % 2 ? 1e-300 : 1e300;
            for (int n = 3 + int(rng() % 3); n > 0; --n)
                ring.push_back({scale * double(rng() % 5), scale * double(int(rng() % 5) - 2)});
        }
        if (rng() % 2) std::reverse(ring.begin(), ring.end());
        Polygon poly;
        const bool expected = oraclePolygon(ring, poly);
        RingD got = {{-7, -7}};
        ASSERT_EQ(clipRingOf(ring, got), expected) << round;
        if (expected) {
            ASSERT_EQ(got, oracleRing(poly)) << round;
            ++taken;
            convex += kind == 2 || kind == 1;
        } else {
            ASSERT_EQ(got, RingD({{-7, -7}})) << round;
            ++left;
        }
    }
    EXPECT_GT(taken, 5000);
    EXPECT_GT(left, 5000);
    EXPECT_GT(convex, 2000);
}
