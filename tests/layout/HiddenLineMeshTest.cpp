// Lines split at a closed mesh into the pieces outside and inside it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <memory>
#include <utility>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/HiddenLineMesh.h"

#include "../../bench/layout/SplitAtMeshReference.h"

using namespace zel;
using VORN::Vector3;

namespace {

// The box [0, 1]³ as twelve outward triangles.
struct Box {
    Vector3Array points;
    IndexArray indices;
    Box()
    {
        for (int k = 0; k < 8; ++k)
            points.push_back(Vector3(float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1)));
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : quads)
            for (int i : {q[0], q[1], q[2], q[0], q[2], q[3]})
                indices.push_back(i);
    }
};

MultiLine lineThrough(std::initializer_list<Vector3> points, float radius = 0)
{
    MultiLine m;
    SingleLine line;
    for (const Vector3& p : points)
        line.addPoint(p);
    line.sweepRadius = radius;
    m.lines.push_back(line);
    return m;
}

std::vector<Vector3> pointsOf(const SingleLine& line)
{
    std::vector<Vector3> out;
    for (const auto& v : line.vertices)
        out.push_back(v.position());
    return out;
}

void expectSamePieces(const MultiLine& outside, const MultiLine& inside, const MultiLine& refOutside,
                      const MultiLine& refInside, const std::string& what)
{
    for (auto [got, want] : {std::pair{&outside, &refOutside}, std::pair{&inside, &refInside}}) {
        ASSERT_EQ(got->lines.size(), want->lines.size()) << what;
        for (size_t i = 0; i < got->lines.size(); ++i) {
            EXPECT_EQ(got->lines[i].sweepRadius, want->lines[i].sweepRadius) << what;
            const auto g = pointsOf(got->lines[i]), w = pointsOf(want->lines[i]);
            ASSERT_EQ(g.size(), w.size()) << what << " line " << i;
            for (size_t k = 0; k < g.size(); ++k)
                EXPECT_TRUE(g[k] == w[k]) << what << " line " << i << " point " << k;
        }
    }
}

}  // namespace

TEST(HiddenLineMesh, WithoutAMeshNothingHappens)
{
    HiddenLineMesh mesh;
    MultiLine lines = lineThrough({{-1, 0.3f, 0.6f}, {2, 0.3f, 0.6f}}), outside, inside;
    mesh.splitLinesAtMesh(lines, outside, inside);
    EXPECT_TRUE(outside.lines.empty());
    EXPECT_TRUE(inside.lines.empty());
    EXPECT_EQ(mesh.classify({0.5f, 0.3f, 0.6f}), -1);
    // Indices past the points give no mesh.
    Box box;
    box.indices.push_back(99);
    box.indices.push_back(0);
    box.indices.push_back(1);
    mesh.setMesh(&box.points, &box.indices);
    EXPECT_FALSE(mesh.hasMesh());
}

TEST(HiddenLineMesh, SplitsAtTheWallsOfABox)
{
    Box box;
    HiddenLineMesh mesh;
    mesh.setMesh(&box.points, &box.indices);
    ASSERT_TRUE(mesh.hasMesh());
    EXPECT_EQ(mesh.classify({0.5f, 0.3f, 0.6f}), 1);
    EXPECT_EQ(mesh.classify({1.0f, 0.3f, 0.6f}), 0);
    EXPECT_EQ(mesh.classify({2.0f, 0.3f, 0.6f}), -1);

    // Straight through: one inside piece between the walls, an outside piece on either side.
    MultiLine through = lineThrough({{-1, 0.3f, 0.6f}, {2, 0.3f, 0.6f}}, 0.01f), outside, inside;
    mesh.splitLinesAtMesh(through, outside, inside);
    ASSERT_EQ(inside.lines.size(), 1u);
    ASSERT_EQ(outside.lines.size(), 2u);
    EXPECT_EQ(pointsOf(inside.lines[0]), (std::vector<Vector3>{{0, 0.3f, 0.6f}, {1, 0.3f, 0.6f}}));
    EXPECT_EQ(pointsOf(outside.lines[0]), (std::vector<Vector3>{{-1, 0.3f, 0.6f}, {0, 0.3f, 0.6f}}));
    EXPECT_EQ(pointsOf(outside.lines[1]), (std::vector<Vector3>{{1, 0.3f, 0.6f}, {2, 0.3f, 0.6f}}));
    for (const MultiLine* m : {&inside, &outside})
        for (const SingleLine& l : m->lines) {
            EXPECT_FALSE(l.closed);
            EXPECT_EQ(l.sweepRadius, 0.01f);
        }

    // From inside to outside, bending inside: one inside line of two edges, one outside line.
    MultiLine bent = lineThrough({{0.2f, 0.2f, 0.6f}, {0.5f, 0.3f, 0.6f}, {1.5f, 0.3f, 0.6f}});
    MultiLine out2, in2;
    mesh.splitLinesAtMesh(bent, out2, in2);
    ASSERT_EQ(in2.lines.size(), 1u);
    ASSERT_EQ(out2.lines.size(), 1u);
    EXPECT_EQ(in2.lines[0].vertices.size(), 3u);
    EXPECT_EQ(in2.lines[0].vertices.back().position(), Vector3(1, 0.3f, 0.6f));
    EXPECT_EQ(out2.lines[0].vertices.front().position(), Vector3(1, 0.3f, 0.6f));

    // On a face: its midpoint is on the boundary and the piece goes outside.
    MultiLine onFace = lineThrough({{0.2f, 0, 0.6f}, {0.8f, 0, 0.6f}});
    MultiLine out3, in3;
    mesh.splitLinesAtMesh(onFace, out3, in3);
    EXPECT_TRUE(in3.lines.empty());
    EXPECT_EQ(out3.lines.size(), 1u);

    // Two input lines stay two output lines even when the second starts where the first ends.
    MultiLine two = lineThrough({{0.2f, 0.3f, 0.6f}, {0.4f, 0.3f, 0.6f}});
    SingleLine second;
    second.addPoint({0.4f, 0.3f, 0.6f});
    second.addPoint({0.6f, 0.3f, 0.6f});
    two.lines.push_back(second);
    MultiLine out4, in4;
    mesh.splitLinesAtMesh(two, out4, in4);
    EXPECT_EQ(in4.lines.size(), 2u);
    EXPECT_TRUE(out4.lines.empty());
    mesh.setMesh(nullptr, nullptr);
    EXPECT_FALSE(mesh.hasMesh());
}

TEST(HiddenLineMesh, FinelyTriangulatedBoxSplitsEveryLineAtItsWalls)
{
    // The box [0, 1]³ with each face cut into 12 × 12 squares: enough triangles for the search
    // to skip most of them, and every wall crossing must still be found.
    constexpr int n = 12;
    Vector3Array points;
    IndexArray indices;
    auto face = [&](auto at) {
        const int base = int(points.size());
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                points.push_back(at(float(i) / n, float(j) / n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const int a = base + i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
                for (int k : {a, c, d, a, d, b})
                    indices.push_back(k);
            }
    };
    face([](float u, float v) { return Vector3(u, v, 0); });
    face([](float u, float v) { return Vector3(v, u, 1); });
    face([](float u, float v) { return Vector3(v, 0, u); });
    face([](float u, float v) { return Vector3(u, 1, v); });
    face([](float u, float v) { return Vector3(0, u, v); });
    face([](float u, float v) { return Vector3(1, v, u); });
    HiddenLineMesh mesh;
    mesh.setMesh(&points, &indices);
    ASSERT_TRUE(mesh.hasMesh());

    std::mt19937 random(42);
    std::uniform_real_distribution<float> coordinate(-0.5f, 1.5f);
    for (int trial = 0; trial < 200; ++trial) {
        const Vector3 a(coordinate(random), coordinate(random), coordinate(random));
        const Vector3 b(coordinate(random), coordinate(random), coordinate(random));
        MultiLine line = lineThrough({a, b}), outside, inside;
        mesh.splitLinesAtMesh(line, outside, inside);
        // The part inside the box, clipped against its six planes.
        double t0 = 0, t1 = 1;
        for (size_t c = 0; c < 3; ++c) {
            const double p = a[c], d = double(b[c]) - a[c];
            if (std::abs(d) < 1e-12) {
                if (p < 0 || p > 1)
                    t1 = -1;  // parallel to the walls and outside them
                continue;
            }
            const double e0 = (0 - p) / d, e1 = (1 - p) / d;
            t0 = std::max(t0, std::min(e0, e1));
            t1 = std::min(t1, std::max(e0, e1));
        }
        const double length = (b - a).length(), expected = t1 > t0 ? (t1 - t0) * length : 0;
        double in = 0, all = 0;
        for (SingleLine& l : inside.lines)
            in += l.getLength();
        for (MultiLine* m : {&inside, &outside})
            for (SingleLine& l : m->lines)
                all += l.getLength();
        EXPECT_NEAR(in, expected, 1e-4) << trial;
        EXPECT_NEAR(all, length, 1e-4) << trial;
        // A line that enters the box starts or ends its inside piece on a wall.
        if (expected > 1e-3) {
            ASSERT_EQ(inside.lines.size(), 1u) << trial;
            for (const Vector3& p : pointsOf(inside.lines[0])) {
                const bool onWall = std::min({p.x, p.y, p.z, 1 - p.x, 1 - p.y, 1 - p.z}) < 1e-5f;
                const bool isEnd = p == a || p == b;
                EXPECT_TRUE(onWall || isEnd) << trial;
            }
        }
    }
}

TEST(HiddenLineMesh, HoldsItsOwnCopyOfTheArrays)
{
    HiddenLineMesh mesh;
    {
        Box box;
        mesh.setMesh(&box.points, &box.indices);
        // The caller's arrays change and go; the held mesh does not.
        box.points.clear();
        box.indices.clear();
    }
    ASSERT_TRUE(mesh.hasMesh());
    EXPECT_TRUE(mesh.isClosed());
    EXPECT_EQ(mesh.classify({0.5f, 0.5f, 0.5f}), 1);
    MultiLine through = lineThrough({{-1, 0.3f, 0.6f}, {2, 0.3f, 0.6f}}), outside, inside;
    mesh.splitLinesAtMesh(through, outside, inside);
    EXPECT_EQ(inside.lines.size(), 1u);
    EXPECT_EQ(outside.lines.size(), 2u);

    // Shared arrays are read, never changed; clear() empties the object.
    Box other;
    auto points = std::make_shared<const Vector3Array>(other.points);
    auto indices = std::make_shared<const IndexArray>(other.indices);
    mesh.setMesh(points, indices);
    EXPECT_EQ(mesh.meshPoints(), points.get());
    EXPECT_EQ(mesh.classify({0.5f, 0.5f, 0.5f}), 1);
    mesh.clear();
    EXPECT_FALSE(mesh.hasMesh());
    EXPECT_EQ(mesh.meshPoints(), nullptr);
    EXPECT_EQ(points.use_count(), 1);
}

TEST(HiddenLineMesh, OpenOrUnconnectedSoupsAreDecidedByRayParity)
{
    struct Case {
        const char* name;
        bool tJunction;  // top face cut at a point of its edge that the side face does not have
        bool secondBox;  // a separate second box at x 3..4
    };
    for (const Case& c : {Case{"T-junction", true, false}, Case{"two boxes", false, true},
                          Case{"T-junction and two boxes", true, true}}) {
        SCOPED_TRACE(c.name);
        Box box;
        Vector3Array points = box.points;
        IndexArray indices;
        for (size_t k = 0; k < box.indices.size(); k += 3) {
            const bool top = box.points[size_t(box.indices[k])].z == 1 && box.points[size_t(box.indices[k + 1])].z == 1 &&
                             box.points[size_t(box.indices[k + 2])].z == 1;
            if (!(c.tJunction && top))
                for (int j = 0; j < 3; ++j)
                    indices.push_back(box.indices[k + size_t(j)]);
        }
        if (c.tJunction) {
            // Top corners 4 (0,0,1), 5 (1,0,1), 6 (0,1,1), 7 (1,1,1); m on the edge 4-5.
            const int32_t m = int32_t(points.size());
            points.push_back(Vector3(0.5f, 0, 1));
            for (int32_t i : {4, m, 6, m, 5, 7, m, 7, 6})
                indices.push_back(i);
        }
        if (c.secondBox) {
            const int32_t base = int32_t(points.size());
            for (const Vector3& p : box.points)
                points.push_back(p + Vector3(3, 0, 0));
            for (int32_t i : box.indices)
                indices.push_back(base + i);
        }
        HiddenLineMesh mesh;
        mesh.setMesh(&points, &indices);
        ASSERT_TRUE(mesh.hasMesh());
        EXPECT_EQ(mesh.isClosed(), !c.tJunction);
        EXPECT_EQ(mesh.classify({0.5f, 0.4f, 0.3f}), 1);
        EXPECT_EQ(mesh.classify({0.5f, 0.4f, 1.5f}), -1);
        EXPECT_EQ(mesh.classify({2.0f, 0.4f, 0.3f}), -1);
        EXPECT_EQ(mesh.classify({3.5f, 0.4f, 0.3f}), c.secondBox ? 1 : -1);
        EXPECT_EQ(mesh.classify({0.5f, 0.4f, 1.0f}), 0);
    }
}

// The bench's beam and bars: the tree-guided split gives exactly the pieces (so the same crossings
// in the same order) as the literal loop over all triangles.
TEST(HiddenLineMesh, SplitAtBeamMatchesTheLoopOverAllTriangles)
{
    const splitref::Beam beam;
    HiddenLineMesh mesh;
    mesh.setMesh(&beam.points, &beam.indices);
    ASSERT_TRUE(mesh.isClosed());
    MultiLine bars = splitref::beamBars(), outside, inside, refOutside, refInside;
    mesh.splitLinesAtMesh(bars, outside, inside);
    splitref::splitLinesAtMeshAllTriangles(mesh, bars, refOutside, refInside);
    // The scene does exercise the split: bars run out of the ends and loops through the faces.
    EXPECT_FALSE(outside.lines.empty());
    EXPECT_FALSE(inside.lines.empty());
    expectSamePieces(outside, inside, refOutside, refInside, "bench scene");
}

// Seeded bars at seeded beams (bays, size, turned about a seeded axis so that no face lies along
// an axis of the boxes) and a turned box of two triangles a face: the tree walk meets the same
// triangles as the loop over all of them, so the pieces are the same.
TEST(HiddenLineMesh, SplitAtSeededMeshesMatchesTheLoopOverAllTriangles)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(-1, 1);
        splitref::Beam beam;
        const float scale = 0.6f + 0.4f * (u(rng) + 1);
        const VORN::Quaternion turn(VORN::Radian(3.0f * u(rng)), Vector3(u(rng), u(rng), u(rng) + 1.5f).normalisedCopy());
        const bool turned = seed % 3 != 0;
        for (Vector3& p : beam.points)
            p = turned ? turn * (p * scale) : p * scale;
        MultiLine bars = splitref::beamBars(100 + seed);
        for (SingleLine& line : bars.lines)
            for (auto& v : line.vertices)
                v.setPosition(turned ? turn * (v.position() * scale) : v.position() * scale);
        HiddenLineMesh mesh;
        mesh.setMesh(&beam.points, &beam.indices);
        MultiLine outside, inside, refOutside, refInside;
        mesh.splitLinesAtMesh(bars, outside, inside);
        splitref::splitLinesAtMeshAllTriangles(mesh, bars, refOutside, refInside);
        EXPECT_FALSE(inside.lines.empty()) << seed;
        expectSamePieces(outside, inside, refOutside, refInside, "seed " + std::to_string(seed));
    }
}
