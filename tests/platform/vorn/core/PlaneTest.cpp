// Planes from points and normals, the side of points and boxes, and the frustum planes of a
// camera, checked against Eigen.
#include <gtest/gtest.h>

#include "MathOracle.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Plane.h"

using namespace VORN;
using mathoracle::near;
using mathoracle::toEigen;

TEST(Plane, ThroughThreePointsFollowsTheirWinding)
{
    struct Case {
        Vector3 a, b, c;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{1, 2, 3}, {-2, 0.5f, 4}, {0, 7, -1}},
        {{10, 10, 10}, {10, 11, 10}, {10, 10, 12}},
    };
    const Vector3 probes[] = {{0, 0, 5}, {3, -4, 1}, {-7, 2, 2}};
    for (const Case& c : cases) {
        Plane p(c.a, c.b, c.c);
        // Eigen takes (c - a) x (b - a) as the normal; the engine the opposite winding.
        auto e = Eigen::Hyperplane<float, 3>::Through(toEigen(c.a), toEigen(c.c), toEigen(c.b));
        EXPECT_TRUE(near(p.normal, e.normal()));
        EXPECT_TRUE(near(p.d, e.offset()));
        for (const Vector3& q : probes) EXPECT_TRUE(near(p.getDistance(q), e.signedDistance(toEigen(q)), 1e-4f));
        // Counter-clockwise seen from the positive side.
        EXPECT_GT(p.normal.dotProduct((c.b - c.a).crossProduct(c.c - c.a)), 0.0f);
    }
    // Collinear points have no plane: the normal stays zero instead of becoming NaN.
    Plane degenerate(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_EQ(degenerate.normal, Vector3::ZERO);
    EXPECT_EQ(degenerate.d, 0.0f);
}

TEST(Plane, NormalAndPointGiveSignedDistances)
{
    struct Case {
        Vector3 normal, point, probe;
        Plane::Side side;
    };
    const Case cases[] = {
        {{0, 1, 0}, {0, 2, 0}, {5, 3, 1}, Plane::POSITIVE_SIDE},
        {{0, 1, 0}, {0, 2, 0}, {5, 1, 1}, Plane::NEGATIVE_SIDE},
        {{0, 1, 0}, {0, 2, 0}, {-9, 2, 4}, Plane::NO_SIDE},
        {{0.6f, 0, 0.8f}, {1, 1, 1}, {0, 0, 0}, Plane::NEGATIVE_SIDE},
        {{-1, 0, 0}, {3, 0, 0}, {0, 0, 0}, Plane::POSITIVE_SIDE},
    };
    for (const Case& c : cases) {
        Plane p(c.normal, c.point);
        Eigen::Hyperplane<float, 3> e(toEigen(c.normal), toEigen(c.point));
        EXPECT_TRUE(near(p.getDistance(c.probe), e.signedDistance(toEigen(c.probe))));
        EXPECT_EQ(p.getSide(c.probe), c.side);
    }
}

TEST(Plane, NormaliseScalesTheConstantToo)
{
    Plane p(0, 3, 4, 10);
    EXPECT_FLOAT_EQ(p.normalise(), 5.0f);
    EXPECT_TRUE(near(p.normal, Eigen::Vector3f(0, 0.6f, 0.8f)));
    EXPECT_FLOAT_EQ(p.d, 2.0f);
}

TEST(Plane, SideOfABoxAgreesWithItsCorners)
{
    const Plane planes[] = {Plane(Vector3(0, 1, 0), 0.0f), Plane(Vector3(1, 1, 1).normalisedCopy(), -1.0f),
                            Plane(Vector3(-0.6f, 0, 0.8f), 2.0f)};
    const Aabb boxes[] = {
        {{0, 5, 0}, {1, 1, 1}},   {{0, -5, 0}, {1, 1, 1}}, {{0, 0.5f, 0}, {1, 1, 1}},
        {{3, 3, 3}, {0.5f, 2, 1}}, {{-2, 1, 4}, {0, 0, 0}}, {{1, -1, 0.2f}, {4, 0.1f, 0.1f}},
    };
    for (const Plane& p : planes) {
        Eigen::Hyperplane<float, 3> e(toEigen(p.normal), p.d);
        for (const Aabb& b : boxes) {
            Eigen::AlignedBox3f eb(toEigen(b.getMinimum()), toEigen(b.getMaximum()));
            float lo = std::numeric_limits<float>::infinity(), hi = -lo;
            for (int k = 0; k < 8; ++k) {
                float d = e.signedDistance(eb.corner(Eigen::AlignedBox3f::CornerType(k)));
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
            Plane::Side expected = lo > 0 ? Plane::POSITIVE_SIDE : hi < 0 ? Plane::NEGATIVE_SIDE : Plane::BOTH_SIDE;
            EXPECT_EQ(p.getSide(b), expected) << "box at " << b.m_center.x << "," << b.m_center.y << "," << b.m_center.z;
        }
        EXPECT_EQ(p.getSide(Aabb::BOX_NULL), Plane::NO_SIDE);
        EXPECT_EQ(p.getSide(Aabb::BOX_INFINITE), Plane::BOTH_SIDE);
    }
}

namespace {

// GL perspective projection (depth -1 .. 1), built here independently of the engine.
Eigen::Matrix4f perspective(float fovY, float aspect, float zNear, float zFar)
{
    float f = 1.0f / std::tan(fovY / 2);
    Eigen::Matrix4f p = Eigen::Matrix4f::Zero();
    p(0, 0) = f / aspect;
    p(1, 1) = f;
    p(2, 2) = (zFar + zNear) / (zNear - zFar);
    p(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    p(3, 2) = -1;
    return p;
}

}  // namespace

TEST(Plane, FrustumPlanesOfACameraAreOrderedAndPointInwards)
{
    struct Camera {
        Vector3 position;
        Vector3 axis;
        float angle;
    };
    const Camera cameras[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{5, 2, -3}, {0, 1, 0}, 0.7f},
        {{-1, 10, 4}, {1, 0.2f, 0}, -1.1f},
    };
    const float zNear = 0.5f, zFar = 40.0f;
    const Eigen::Matrix4f proj = perspective(0.9f, 1.5f, zNear, zFar);

    for (const Camera& cam : cameras) {
        Quaternion orientation(Radian(cam.angle), cam.axis.normalisedCopy());
        Eigen::Affine3f placement = Eigen::Translation3f(toEigen(cam.position)) *
                                    Eigen::AngleAxisf(cam.angle, toEigen(cam.axis).normalized());
        Eigen::Matrix4f view = placement.inverse().matrix();
        Matrix4 engineView = Math::makeViewMatrix(cam.position, orientation);
        EXPECT_TRUE(near(engineView, view, 1e-5f));

        Eigen::Matrix4f combo = proj * view;
        Matrix4 engineCombo;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) engineCombo[r][c] = combo(r, c);
        Plane planes[6];
        Math::extractFrustumPlanes(engineCombo, planes);
        for (const Plane& p : planes) EXPECT_TRUE(near(p.normal.length(), 1.0f));

        // Each plane holds one clip-space inequality: near z >= -w, far z <= w, left x >= -w,
        // right x <= w, top y <= w, bottom y >= -w.
        int checked = 0;
        for (float x = -30; x <= 30; x += 3.7f)
            for (float y = -30; y <= 30; y += 4.1f)
                for (float z = -45; z <= 10; z += 2.3f) {
                    Eigen::Vector3f local(x, y, z);
                    Eigen::Vector3f world = placement * local;
                    Eigen::Vector4f clip = combo * world.homogeneous();
                    const float margins[6] = {clip.z() + clip.w(), clip.w() - clip.z(), clip.x() + clip.w(),
                                              clip.w() - clip.x(), clip.w() - clip.y(), clip.y() + clip.w()};
                    for (int i = 0; i < 6; ++i) {
                        if (std::fabs(margins[i]) < 1e-2f) continue;  // too close to call in floats
                        float d = planes[i].getDistance(Vector3(world.x(), world.y(), world.z()));
                        EXPECT_EQ(d > 0, margins[i] > 0) << "plane " << i << " at local " << x << "," << y << "," << z;
                        ++checked;
                    }
                }
        EXPECT_GT(checked, 0);

        // On the view axis the near and far distances are true distances.
        Eigen::Vector3f ahead = placement * Eigen::Vector3f(0, 0, -10);
        Vector3 p(ahead.x(), ahead.y(), ahead.z());
        EXPECT_NEAR(planes[FRUSTUM_PLANE_NEAR].getDistance(p), 10 - zNear, 1e-3f);
        EXPECT_NEAR(planes[FRUSTUM_PLANE_FAR].getDistance(p), zFar - 10, 1e-2f);
    }
}
