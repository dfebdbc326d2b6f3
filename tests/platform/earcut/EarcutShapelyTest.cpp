// Triangulations checked by GEOS through Shapely: the union of the triangles must be the polygon
// (symmetric difference of zero area) and their areas must add up to it, so they neither overlap
// nor leave gaps, holes included.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "StarRing.h"
#include "TestSupport.h"
#include "earcut/Earcut.h"

namespace {

using earcut::Point;
using earcut::Ring;
using earcuttest::starRing;

// Reads cases from standard input: a line with the ring count, one line of alternating x and y per
// ring, then one line of triangle indices into the points of all rings joined in order. A blank
// line where a count is due ends the input. Both measures are needed: a square covered by its two
// halves plus a repeat of one has the right union, but its total is 1.5.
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
    out.append("%s %.3e %.9f" % ("ok" if poly.is_valid and gap < 1e-9 and abs(total - 1) < 1e-9 else "bad", gap, total))
print("\n".join(out))
)PY";

// to_chars gives the shortest text that reads back as the same double, so the checker sees the
// exact coordinates. It writes no terminating null, hence the end pointer.
std::string number(double v)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Sixteen cases go to a single Python run, because starting the interpreter and loading Shapely
// for each would be slow.
TEST(EarcutShapely, TrianglesCoverExactlyThePolygon)
{
    std::mt19937 rng(2024);
    std::string input;
    int cases = 0;
    for (int outer : {4, 12, 60, 400})
        for (int holes : {0, 1, 7, 30}) {
            std::vector<Ring> rings{starRing(rng, 0, 0, 60, 100, outer, cases % 2 == 0)};
            // Seven holes give side 3; a hole's radius stays below half its cell, so holes never
            // overlap.
            const int side = int(std::ceil(std::sqrt(double(std::max(holes, 1)))));
            const double cell = 80.0 / side;
            for (int h = 0; h < holes; ++h)
                rings.push_back(starRing(rng, -40 + cell * (h % side + 0.5), -40 + cell * (h / side + 0.5),
                                         cell * 0.1, cell * 0.45, 3 + h % 9, h % 2 == 1));
            const auto tris = earcut::triangulate(rings);
            input += std::to_string(rings.size()) + "\n";
            for (const Ring& r : rings) {
                for (const Point& p : r)
                    input += number(p[0]) + " " + number(p[1]) + " ";
                input += "\n";
            }
            for (uint32_t i : tris)
                input += std::to_string(i) + " ";
            // Written even without triangles, as the checker always consumes an index line.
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
    // Without this count, empty or shortened output would pass.
    EXPECT_EQ(lines, cases);
}

}  // namespace
