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
#include <limits>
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

// The points counter-clockwise into the polygon; false when they have no turn.
bool orientedPolygon(const RingD& pts, CGAL::Orientation o, Polygon& poly)
{
    if (o == CGAL::COLLINEAR) return false;
    if (o == CGAL::CLOCKWISE)
        for (auto p = pts.rbegin(); p != pts.rend(); ++p) poly.push_back(Kernel::Point_2(p->x, p->y));
    else
        for (const PointD& p : pts) poly.push_back(Kernel::Point_2(p.x, p.y));
    return true;
}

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
    return orientedPolygon(pts, CGAL::orientation_2(check.begin(), check.end(), CheckKernel()), poly);
}

RingD oracleRing(const Polygon& poly)
{
    RingD ring;
    for (auto v = poly.vertices_begin(); v != poly.vertices_end(); ++v)
        ring.push_back({CGAL::to_double(v->x()), CGAL::to_double(v->y())});
    return ring;
}

void appendOraclePieces(const PolygonSet& set, std::vector<PolygonWithHolesD>& out)
{
    std::vector<PolygonWithHoles> pieces;
    set.polygons_with_holes(std::back_inserter(pieces));
    for (const PolygonWithHoles& piece : pieces) {
        PolygonWithHolesD d;
        d.outer = oracleRing(piece.outer_boundary());
        for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h) d.holes.push_back(oracleRing(*h));
        out.push_back(std::move(d));
    }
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
    appendOraclePieces(set, out);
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

namespace {

// The sequence as it was before its rings were read in place: every ring copied without its
// repeats and into check points, CGAL's sweep for the simplicity of rings that are not convex,
// an empty saved set made up front, and the coordinates read through CGAL::to_double (as the
// oracle above reads them).
namespace firstForm {

CGAL::Orientation convexTurn(const std::vector<CheckKernel::Point_2>& pts)
{
    const size_t n = pts.size();
    CGAL::Orientation turn = CGAL::COLLINEAR;
    for (size_t i = 0; i < n; ++i) {
        const CGAL::Orientation o = CGAL::orientation(pts[i == 0 ? n - 1 : i - 1], pts[i], pts[(i + 1) % n]);
        if (o == CGAL::COLLINEAR || (turn != CGAL::COLLINEAR && o != turn))
            return CGAL::COLLINEAR;
        turn = o;
    }
    int changes = 0, first = 0, last = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = pts[(i + 1) % n].x() - pts[i].x();
        const int sign = dx > 0 ? 1 : dx < 0 ? -1 : 0;
        if (sign == 0)
            continue;
        if (first == 0)
            first = sign;
        else if (sign != last)
            ++changes;
        last = sign;
    }
    if (last != first)
        ++changes;
    return changes == 2 ? turn : CGAL::COLLINEAR;
}

bool makePolygon(const RingD& ring, Polygon& poly)
{
    RingD pts;
    pts.reserve(ring.size());
    for (const PointD& p : ring)
        if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    if (pts.size() < 3) return false;
    std::vector<CheckKernel::Point_2> check;
    check.reserve(pts.size());
    for (const PointD& p : pts) check.push_back(CheckKernel::Point_2(p.x, p.y));
    CGAL::Orientation o = convexTurn(check);
    if (o == CGAL::COLLINEAR) {
        if (!CGAL::is_simple_2(check.begin(), check.end(), CheckKernel())) return false;
        o = CGAL::orientation_2(check.begin(), check.end(), CheckKernel());
    }
    return orientedPolygon(pts, o, poly);
}

void applyStep(PolygonSet& set, ClipOp op, const Polygon& poly)
{
    switch (op) {
    case ClipOp::Join:
        if (set.is_empty())
            set.insert(poly);
        else
            set.join(poly);
        break;
    case ClipOp::Subtract: set.difference(poly); break;
    case ClipOp::Intersect: set.intersection(poly); break;
    }
}

int buildSet(const std::vector<ClipStep>& steps, PolygonSet& set, std::vector<uint8_t>* applied = nullptr)
{
    int skipped = 0;
    if (applied)
        applied->assign(steps.size(), 0);
    PolygonSet saved;
    std::vector<std::pair<ClipOp, Polygon>> sinceSaved;
    std::vector<size_t> sinceSavedIndex;
    for (size_t index = 0; index < steps.size(); ++index) {
        const ClipStep& step = steps[index];
        Polygon poly;
        if (!makePolygon(step.ring, poly)) {
            ++skipped;
            continue;
        }
        try {
            applyStep(set, step.op, poly);
            sinceSaved.emplace_back(step.op, std::move(poly));
            sinceSavedIndex.push_back(index);
            if (applied)
                (*applied)[index] = 1;
        } catch (const std::exception&) {
            ++skipped;
            for (bool replayed = false; !replayed;) {
                replayed = true;
                set = saved;
                for (size_t k = 0; k < sinceSaved.size(); ++k) {
                    try {
                        applyStep(set, sinceSaved[k].first, sinceSaved[k].second);
                    } catch (const std::exception&) {
                        ++skipped;
                        if (applied)
                            (*applied)[sinceSavedIndex[k]] = 0;
                        sinceSaved.erase(sinceSaved.begin() + std::ptrdiff_t(k));
                        sinceSavedIndex.erase(sinceSavedIndex.begin() + std::ptrdiff_t(k));
                        replayed = false;
                        break;
                    }
                }
            }
            sinceSaved.clear();
            sinceSavedIndex.clear();
            saved = set;
        }
    }
    return skipped;
}

int runClipSteps(const std::vector<ClipStep>& steps, std::vector<PolygonWithHolesD>& out,
                 std::vector<uint8_t>* applied)
{
    PolygonSet set;
    int skipped = buildSet(steps, set, applied);
    try {
        appendOraclePieces(set, out);
    } catch (const std::exception&) {
        ++skipped;
    }
    return skipped;
}

}  // namespace firstForm

// A random ring for the sequences below: rectangles, L shapes, stars and slanted quads (whose
// crossings with the others are points no double holds exactly), bow ties, rings without area
// or with repeated points, single points and empty rings, either way round.
RingD randomRing(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const auto at = [&](int n) { return double(int(rng() % unsigned(n))) / 2; };
    const double x = at(20), y = at(20);
    RingD ring;
    switch (rng() % 10) {
    case 0:
    case 1: {
        const double w = 0.5 + at(10), h = 0.5 + at(10);
        ring = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        break;
    }
    case 2: {
        const double w = 1 + at(10), h = 1 + at(10);
        ring = {{x, y}, {x + w, y}, {x + w, y + 1}, {x + 1, y + 1}, {x + 1, y + h}, {x, y + h}};
        break;
    }
    case 3: {
        const int n = 3 + int(rng() % 14);
        for (int k = 0; k < n; ++k) {
            const double a = 6.283185307179586 * k / n, r = 1 + 3 * unit(rng) * (k % 2 ? 0.5 : 1);
            ring.push_back({double(float(x + r * std::cos(a))), double(float(y + r * std::sin(a)))});
        }
        break;
    }
    case 4: ring = {{x, y}, {x + 3.1, y + 0.7}, {x + 2.3, y + 4.9}, {x - 0.3, y + 2.2}}; break;
    case 5: ring = {{x, y}, {x + 2, y + 2}, {x + 2, y}, {x, y + 2}}; break;
    case 6: ring = {{x, y}, {x + 1, y + 1}, {x + 3, y + 3}}; break;
    case 7: {
        const double w = 0.5 + at(10), h = 0.5 + at(10);
        ring = {{x, y}, {x, y}, {x + w, y}, {x + w, y + h}, {x + w, y + h}, {x, y + h}, {x, y}};
        break;
    }
    case 8:
        for (int n = int(rng() % 3); n > 0; --n) ring.push_back({x, y});
        break;
    default:
        for (int n = 3 + int(rng() % 6); n > 0; --n) ring.push_back({x + at(8), y + at(8)});
        break;
    }
    if (rng() % 2) std::reverse(ring.begin(), ring.end());
    return ring;
}

void expectSamePieces(const std::vector<PolygonWithHolesD>& got, const std::vector<PolygonWithHolesD>& want,
                      int round)
{
    ASSERT_EQ(got.size(), want.size()) << round;
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].outer, want[k].outer) << round << " " << k;
        EXPECT_EQ(got[k].holes, want[k].holes) << round << " " << k;
    }
}

}  // namespace

TEST(PolygonSetClipTest, RingsReadInPlaceMatchTheFirstForm)
{
    // Sequences of no step, one step and many against the first form: the same pieces point for
    // point, the same steps left out.
    std::mt19937 rng(4021);
    size_t pieces = 0, holes = 0, skippedSteps = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<ClipStep> steps;
        const int count = round % 10 == 0 ? 0 : round % 10 == 1 ? 1 : 2 + int(rng() % 12);
        for (int s = 0; s < count; ++s) {
            ClipStep step;
            const unsigned pick = rng() % 20;
            step.op = s == 0 || pick < 10 ? ClipOp::Join : pick < 17 ? ClipOp::Subtract : ClipOp::Intersect;
            step.ring = randomRing(rng);
            if (round % 3 == 0 && s == 0) step.ring = {{-1, -1}, {16, -1}, {16, 16}, {-1, 16}};
            // Now and then the same ring twice in a row.
            if (s > 0 && rng() % 8 == 0) step.ring = steps.back().ring;
            steps.push_back(std::move(step));
        }
        std::vector<PolygonWithHolesD> got, want;
        std::vector<uint8_t> gotApplied, wantApplied;
        const int skipped = runClipSteps(steps, got, &gotApplied);
        ASSERT_EQ(skipped, firstForm::runClipSteps(steps, want, &wantApplied)) << round;
        EXPECT_EQ(gotApplied, wantApplied) << round;
        expectSamePieces(got, want, round);
        pieces += got.size();
        for (const PolygonWithHolesD& p : got) holes += p.holes.size();
        skippedSteps += size_t(skipped);
    }
    EXPECT_GT(pieces, 250u);
    EXPECT_GT(holes, 35u);
    EXPECT_GT(skippedSteps, 450u);
}

TEST(PolygonSetClipTest, RingsWithAPointThatIsNotFiniteAreLeftOut)
{
    // A wall outline read from a damaged record reaches the clip with such points; each kind of
    // step (a join, a cut, an intersection) with one is left out, the others run.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const RingD square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (const PointD bad : {PointD{inf, 1}, PointD{1, -inf}, PointD{nan, 2}, PointD{3, nan}}) {
        // The bad point inside a square-shaped ring (a convex run of points) and inside a notched one.
        for (const RingD& ring : {RingD{{1, 1}, bad, {3, 3}, {1, 3}}, RingD{{1, 1}, {3, 1}, bad, {2, 2}, {1, 3}}}) {
            RingD cleaned;
            EXPECT_FALSE(clipRingOf(ring, cleaned));
            for (const ClipOp op : {ClipOp::Join, ClipOp::Subtract, ClipOp::Intersect}) {
                std::vector<PolygonWithHolesD> out;
                std::vector<uint8_t> applied;
                EXPECT_EQ(runClipSteps({{ClipOp::Join, square}, {op, ring}}, out, &applied), 1);
                EXPECT_EQ(applied, (std::vector<uint8_t>{1, 0}));
                ASSERT_EQ(out.size(), 1u);
                EXPECT_EQ(out[0].outer.size(), 4u);
                EXPECT_TRUE(out[0].holes.empty());
            }
        }
    }
}
