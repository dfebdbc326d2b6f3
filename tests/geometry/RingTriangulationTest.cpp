// The triangulation of filled polygons: large outlines with many reflex corners go to the
// constrained Delaunay triangulation, whose triangles GEOS (through Shapely) checks as it checks
// the ear clipper's: their union is the polygon and their areas add up to it. Everything else,
// and rings the constrained triangulation refuses, gets the ear clipper's triangles unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "TestSupport.h"
#include "geometry/RingTriangulation.h"

using namespace zel;
using earcut::Point;
using earcut::Ring;

namespace {

const char* const kChecker = R"PY(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
out = []
lines = sys.stdin.read().split("\n")
i = 0
while i < len(lines) and lines[i]:
    nrings = int(lines[i]); i += 1
    rings = []
    for _ in range(nrings):
        vals = [float(v) for v in lines[i].split()]; i += 1
        rings.append(list(zip(vals[0::2], vals[1::2])))
    idx = [int(v) for v in lines[i].split()]; i += 1
    pts = [p for r in rings for p in r]
    poly = Polygon(rings[0], rings[1:])
    tris = [Polygon([pts[idx[k]], pts[idx[k + 1]], pts[idx[k + 2]]]) for k in range(0, len(idx), 3)]
    union = unary_union(tris)
    gap = union.symmetric_difference(poly).area / poly.area
    total = sum(t.area for t in tris) / poly.area
    ccw = all(Polygon(t.exterior.coords).exterior.is_ccw for t in tris)
    out.append("%s %.3e %.9f" % ("ok" if poly.is_valid and gap < 1e-9 and abs(total - 1) < 1e-9 and ccw else "bad", gap, total))
print("\n".join(out))
)PY";

std::string number(double v)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

Ring starRing(std::mt19937& rng, double cx, double cy, double rMin, double rMax, int n, bool clockwise)
{
    std::uniform_real_distribution<double> radius(rMin, rMax);
    Ring r;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n * (clockwise ? -1 : 1);
        const double rr = radius(rng);
        r.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return r;
}

std::vector<Ring> starWithHoles(std::mt19937& rng, int outer, int holes, bool clockwise)
{
    std::vector<Ring> rings{starRing(rng, 0, 0, 60, 100, outer, clockwise)};
    const int side = int(std::ceil(std::sqrt(double(std::max(holes, 1)))));
    const double cell = 80.0 / side;
    for (int h = 0; h < holes; ++h)
        rings.push_back(starRing(rng, -40 + cell * (h % side + 0.5), -40 + cell * (h / side + 0.5), cell * 0.1,
                                 cell * 0.45, 3 + h % 9, h % 2 == 1));
    return rings;
}

}  // namespace

TEST(RingTriangulation, LargeReflexOutlinesCoverExactlyThePolygon)
{
    std::mt19937 rng(808);
    std::string input;
    int cases = 0;
    for (int outer : {2000, 3000})
        for (int holes : {0, 10, 60}) {
            const std::vector<Ring> rings = starWithHoles(rng, outer, holes, cases % 2 == 1);
            ASSERT_TRUE(prefersConstrainedTriangulation(rings));
            const auto tris = triangulateRings(rings);
            ASSERT_FALSE(tris.empty());
            input += std::to_string(rings.size()) + "\n";
            for (const Ring& r : rings) {
                for (const Point& p : r)
                    input += number(p[0]) + " " + number(p[1]) + " ";
                input += "\n";
            }
            for (uint32_t i : tris)
                input += std::to_string(i) + " ";
            input += "\n";
            ++cases;
        }
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c", kChecker}, &out, input), 0) << out;
    int lines = 0;
    size_t pos = 0;
    while (pos < out.size()) {
        const size_t end = out.find('\n', pos);
        const std::string line = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty()) {
            EXPECT_EQ(line.substr(0, 2), "ok") << "case " << lines << ": " << line;
            ++lines;
        }
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    EXPECT_EQ(lines, cases);
}

TEST(RingTriangulation, EverythingElseKeepsTheEarClippersTriangles)
{
    std::mt19937 rng(909);
    std::vector<std::vector<Ring>> inputs;
    // Small and mid-sized jagged outlines, a large circle (no reflex corner), a large outline
    // with few reflex corners.
    inputs.push_back(starWithHoles(rng, 400, 7, false));
    inputs.push_back(starWithHoles(rng, 1900, 0, true));
    inputs.push_back(starWithHoles(rng, 4000, 0, false));
    Ring circle;
    for (int k = 0; k < 6000; ++k)
        circle.push_back({50 * std::cos(2 * std::numbers::pi * k / 6000), 50 * std::sin(2 * std::numbers::pi * k / 6000)});
    inputs.push_back({circle});
    Ring fewReflex = circle;
    for (size_t k = 0; k < fewReflex.size(); k += 10) fewReflex[k] = {fewReflex[k][0] * 0.99, fewReflex[k][1] * 0.99};
    inputs.push_back({fewReflex});
    const bool prefers[] = {false, false, true, false, false};
    for (size_t c = 0; c < inputs.size(); ++c) {
        EXPECT_EQ(prefersConstrainedTriangulation(inputs[c]), prefers[c]) << c;
        if (!prefers[c]) {
            EXPECT_EQ(triangulateRings(inputs[c]), earcut::triangulate(inputs[c])) << c;
        }
    }

    // Rings the constrained triangulation refuses: a hole crossing the outline, a point met
    // twice, a non-finite coordinate.
    std::vector<Ring> crossing = starWithHoles(rng, 3000, 3, false);
    crossing[1] = {{-10, -10}, {150, -10}, {150, 10}, {-10, 10}};
    std::vector<Ring> touching = starWithHoles(rng, 3000, 0, false);
    touching[0][1500] = touching[0][10];
    std::vector<Ring> nonFinite = starWithHoles(rng, 3000, 0, false);
    nonFinite[0][7] = {std::numeric_limits<double>::infinity(), 0};
    EXPECT_TRUE(prefersConstrainedTriangulation(crossing));
    EXPECT_TRUE(prefersConstrainedTriangulation(touching));
    for (const auto* rings : {&crossing, &touching, &nonFinite})
        EXPECT_EQ(triangulateRings(*rings), earcut::triangulate(*rings));
}

// The small-ring triangles against the ear clipper's, corner for corner, on random rings of 0
// to 16 points: star-shaped outlines in either winding, points on a coarse lattice (repeated
// points, a last point on the first, collinear runs, rings that cross themselves or fold flat),
// coordinates of very different sizes and non-finite ones. The rings the small form hands on
// (their first pass stops short) are counted: they must be few, so that most rings are compared.
TEST(RingTriangulation, SmallRingsGetTheEarClippersTriangles)
{
    std::mt19937 random(20270104);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    int handedOn = 0, answered = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        SCOPED_TRACE(trial);
        const int n = pick(0, int(kSmallRingPoints));
        const int style = pick(0, 3);  // star, lattice, star of huge and tiny sizes, with a NaN
        const double scale = style == 2 ? std::pow(10.0, pick(-8, 8)) : 1.0;
        Ring ring;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * std::numbers::pi * double(k) / double(std::max(n, 1));
            const double r = uniform(0.2, 5.0);
            if (style == 1)
                ring.push_back({double(pick(-2, 2)), double(pick(-2, 2))});
            else
                ring.push_back({scale * r * std::cos(a), scale * r * std::sin(a)});
        }
        if (pick(0, 1) == 0)
            std::reverse(ring.begin(), ring.end());
        if (n > 1 && pick(0, 5) == 0)
            ring.back() = ring.front();
        if (style == 3 && n > 0)
            ring[size_t(pick(0, n - 1))][size_t(pick(0, 1))] =
                pick(0, 1) ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        uint32_t few[3 * (kSmallRingPoints - 2)];
        size_t corners = 99;
        const std::vector<uint32_t> clipper = earcut::triangulate({ring});
        if (!smallRingTriangles(ring, few, corners)) {
            ++handedOn;
            continue;
        }
        ++answered;
        EXPECT_EQ(std::vector<uint32_t>(few, few + corners), clipper);
    }
    // Most rings are answered in place; the lattice rings that fold or cross are handed on.
    EXPECT_GT(answered, 4 * handedOn);
    Ring large(kSmallRingPoints + 1, Point{0, 0});
    for (size_t k = 0; k < large.size(); ++k)
        large[k] = {std::cos(double(k)), std::sin(double(k))};
    uint32_t few[3 * (kSmallRingPoints - 2)];
    size_t corners = 0;
    EXPECT_FALSE(smallRingTriangles(large, few, corners));
}
