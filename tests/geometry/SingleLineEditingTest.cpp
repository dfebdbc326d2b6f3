// SingleLine editing: fillets, corner rounding by adjacent indices, skeleton offsets, flattening,
// clean-up of open lines, circle recognition and box picking.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "LineHelpers.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

using VORN::Vector3;
using test::fromPoints;
using test::positions;

void expectEditedPointNear(const Vector3& a, const Vector3& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.distance(b), 0.0f, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << ","
                                          << b.y << "," << b.z << ")";
}

SingleLine polygon(int n, float radius, float squeeze = 1.0f)
{
    SingleLine line;
    for (int k = 0; k < n; ++k) {
        const float a = 2 * std::numbers::pi_v<float> * float(k) / float(n);
        line.addPoint({3 + radius * std::cos(a), 0, 1 + squeeze * radius * std::sin(a)});
    }
    line.closed = true;
    return line;
}

TEST(SingleLineEditing, FilletOfRightAngleHasTangentPointsOneRadiusFromTheCorner)
{
    SingleLine line = fromPoints({{-5, 0, 0}, {0, 0, 0}, {0, 0, 5}});
    line.filletEdges(0, 1, 2, 1, 1.0f);
    ASSERT_EQ(line.vertices.size(), 4u);
    expectEditedPointNear(line.vertices[1].position(), {-1, 0, 0});
    expectEditedPointNear(line.vertices[2].position(), {0, 0, 1});
    EXPECT_EQ(line.vertices[1].arcValue, 0.0f);
    EXPECT_EQ(line.vertices[2].arcValue, -1.0f);
    // the arc is tangent to both edges: its middle lies r from the arc's centre (-1, 0, 1)
    line.buildArcCaches();
    for (const Vector3& p : line.getArcPoints(2, 24))
        EXPECT_NEAR(p.distance({-1, 0, 1}), 1.0f, 1e-5f);
}

TEST(SingleLineEditing, FilletRefusesParallelEdgesAndZeroRadius)
{
    SingleLine straight = fromPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    straight.filletEdges(0, 1, 2, 1, 0.5f);
    EXPECT_EQ(straight.vertices.size(), 3u);
    SingleLine corner = fromPoints({{-5, 0, 0}, {0, 0, 0}, {0, 0, 5}});
    corner.filletEdges(0, 1, 2, 1, 0.0f);
    EXPECT_EQ(corner.vertices.size(), 3u);
    corner.filletEdges(0, 1, 9, 1, 1.0f);
    EXPECT_EQ(corner.vertices.size(), 3u);
}

TEST(SingleLineEditing, RoundCornerPicksTheStartVertexOfTheEdge)
{
    const SingleLine square = fromPoints({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true);
    for (auto [i, j] : {std::pair{2, 1}, std::pair{1, 2}}) {
        SingleLine line = square;
        line.roundCorner(i, j, 1.0f);
        ASSERT_EQ(line.vertices.size(), 5u);
        expectEditedPointNear(line.vertices[1].position(), {3, 0, 0});
        expectEditedPointNear(line.vertices[2].position(), {4, 0, 1});
        EXPECT_EQ(line.vertices[2].arcValue, -1.0f);
    }
    SingleLine last = square;
    last.roundCorner(0, 3, 1.0f);
    ASSERT_EQ(last.vertices.size(), 5u);
    expectEditedPointNear(last.vertices[3].position(), {1, 0, 4});
    expectEditedPointNear(last.vertices[4].position(), {0, 0, 3});
    EXPECT_EQ(last.vertices[4].arcValue, -1.0f);
    // the corner at vertex 0 (edge 0 -> 1)
    SingleLine first = square;
    first.roundCorner(0, 1, 1.0f);
    ASSERT_EQ(first.vertices.size(), 5u);
    expectEditedPointNear(first.vertices[0].position(), {0, 0, 1});
    expectEditedPointNear(first.vertices[1].position(), {1, 0, 0});
    EXPECT_EQ(first.vertices[1].arcValue, -1.0f);

    SingleLine five = fromPoints({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {2, 0, 6}, {0, 0, 4}}, true);
    for (auto [i, j] : {std::pair{0, 2}, std::pair{1, 1}, std::pair{-1, 0}, std::pair{4, 5}}) {
        SingleLine line = five;
        line.roundCorner(i, j, 1.0f);
        EXPECT_EQ(line.vertices.size(), 5u) << i << "," << j;
    }
}

TEST(SingleLineEditing, OffsetOutlineShrinksACounterclockwiseSquare)
{
    // counterclockwise in (x, z)
    SingleLine line = fromPoints({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, true);
    line.vertices[2].arcValue = 0.3f;
    line.offsetOutline(-0.04f);
    ASSERT_EQ(line.vertices.size(), 4u);
    float minX = 9, maxX = -9, minZ = 9, maxZ = -9;
    for (const auto& v : line.vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.arcValue, 0.0f);
    }
    EXPECT_NEAR(minX, 0.04f, 1e-6f);
    EXPECT_NEAR(maxX, 0.96f, 1e-6f);
    EXPECT_NEAR(minZ, 0.04f, 1e-6f);
    EXPECT_NEAR(maxZ, 0.96f, 1e-6f);

    SingleLine open = fromPoints({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    open.offsetOutline(-0.04f);
    EXPECT_EQ(positions(open), positions(fromPoints({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}})));
    // shrunk away: nothing left, the line stays
    SingleLine small = fromPoints({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, true);
    small.offsetOutline(-0.6f);
    EXPECT_EQ(small.vertices.size(), 4u);
    EXPECT_EQ(small.vertices[1].x, 1.0f);
}

TEST(SingleLineEditing, FlattenRemovesCollinearVertices)
{
    SingleLine line = fromPoints({{0, 0.5f, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0.2f, 1}}, true);
    line.flattenAndRemoveCollinear(0);
    const auto pts = positions(line);
    ASSERT_EQ(pts.size(), 4u);
    for (const Vector3& p : pts) {
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_NE(p.x, 1.0f);
    }
    // XY mode clears z; a duplicate point goes too
    SingleLine xy = fromPoints({{0, 0, 3}, {1, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}}, true);
    xy.flattenAndRemoveCollinear(2);
    ASSERT_EQ(xy.vertices.size(), 4u);
    for (const auto& v : xy.vertices)
        EXPECT_EQ(v.z, 0.0f);
    SingleLine open = fromPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    open.flattenAndRemoveCollinear(0);
    EXPECT_EQ(open.vertices.size(), 3u);
}

TEST(SingleLineEditing, RemoveRedundantVerticesDropsTheNearerFoldBackEnd)
{
    SingleLine a = fromPoints({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}});
    a.removeRedundantVertices();
    EXPECT_EQ(positions(a), (std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}}));
    SingleLine b = fromPoints({{0, 0, 0}, {10, 0, 0}, {-5, 0, 0}});
    b.removeRedundantVertices();
    EXPECT_EQ(positions(b), (std::vector<Vector3>{{10, 0, 0}, {-5, 0, 0}}));
    SingleLine dup = fromPoints({{0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {3, 0, 4}});
    dup.removeRedundantVertices();
    EXPECT_EQ(dup.vertices.size(), 3u);
    SingleLine one = fromPoints({{1, 1, 1}});
    one.removeRedundantVertices();
    EXPECT_TRUE(one.vertices.empty());
}

TEST(SingleLineEditing, ConvertToCircle)
{
    SingleLine line = polygon(12, 0.5f);
    line.convertToCircle();
    EXPECT_TRUE(line.isCircle);
    EXPECT_TRUE(line.closed);
    ASSERT_EQ(line.vertices.size(), 4u);
    expectEditedPointNear(line.vertices[0].position(), {2.5f, 0, 1});
    expectEditedPointNear(line.vertices[1].position(), {3, 0, 0.5f});
    for (const auto& v : line.vertices)
        EXPECT_FLOAT_EQ(v.arcValue, -0.5f);
    // the four arcs form the circle
    line.buildArcCaches();
    for (const Vector3& p : line.getTessellatedPoints(24))
        EXPECT_NEAR(p.distance({3, 0, 1}), 0.5f, 1e-5f);
    const SingleLine again = line;
    line.convertToCircle();
    EXPECT_EQ(positions(line), positions(again));

    SingleLine bumped = polygon(12, 0.5f);
    bumped.vertices[4].x += 0.05f * std::cos(2 * std::numbers::pi_v<float> * 4 / 12);
    bumped.vertices[4].z += 0.05f * std::sin(2 * std::numbers::pi_v<float> * 4 / 12);
    bumped.convertToCircle();
    EXPECT_FALSE(bumped.isCircle);
    EXPECT_EQ(bumped.vertices.size(), 12u);
    SingleLine eleven = polygon(11, 0.5f);
    eleven.convertToCircle();
    EXPECT_FALSE(eleven.isCircle);
}

// Largest |edge direction . radius direction at the edge's middle| of a polygon.
float maxDeviation(const SingleLine& line)
{
    float cx = 0, cz = 0, minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& v : line.vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    cx = (minX + maxX) / 2;
    cz = (minZ + maxZ) / 2;
    float worst = 0;
    for (size_t i = 1; i < line.vertices.size(); ++i) {
        const Vector3 s = line.vertices[i - 1].position(), e = line.vertices[i].position();
        const Vector3 t = (e - s).normalisedCopy();
        const Vector3 m = (Vector3((s.x + e.x) / 2 - cx, 0, (s.z + e.z) / 2 - cz)).normalisedCopy();
        worst = std::max(worst, std::fabs(t.dotProduct(m)));
    }
    return worst;
}

TEST(SingleLineEditing, TwentyFourGonsMayDeviateMore)
{
    // flattened polygons: edges up to about 0.1 off tangency
    SingleLine n24 = polygon(24, 1.0f, 0.9f);
    SingleLine n25 = polygon(25, 1.0f, 0.9f);
    ASSERT_GT(maxDeviation(n24), 0.0174f);
    ASSERT_LT(maxDeviation(n24), 0.1274f);
    ASSERT_GT(maxDeviation(n25), 0.0174f);
    n24.convertToCircle();
    n25.convertToCircle();
    EXPECT_TRUE(n24.isCircle);
    EXPECT_EQ(n24.vertices.size(), 4u);
    EXPECT_FALSE(n25.isCircle);
    EXPECT_EQ(n25.vertices.size(), 25u);
}

TEST(SingleLineEditing, CollectIfInBox)
{
    const Vector3 lo(0, 0, 0), hi(1, 1, 1);
    SingleLineList out;
    fromPoints({{0.5f, 0.5f, 0.5f}}).collectIfInBox(out, lo, hi);
    EXPECT_TRUE(out.empty());
    fromPoints({{-1, 0, 0}, {0.5f, 0.5f, 0.5f}}).collectIfInBox(out, lo, hi);
    EXPECT_EQ(out.size(), 1u);
    // crossing the whole box in x at a height and depth inside it
    fromPoints({{-5, 0.5f, 0.5f}, {5, 0.5f, 0.5f}}).collectIfInBox(out, lo, hi);
    EXPECT_EQ(out.size(), 2u);
    fromPoints({{0.5f, -5, 0.5f}, {0.5f, 5, 0.5f}}).collectIfInBox(out, lo, hi);
    fromPoints({{0.5f, 0.5f, -5}, {0.5f, 0.5f, 5}}).collectIfInBox(out, lo, hi);
    EXPECT_EQ(out.size(), 4u);
    // passing beside the box
    fromPoints({{-5, 2, 0.5f}, {5, 2, 0.5f}}).collectIfInBox(out, lo, hi);
    EXPECT_EQ(out.size(), 4u);
    // only the closing edge would meet the box: not collected
    fromPoints({{-5, 0.5f, 0.5f}, {-5, 3, 3}, {5, 0.5f, 3}, {5, 0.5f, 0.5f}}, true).collectIfInBox(out, lo, hi);
    EXPECT_EQ(out.size(), 4u);
}

}  // namespace
}  // namespace zel
