#include "geometry/SpatialTests.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zel;
using VORN::Aabb;
using VORN::FastArray;
using VORN::Plane;
using VORN::Ray;
using VORN::Vector3;

namespace {

// A box-shaped "frustum" |x| <= 1, |y| <= 1, -10 <= z <= 0 looking down -z like a camera,
// normals pointing inwards, in the engine's order near, far, left, right, top, bottom.
void boxFrustum(Plane planes[6])
{
    planes[0] = Plane(Vector3(0, 0, -1), 0);  // near: z <= 0
    planes[1] = Plane(Vector3(0, 0, 1), 10);  // far: z >= -10
    planes[2] = Plane(Vector3(1, 0, 0), 1);    // left: x >= -1
    planes[3] = Plane(Vector3(-1, 0, 0), 1);   // right: x <= 1
    planes[4] = Plane(Vector3(0, -1, 0), 1);   // top: y <= 1
    planes[5] = Plane(Vector3(0, 1, 0), 1);    // bottom: y >= -1
}

}  // namespace

TEST(SpatialTestsTest, ParallelBarClearance)
{
    const Vector3 p1(0, 0, 0), p2(1, 0, 0);
    const struct {
        Vector3 q1, q2;
        float r1, r2;
        bool hit;
    } cases[] = {
        {{0, 0.05f, 0}, {1, 0.05f, 0}, 0.02f, 0.02f, false},         // 0.05 > 0.04 - 0.00001
        {{0, 0.05f, 0}, {1, 0.05f, 0}, 0.03f, 0.03f, true},
        {{1, 0.05f, 0}, {2, 0.05f, 0}, 0.03f, 0.03f, true},          // spans meet end to end
        {{1.000005f, 0.05f, 0}, {2, 0.05f, 0}, 0.03f, 0.03f, true},  // gap within 0.00001
        {{1.1f, 0.05f, 0}, {2, 0.05f, 0}, 0.03f, 0.03f, false},      // larger gap
        {{-2, 0.05f, 0}, {-0.5f, 0.05f, 0}, 0.03f, 0.03f, false},
    };
    for (const auto& c : cases) {
        Vector3 contact;
        const ClearanceResult r = segmentClearance3D(p1, p2, c.q1, c.q2, c.r1, c.r2, &contact);
        EXPECT_EQ(r.hit, c.hit) << c.q1.x;
        if (r.hit) {
            EXPECT_NEAR(r.distance, 0.05f, 1e-5);
            EXPECT_NEAR(contact.y, 0.025f, 1e-5);  // equal radii: halfway
        }
    }
}

TEST(SpatialTestsTest, CrossingBarClearance)
{
    // Axes crossing 0.05 apart with both closest points inside the segments.
    const Vector3 p1(-1, 0, 0), p2(1, 0, 0), q1(0, 0.05f, -1), q2(0, 0.05f, 1);
    EXPECT_TRUE(segmentClearance3D(p1, p2, q1, q2, 0.03f, 0.03f).hit);
    EXPECT_FALSE(segmentClearance3D(p1, p2, q1, q2, 0.02f, 0.02f).hit);
    Vector3 contact;
    const ClearanceResult r = segmentClearance3D(p1, p2, q1, q2, 0.02f, 0.08f, &contact);
    ASSERT_TRUE(r.hit);
    EXPECT_NEAR(contact.y, 0.01f, 1e-6);  // divided r1 : r2 from the first axis
    // The first axis's closest point lies beyond its end (t1 > L1) while the second's is
    // inside: only r1 counts.
    const Vector3 s1(-1, 0, 0), s2(-0.03f, 0, 0);
    EXPECT_FALSE(segmentClearance3D(s1, s2, q1, q2, 0.03f, 0.06f).hit);  // dist 0.058 > 0.03
    EXPECT_TRUE(segmentClearance3D(s1, s2, q1, q2, 0.06f, 0.01f).hit);
}

// Closest approaches at an end: the nearest points of the two segments, not the ends nearest to
// the closest points of the two lines.
TEST(SpatialTestsTest, EndRegionBarClearance)
{
    const Vector3 p1(0, 0, 0), p2(1, 0, 0);
    const struct {
        Vector3 q1, q2;
        Vector3 onP, onQ;  // the closest points
        float r1, r2;      // just enough for contact
        float missR1, missR2;
    } cases[] = {
        // T-shaped: the second bar starts 0.1 above the first one's middle and leans away; its
        // end against the first's side, so r2 alone counts.
        {{0.5f, 0.1f, 0}, {1.5f, 2, 0}, {0.5f, 0, 0}, {0.5f, 0.1f, 0}, 0.001f, 0.101f, 0.001f, 0.099f},
        // The first bar's end against the side of an oblique bar beyond it: r1 alone counts.
        {{1.5f, -1, 0.3f}, {2.5f, 1, 0.3f}, {1, 0, 0}, {1.8f, -0.4f, 0.3f}, 0.945f, 0.001f, 0.942f, 0.001f},
        // End to end.
        {{1.1f, 0.1f, 0}, {1.1f, 3, 2}, {1, 0, 0}, {1.1f, 0.1f, 0}, 0.072f, 0.072f, 0.07f, 0.07f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Vector3 contact;
        const ClearanceResult r = segmentClearance3D(p1, p2, c.q1, c.q2, c.r1, c.r2, &contact);
        ASSERT_TRUE(r.hit) << "case " << i;
        EXPECT_NEAR(r.distance, (c.onQ - c.onP).length(), 1e-5) << "case " << i;
        const Vector3 expected = c.onP + (c.onQ - c.onP) * (c.r1 / (c.r1 + c.r2));
        EXPECT_NEAR((contact - expected).length(), 0, 1e-5) << "case " << i;
        EXPECT_FALSE(segmentClearance3D(p1, p2, c.q1, c.q2, c.missR1, c.missR2).hit) << "case " << i;
    }
}

TEST(SpatialTestsTest, RayNearSegment)
{
    const Ray ray(Vector3(0, 0, 0), Vector3(1, 0, 0));
    float sep = 0;
    Vector3 rp, sp;
    RayNearResult r = rayNearSegment3D(ray, 0.1f, {5, 0.05f, -1}, {5, 0.05f, 1}, &sep, &rp, &sp);
    EXPECT_TRUE(r.hit);
    EXPECT_NEAR(r.value, 5.05f, 1e-5);
    EXPECT_NEAR(sep, 0.05f, 1e-6);
    EXPECT_NEAR(rp.x, 5, 1e-5);
    EXPECT_NEAR(sp.y, 0.05f, 1e-6);
    // Behind the origin: still a hit, with a negative ray parameter.
    r = rayNearSegment3D(ray, 0.1f, {-5, 0.05f, -1}, {-5, 0.05f, 1});
    EXPECT_TRUE(r.hit);
    EXPECT_NEAR(r.value, -4.95f, 1e-5);
    // The closest point lies beyond the segment's end by more than x.
    EXPECT_FALSE(rayNearSegment3D(ray, 0.1f, {5, 0.05f, 0.5f}, {5, 0.05f, 1}).hit);
    // ... by less than x.
    EXPECT_TRUE(rayNearSegment3D(ray, 0.1f, {5, 0.05f, 0.05f}, {5, 0.05f, 1}).hit);
    // Parallel within x: value = nearer end's parameter.
    r = rayNearSegment3D(ray, 0.1f, {3, 0.05f, 0}, {2, 0.05f, 0}, &sep, nullptr, &sp);
    EXPECT_TRUE(r.hit);
    EXPECT_FLOAT_EQ(r.value, 2);
    EXPECT_EQ(sp, Vector3(2, 0.05f, 0));

    const RayNearPointResult p = rayNearSegmentPoint3D(ray, 0.1f, {5, 0.05f, -1}, {5, 0.05f, 1});
    EXPECT_TRUE(p.hit);
    EXPECT_NEAR(p.point.x, 5, 1e-5);
    EXPECT_FALSE(rayNearSegmentPoint3D(ray, 0.1f, {3, 0.05f, 0}, {2, 0.05f, 0}).hit);

    const RayNearMeasure m = rayNearSegmentMeasure3D(ray, 0.1f, {5, 0.05f, -1}, {5, 0.05f, 1}, true);
    EXPECT_TRUE(m.hit);
    EXPECT_NEAR(m.separation, 0.05f, 1e-6);
    EXPECT_NEAR(m.along, 1, 1e-5);
    EXPECT_NEAR(m.t, 5, 1e-5);
    EXPECT_FALSE(rayNearSegmentMeasure3D(ray, 0.1f, {5, 0.05f, 0.5f}, {5, 0.05f, 1}, true).hit);
    EXPECT_TRUE(rayNearSegmentMeasure3D(ray, 0.1f, {5, 0.05f, 0.5f}, {5, 0.05f, 1}, false).hit);

    const PointRayDistance d = pointRayDistance3D(ray, {3, 4, 0});
    EXPECT_FLOAT_EQ(d.distance, 4);
    EXPECT_FLOAT_EQ(d.along, 3);
    EXPECT_FLOAT_EQ(pointRayDistance3D(ray, {-3, 4, 0}).distance, 5);
}

TEST(SpatialTestsTest, RayAgainstBoxes)
{
    const Aabb box = Aabb::newFromExtents({0, 0, 0}, {2, 2, 2});
    float n = 0, f = 0;
    EXPECT_TRUE(rayHitAabb(Ray({-1, 1, 1}, {1, 0, 0}), box, &n, &f));
    EXPECT_FLOAT_EQ(n, 1);
    EXPECT_FLOAT_EQ(f, 3);
    // From inside: near 0, far the exit.
    EXPECT_TRUE(rayHitAabb(Ray({1, 1, 1}, {0, 0, 1}), box, &n, &f));
    EXPECT_FLOAT_EQ(n, 0);
    EXPECT_FLOAT_EQ(f, 1);
    // Parallel to a face and outside that slab.
    EXPECT_FALSE(rayHitAabb(Ray({-1, 3, 1}, {1, 0, 0}), box, &n, &f));
    // Pointing away.
    EXPECT_FALSE(rayHitAabb(Ray({-1, 1, 1}, {-1, 0, 0}), box, &n, &f));
    EXPECT_FALSE(rayHitAabb(Ray({0, 0, 0}, {1, 0, 0}), Aabb::BOX_NULL, &n, &f));
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(rayHitAabb(Ray({0, 0, 0}, {1, 0, 0}), Aabb::BOX_INFINITE, &n, &f));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f, VORN::Math::POS_INFINITY);
}

TEST(SpatialTestsTest, SegmentAgainstTriangle)
{
    const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    Vector3 point;
    SegmentTriangleHit h = segmentHitTriangle3D({0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, a, b, c, &point);
    EXPECT_TRUE(h.hit);
    EXPECT_FLOAT_EQ(h.t, 1);
    EXPECT_EQ(point, Vector3(0.5f, 0.5f, 0));
    // Back side accepted too.
    EXPECT_TRUE(segmentHitTriangle3D({0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, a, b, c).hit);
    // Too short to reach.
    EXPECT_FALSE(segmentHitTriangle3D({0.5f, 0.5f, -1}, {0.5f, 0.5f, -0.5f}, a, b, c).hit);
}

TEST(SpatialTestsTest, FrustumPlanes)
{
    Plane planes[6];
    boxFrustum(planes);
    const struct {
        Aabb box;
        bool intersects, inside;
    } cases[] = {
        {Aabb({0, 0, -5}, {0.5f, 0.5f, 0.5f}), true, true},
        {Aabb({0, 0, -50}, {0.5f, 0.5f, 0.5f}), true, true},  // beyond the far plane: not tested
        {Aabb({5, 0, -5}, {0.5f, 0.5f, 0.5f}), false, false},
        {Aabb({1, 0, -5}, {0.5f, 0.5f, 0.5f}), true, false},  // straddles the right plane
        {Aabb({0, 0, -5}, {5, 5, 0.5f}), true, false},        // covers the cross-section, no corner inside
    };
    for (const auto& c : cases) {
        const FrustumResult r = aabbInPlanes(planes, c.box);
        EXPECT_EQ(r.intersects, c.intersects) << c.box.m_center.x << " " << c.box.m_center.z;
        EXPECT_EQ(r.inside, c.inside);
    }
    const FrustumResult s = sphereOfAabbInPlanes(planes, Aabb({0, 0, -5}, {0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(s.intersects && s.inside);

    EXPECT_TRUE(triangleInPlanes(planes, 0, {0, 0, -1}, {0.5f, 0, -1}, {0, 0.5f, -1}));
    EXPECT_FALSE(triangleInPlanes(planes, 0, {0, 0, -1}, {5, 0, -1}, {0, 0.5f, -1}));
    EXPECT_TRUE(triangleInPlanes(planes, 1, {0, 0, -1}, {5, 0, -1}, {0, 0.5f, -1}));
    // A big triangle covering the whole cross-section: found by the frustum's corner edge.
    EXPECT_TRUE(triangleInPlanes(planes, 1, {-10, -10, -3}, {10, -10, -3}, {0, 20, -3}));
    EXPECT_FALSE(triangleInPlanes(planes, 1, {5, 5, -3}, {6, 5, -3}, {5, 6, -3}));
}

TEST(SpatialTestsTest, ClipSegmentToPlanes)
{
    Plane planes[6];
    boxFrustum(planes);
    Vector3 point;
    // Crossing the left plane x = -1.
    EXPECT_TRUE(clipSegmentToPlanes(planes, 1, {-3, 0, -5}, {0, 0, -5}, &point));
    EXPECT_NEAR(point.x, -1, 1e-6);
    // Wholly inside: the point is the midpoint.
    EXPECT_TRUE(clipSegmentToPlanes(planes, 1, {0, 0, -2}, {0, 0, -4}, &point));
    EXPECT_EQ(point, Vector3(0, 0, -3));
    EXPECT_FALSE(clipSegmentToPlanes(planes, 1, {3, 0, -5}, {4, 0, -5}, &point));
    EXPECT_FALSE(clipSegmentToPlanes(planes, 0, {-3, 0, -5}, {0, 0, -5}, &point));
    EXPECT_TRUE(clipSegmentToPlanes(planes, 0, {0, 0, -2}, {0, 0, -4}, &point));
    EXPECT_EQ(point, Vector3(0, 0, -2));
}

TEST(SpatialTestsTest, SectionTriangleByPlane)
{
    const Plane plane(Vector3(0, 1, 0), 0);  // y = 0
    const struct {
        Vector3 a, b, c;
        std::vector<Vector3> points;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}},  // in the plane
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{0, 0, 0}, {1, 0, 0}}},                          // an edge on it
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {{1, 0, 0}, {0, 0, 1}}},                          // B and C on it
        {{0, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {{0.5f, 0, 0}, {-0.5f, 0, 0}}},                // A alone above
        {{1, -1, 0}, {0, 1, 0}, {-1, -1, 0}, {{0.5f, 0, 0}, {-0.5f, 0, 0}}},                // B alone: to A, then C
        {{0, 1, 0}, {1, 2, 0}, {-1, 3, 0}, {}},                                             // no sign change
        {{0, 0, 0}, {1, 1, 0}, {-1, 2, 0}, {}},                                             // one corner touching
    };
    for (const auto& c : cases) {
        FastArray<Vector3> pts;
        EXPECT_EQ(sectionTriangleByPlane(plane, c.a, c.b, c.c, pts), !c.points.empty());
        ASSERT_EQ(pts.size(), c.points.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(pts[i].x, c.points[i].x, 1e-6);
            EXPECT_NEAR(pts[i].y, c.points[i].y, 1e-6);
            EXPECT_NEAR(pts[i].z, c.points[i].z, 1e-6);
        }
    }
}
