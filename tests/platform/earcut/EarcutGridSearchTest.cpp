// The ear search of large rings through the point grid against the earlier one along a Morton
// curve: both must give the very same triangles, in the same order, for every kind of ring —
// simple outlines with holes, rings that cross and touch themselves, axis-aligned outlines full
// of collinear points, thin slivers, and rings far from the origin or of tiny extent, where the
// grid falls back from its row-by-row search to the triangle's whole box.
#include "earcut/Earcut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "StarRing.h"

namespace {

using earcut::Point;
using earcut::Ring;
using earcuttest::starRing;

void expectSameTriangles(const std::vector<Ring>& rings, const std::string& what)
{
    const std::vector<uint32_t> grid = earcut::triangulate(rings);
    const std::vector<uint32_t> curve = earcut::triangulateAlongMortonCurve(rings);
    ASSERT_EQ(grid, curve) << what;
}

std::vector<Ring> starWithHoles(std::mt19937& rng, int outline, int holes, int holeVertices, bool clockwise)
{
    std::vector<Ring> rings{starRing(rng, 0, 0, 60, 100, outline, clockwise)};
    const int side = int(std::ceil(std::sqrt(double(std::max(holes, 1)))));
    const double cell = 80.0 / side;
    for (int h = 0; h < holes; ++h)
        rings.push_back(starRing(rng, -40 + cell * (h % side + 0.5), -40 + cell * (h / side + 0.5), cell * 0.15,
                                 cell * 0.45, holeVertices, (h % 2 == 0) != clockwise));
    return rings;
}

// Rings moved and scaled: far from the origin, of tiny or huge extent.
std::vector<Ring> placed(std::vector<Ring> rings, double scale, double dx, double dy)
{
    for (Ring& r : rings)
        for (Point& p : r)
            p = {p[0] * scale + dx, p[1] * scale + dy};
    return rings;
}

TEST(EarcutGridSearch, StarOutlinesWithHolesGiveTheCurveSearchsTriangles)
{
    std::mt19937 rng(6301);
    std::uniform_int_distribution<int> outline(81, 3000), holes(0, 40), holeVertices(1, 12);
    for (int trial = 0; trial < 60; ++trial) {
        const auto rings = starWithHoles(rng, outline(rng), holes(rng), holeVertices(rng), trial % 2 == 1);
        expectSameTriangles(rings, "star " + std::to_string(trial));
    }
    // One large ring of the size the benchmark measures.
    expectSameTriangles(starWithHoles(rng, 10000, 100, 8, false), "star 10000");
}

// Integer points on a small lattice: many repeated and collinear points, rings that cross and
// touch themselves, so the clipper goes through its later passes (filtering, cutting off
// crossings, splitting) on grids of every round.
TEST(EarcutGridSearch, SelfCrossingAndRepeatedPointsGiveTheCurveSearchsTriangles)
{
    std::mt19937 rng(6302);
    for (int trial = 0; trial < 150; ++trial) {
        const int range = 4 + trial % 40;
        std::uniform_int_distribution<int> coord(-range, range);
        std::uniform_int_distribution<int> size(40, 250);
        std::vector<Ring> rings(size_t(1 + trial % 4));
        for (Ring& r : rings) {
            r.resize(size_t(size(rng)));
            for (Point& p : r)
                p = {double(coord(rng)), double(coord(rng))};
        }
        expectSameTriangles(rings, "crossing " + std::to_string(trial));
    }
}

// Axis-aligned outlines on a millimetre grid, as building outlines are: a staircase walk round a
// rectangle with rectangular holes, with many points on one line and level edges.
TEST(EarcutGridSearch, AxisAlignedOutlinesGiveTheCurveSearchsTriangles)
{
    std::mt19937 rng(6303);
    for (int trial = 0; trial < 60; ++trial) {
        std::uniform_int_distribution<int> steps(25, 600), rise(0, 3);
        const int n = steps(rng);
        Ring outline;
        double x = 0, y = 0;
        // Bottom edge to the right with steps up, then the top back to the left.
        for (int k = 0; k < n; ++k) {
            outline.push_back({x, y});
            x += 1 + rise(rng);
            outline.push_back({x, y});
            y += rise(rng) * 0.001;
        }
        const double top = y + 50;
        outline.push_back({x, top});
        for (int k = 0; k < n; ++k)
            outline.push_back({x - (x * (k + 1)) / n, top - (k % 3 == 0 ? 1 : 0)});
        std::vector<Ring> rings{outline};
        for (int h = 0; h < trial % 8; ++h) {
            const double hx = 5 + h * (x / 9), hy = y + 10 + (h % 3) * 8;
            rings.push_back({{hx, hy}, {hx + 3, hy}, {hx + 3, hy + 4}, {hx, hy + 4}});
        }
        expectSameTriangles(rings, "staircase " + std::to_string(trial));
        // The same outline with its points every millimetre along the long edges' line.
        Ring dense;
        for (size_t k = 0; k < outline.size(); ++k) {
            const Point a = outline[k], b = outline[(k + 1) % outline.size()];
            dense.push_back(a);
            if (a[1] == b[1] && trial % 2 == 0)
                dense.push_back({(a[0] + b[0]) / 2, a[1]});
        }
        rings[0] = dense;
        expectSameTriangles(rings, "dense staircase " + std::to_string(trial));
    }
}

// Thin slivers across the grid, small and large extents and far offsets: the row-by-row search
// and its fall-back to the whole box both give the same answer.
TEST(EarcutGridSearch, SliversExtentsAndOffsetsGiveTheCurveSearchsTriangles)
{
    std::mt19937 rng(6304);
    const struct {
        double scale, dx, dy;
    } places[] = {{1, 0, 0}, {1e-9, 0, 0}, {1e-6, 1e6, -1e6}, {1, 1e9, 1e9}, {1e12, 0, 0}, {1e-300, 0, 0},
                  {1e150, 1e160, 0}, {1, 1e15, 3}};
    for (int trial = 0; trial < 40; ++trial) {
        // A comb: long thin teeth whose tips are nearly on one line, so the ears are slivers.
        std::uniform_real_distribution<double> jitter(-1e-7, 1e-7), length(10, 100);
        const int teeth = 50 + trial * 10;
        Ring comb;
        for (int k = 0; k < teeth; ++k) {
            comb.push_back({double(k), 0});
            comb.push_back({k + 0.01, length(rng) + jitter(rng)});
            comb.push_back({k + 0.02 + jitter(rng), 0});
        }
        comb.push_back({double(teeth), -5});
        comb.push_back({0, -5});
        std::vector<Ring> combRings{comb};
        // A star turned into slivers by radii close to one another.
        const std::vector<Ring> nearCircle{starRing(rng, 0, 0, 50, 50 + 1e-9 * (trial + 1), 200 + 50 * trial, false)};
        for (const auto& place : places) {
            const std::string where = " at scale " + std::to_string(place.scale) + " " + std::to_string(trial);
            expectSameTriangles(placed(combRings, place.scale, place.dx, place.dy), "comb" + where);
            expectSameTriangles(placed(nearCircle, place.scale, place.dx, place.dy), "near circle" + where);
        }
    }
}

// A ring of one line, a single repeated point and rings whose box has no width or height.
TEST(EarcutGridSearch, DegenerateLargeRingsGiveTheCurveSearchsTriangles)
{
    std::vector<std::vector<Ring>> cases;
    Ring line, vertical, point;
    for (int k = 0; k < 200; ++k) {
        line.push_back({double(k), 2.0 * k});
        vertical.push_back({3, double((k * 37) % 200)});
        point.push_back({1, 1});
    }
    cases.push_back({line});
    cases.push_back({vertical});
    cases.push_back({point});
    Ring zigzag;
    for (int k = 0; k < 300; ++k)
        zigzag.push_back({double(k), double(k % 2)});
    zigzag.push_back({299, -1e-300});
    cases.push_back({zigzag});
    for (size_t k = 0; k < cases.size(); ++k)
        expectSameTriangles(cases[k], "degenerate " + std::to_string(k));
}

}  // namespace
