// Segment-triangle meetings, plane cuts of triangles and line-with-segment meetings in 3D.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/TriangleCuts.h"

using namespace zel;
using VORN::Plane;
using VORN::Vector3;

TEST(TriangleCuts, SegmentAgainstTriangle)
{
    const Vector3 t0(0, 0, 0), t1(1, 0, 0), t2(0, 1, 0);
    float t = 0;
    Vector3 hit;
    // Both faces count; the hit must lie within the segment's length.
    ASSERT_TRUE(intersectSegmentTriangle({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, t0, t1, t2, t, hit));
    EXPECT_FLOAT_EQ(t, 1);
    EXPECT_EQ(hit, Vector3(0.2f, 0.2f, 0));
    ASSERT_TRUE(intersectSegmentTriangle({0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, t0, t1, t2, t, hit));
    EXPECT_FALSE(intersectSegmentTriangle({0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.5f}, t0, t1, t2, t, hit));
    EXPECT_FALSE(intersectSegmentTriangle({0.8f, 0.8f, 1}, {0.8f, 0.8f, -1}, t0, t1, t2, t, hit));
    EXPECT_FALSE(intersectSegmentTriangle({0, 0, 1}, {0, 0, 1}, t0, t1, t2, t, hit));
}

TEST(TriangleCuts, TriangleCutByAPlane)
{
    const Plane z0(Vector3(0, 0, 1), 0.0f);
    struct Case {
        const char* name;
        Vector3 a, b, c;
        std::vector<Vector3> expected;
    };
    for (const Case& k : {Case{"straddling", {0, 0, -1}, {2, 0, 1}, {0, 2, 1}, {{1, 0, 0}, {0, 1, 0}}},
                          Case{"two corners in the plane", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {{0, 0, 0}, {1, 0, 0}}},
                          Case{"lying in the plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                               {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                          Case{"one corner touching", {0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {}},
                          Case{"apart", {0, 0, 1}, {1, 0, 1}, {0, 1, 2}, {}}}) {
        SCOPED_TRACE(k.name);
        std::vector<Vector3> points;
        EXPECT_EQ(cutTriangleWithPlane(z0, k.a, k.b, k.c, points), !k.expected.empty());
        ASSERT_EQ(points.size(), k.expected.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, k.expected[i].x, 1e-6f);
            EXPECT_NEAR(points[i].y, k.expected[i].y, 1e-6f);
            EXPECT_NEAR(points[i].z, k.expected[i].z, 1e-6f);
        }
    }
}

TEST(TriangleCuts, LineMeetsSegment)
{
    Vector3 out;
    ASSERT_TRUE(intersectLineWithFrame3D({0, 0, 0}, {1, 0, 0}, 0.001f, {0.5f, -1, 0}, {0.5f, 1, 0}, out));
    EXPECT_EQ(out, Vector3(0.5f, 0, 0));
    // Skew lines farther apart than the tolerance, a meeting beyond the segment, parallel lines.
    EXPECT_FALSE(intersectLineWithFrame3D({0, 0, 0}, {1, 0, 0}, 0.001f, {0.5f, -1, 0.01f}, {0.5f, 1, 0.01f}, out));
    EXPECT_FALSE(intersectLineWithFrame3D({0, 0, 0}, {1, 0, 0}, 0.001f, {0.5f, 1, 0}, {0.5f, 2, 0}, out));
    EXPECT_FALSE(intersectLineWithFrame3D({0, 0, 0}, {1, 0, 0}, 0.001f, {0, 1, 0}, {1, 1, 0}, out));
}
