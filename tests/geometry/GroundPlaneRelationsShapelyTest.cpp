// Ground-plane polygon relations against Shapely (GEOS): rectangles and triangles on a coarse
// grid, so that they often share edges and corners, and segments over overlapping outlines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ShapelyOracle.h"
#include "geometry/GroundPlaneRelations.h"

using namespace zel;
using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Rectangles and triangles with corners on a 0.5 grid of 7 x 7 points.
FastArray<Vector3> randomGridPolygon(std::mt19937& rng)
{
    std::uniform_int_distribution<int> cell(0, 6);
    auto grid = [&] { return 10.0f + 0.5f * float(cell(rng)); };
    FastArray<Vector3> poly;
    if (rng() % 2 == 0) {
        float x0 = grid(), x1 = grid(), z0 = grid(), z1 = grid();
        while (x0 == x1) x1 = grid();
        while (z0 == z1) z1 = grid();
        for (const Vector2& p : {Vector2(x0, z0), Vector2(x1, z0), Vector2(x1, z1), Vector2(x0, z1)})
            poly.push_back({p.x, 0, p.y});
        return poly;
    }
    for (;;) {
        const Vector2 a(grid(), grid()), b(grid(), grid()), c(grid(), grid());
        if ((b - a).crossProduct(c - a) == 0) continue;
        for (const Vector2& p : {a, b, c}) poly.push_back({p.x, 0, p.y});
        return poly;
    }
}

void putPolygon(std::string& row, const FastArray<Vector3>& poly)
{
    test::putNumber(row, double(poly.size()));
    for (const Vector3& v : poly) {
        test::putNumber(row, v.x);
        test::putNumber(row, v.z);
    }
}

}  // namespace

// Shapely's answer as our codes: -1 apart, 0 touching only, 1 overlapping interiors with neither
// within the other, 2 within and the outlines meeting, 3 within without touching; 4 for equal
// polygons, where 2 and 3 both hold.
TEST(GroundPlaneRelationsShapelyTest, PolygonOverlapAgreesWithShapely)
{
    std::mt19937 rng(21);
    std::vector<std::pair<FastArray<Vector3>, FastArray<Vector3>>> pairs;
    std::string input;
    for (int i = 0; i < 3000; ++i) {
        pairs.emplace_back(randomGridPolygon(rng), randomGridPolygon(rng));
        putPolygon(input, pairs.back().first);
        putPolygon(input, pairs.back().second);
        input += '\n';
    }
    const std::string body = R"(
def ring(r, at):
    n = int(r[at])
    return Polygon([(r[at + 1 + 2 * i], r[at + 2 + 2 * i]) for i in range(n)]), at + 1 + 2 * n
for r in rows:
    a, at = ring(r, 0)
    b, _ = ring(r, at)
    if not a.intersects(b):
        c = -1
    elif a.equals(b):
        c = 4
    elif a.contains(b) or b.contains(a):
        c = 2 if a.boundary.intersects(b.boundary) else 3
    elif a.intersection(b).area > 0:
        c = 1
    else:
        c = 0
    print(c)
)";
    int rc = -1;
    const auto expected = test::runShapely(body, input, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(expected.size(), pairs.size());
    // Either order, and with the wider tolerance the floor's analyses pass.
    const float wider = 0.0015f;
    int mismatches = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int want = int(expected[i].at(0));
        const auto& [a, b] = pairs[i];
        for (const int got : {classifyPolygonOverlapXZ(a, b), classifyPolygonOverlapXZ(b, a),
                              classifyPolygonOverlapXZ(a, b, &wider)}) {
            const bool ok = want == 4 ? (got == 2 || got == 3) : got == want;
            if (!ok && ++mismatches <= 10) {
                std::string text;
                putPolygon(text, a);
                text += "/ ";
                putPolygon(text, b);
                ADD_FAILURE() << "case " << i << ": " << text << "gives " << got << ", Shapely " << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Random segments over two or three overlapping grid polygons: every piece lies wholly inside
// or wholly outside the union, on the side the split reports, and the inside pieces add up to
// the length Shapely finds inside.
TEST(GroundPlaneRelationsShapelyTest, SplitSegmentPiecesAgreeWithShapely)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> coordinate(9.3f, 13.7f);
    struct Case {
        Vector2 a, b;
        std::vector<FastArray<Vector3>> polygons;
        std::vector<Vector2> points;
        std::vector<int> outside, inside;
    };
    std::vector<Case> cases;
    std::string input;
    for (int i = 0; i < 400; ++i) {
        Case c;
        c.a = {coordinate(rng), coordinate(rng)};
        c.b = {coordinate(rng), coordinate(rng)};
        const int count = 2 + int(rng() % 2);
        for (int k = 0; k < count; ++k) c.polygons.push_back(randomGridPolygon(rng));
        splitSegmentByPolygonsXZ(c.a, c.b, c.polygons, c.points, c.outside, c.inside);
        // One row per case: the polygons, the segment, then the sample points of every piece.
        std::string row;
        test::putNumber(row, double(count));
        for (const auto& p : c.polygons) putPolygon(row, p);
        for (const Vector2& v : {c.a, c.b}) {
            test::putNumber(row, v.x);
            test::putNumber(row, v.y);
        }
        for (size_t k = 0; k + 1 < c.points.size(); ++k)
            for (float f : {0.25f, 0.5f, 0.75f}) {
                const Vector2 s = c.points[k] + (c.points[k + 1] - c.points[k]) * f;
                test::putNumber(row, s.x);
                test::putNumber(row, s.y);
            }
        input += row + '\n';
        cases.push_back(std::move(c));
    }
    // Per case: the inside length, then 1 / -1 for samples clearly inside / outside the union
    // and 0 for samples within 0.0001 of its outline.
    const std::string body = R"(
for r in rows:
    count = int(r[0]); at = 1; polys = []
    for k in range(count):
        n = int(r[at])
        polys.append(Polygon([(r[at + 1 + 2 * i], r[at + 2 + 2 * i]) for i in range(n)]))
        at += 1 + 2 * n
    u = unary_union(polys)
    seg = LineString([(r[at], r[at + 1]), (r[at + 2], r[at + 3])])
    at += 4
    out = [seg.intersection(u).length]
    inner = u.buffer(-1e-4); outer = u.buffer(1e-4)
    while at + 1 < len(r):
        p = Point(r[at], r[at + 1]); at += 2
        out.append(1 if inner.contains(p) else (-1 if not outer.contains(p) else 0))
    print(' '.join(repr(v) for v in out))
)";
    int rc = -1;
    const auto expected = test::runShapely(body, input, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(expected.size(), cases.size());
    int compared = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_GE(c.points.size(), 2u);
        EXPECT_NEAR(c.points.front().x, c.a.x, 1e-6);
        EXPECT_NEAR(c.points.back().x, c.b.x, 1e-3);
        EXPECT_NEAR(c.points.back().y, c.b.y, 1e-3);
        // Every piece (k, k + 1) is reported exactly once.
        std::vector<int> side(c.points.size() - 1, 0);
        for (const auto& [list, value] : {std::pair{&c.inside, 1}, std::pair{&c.outside, -1}})
            for (size_t k = 0; k + 1 < list->size(); k += 2) {
                ASSERT_EQ((*list)[k] + 1, (*list)[k + 1]) << "case " << i;
                ASSERT_EQ(side.at(size_t((*list)[k])), 0) << "case " << i;
                side[size_t((*list)[k])] = value;
            }
        double insideLength = 0;
        for (size_t k = 0; k < side.size(); ++k) {
            ASSERT_NE(side[k], 0) << "case " << i << " piece " << k;
            const double length = (c.points[k + 1] - c.points[k]).length();
            if (side[k] == 1) insideLength += length;
            for (size_t f = 0; f < 3; ++f) {
                const int want = int(expected[i].at(1 + 3 * k + f));
                if (want == 0 || length < 1e-3) continue;
                ++compared;
                EXPECT_EQ(side[k], want) << "case " << i << " piece " << k << " of " << side.size();
            }
        }
        EXPECT_NEAR(insideLength, expected[i].at(0), 2e-3) << "case " << i;
    }
    EXPECT_GT(compared, 1000);
}
