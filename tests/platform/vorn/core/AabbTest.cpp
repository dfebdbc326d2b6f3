// Boxes: merging from the null box, the special boxes, containment, intersection and affine
// transforms, checked against Eigen's aligned boxes.
#include <gtest/gtest.h>

#include "MathOracle.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Sphere.h"

using namespace VORN;
using mathoracle::near;
using mathoracle::toEigen;

namespace {

// Takes the box's corners, so Eigen's answers rest on getMinimum and getMaximum. It is meant for
// finite boxes; the null and infinite boxes are checked by hand below.
Eigen::AlignedBox3f eigenBox(const Aabb& b)
{
    return Eigen::AlignedBox3f(toEigen(b.getMinimum()), toEigen(b.getMaximum()));
}

// Each entry is a centre and a half-size, not two corners: the second box spans x from 1 to 5 and
// so touches the first, which ends at x = 1. The last box has no size at all but is still a place,
// (0, 5, 0), and must not be taken for the null box.
const Aabb kBoxes[] = {
    {{0, 0, 0}, {1, 1, 1}},        {{3, 0, 0}, {2, 1, 1}},      {{0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}},
    {{-10, 4, 2}, {0.5f, 3, 0.1f}}, {{2, 2, 2}, {1, 1, 1}},      {{0, 5, 0}, {0, 0, 0}},
};

}  // namespace

TEST(Aabb, MergingPointsFromTheNullBoxGivesTheirBounds)
{
    // The bounds end as (-4, -6, -1) to (2, 2, 7), which gives the centre (-1, -2, 3), a radius of
    // sqrt(9 + 16 + 16), about 6.4, and a volume of 6 * 8 * 8 = 384.
    const Vector3 points[] = {{1, 2, 3}, {-4, 0.5f, 7}, {2, -6, 0}, {0.25f, 0.25f, -1}};
    Aabb box = Aabb::BOX_NULL;
    Eigen::AlignedBox3f expected;  // Eigen's default box is empty too
    for (const Vector3& p : points) {
        box.merge(p);
        expected.extend(toEigen(p));
        // Checked after each point, because a start that wrongly counted the origin would show at
        // the first one, where both corners must be (1, 2, 3).
        EXPECT_TRUE(near(box.getMinimum(), expected.min()));
        EXPECT_TRUE(near(box.getMaximum(), expected.max()));
    }
    EXPECT_TRUE(near(box.getCenter(), expected.center()));
    EXPECT_TRUE(near(box.getRadius(), (expected.sizes() / 2).norm()));
    EXPECT_TRUE(near(box.volume(), expected.volume()));
}

TEST(Aabb, MergingBoxesMatchesEigenAndKeepsTheSpecialBoxes)
{
    for (const Aabb& a : kBoxes) {
        // Pairs come in both orders and include a box with itself.
        for (const Aabb& b : kBoxes) {
            Aabb merged = a;
            merged.merge(b);
            Eigen::AlignedBox3f expected = eigenBox(a).merged(eigenBox(b));
            EXPECT_TRUE(near(merged.getMinimum(), expected.min()));
            EXPECT_TRUE(near(merged.getMaximum(), expected.max()));
        }
        // The null box adds nothing and takes the other's place.
        Aabb withNull = a;
        withNull.merge(Aabb::BOX_NULL);
        EXPECT_EQ(withNull, a);
        Aabb fromNull = Aabb::BOX_NULL;
        fromNull.merge(a);
        EXPECT_EQ(fromNull, a);
        // The infinite box swallows everything, without NaN in its centre.
        Aabb withInfinite = a;
        withInfinite.merge(Aabb::BOX_INFINITE);
        EXPECT_EQ(withInfinite, Aabb::BOX_INFINITE);
        Aabb infinite = Aabb::BOX_INFINITE;
        infinite.merge(a);
        infinite.merge(Vector3(1e30f, 0, 0));
        EXPECT_EQ(infinite, Aabb::BOX_INFINITE);
    }
    Aabb nothing = Aabb::BOX_NULL;
    nothing.merge(Aabb::BOX_NULL);
    EXPECT_EQ(nothing, Aabb::BOX_NULL);
}

TEST(Aabb, ContainmentAndIntersectionMatchEigen)
{
    // Some points sit on the limits: (1, 1, 1) is a corner of the first box and counts as inside,
    // (1.0001, 0, 0) lies just past its face, and (0, 5, 0) is the whole of the last box.
    const Vector3 points[] = {{0, 0, 0}, {1, 1, 1}, {1.0001f, 0, 0}, {3, 0.5f, -0.5f}, {-10, 6.9f, 2.1f}, {0, 5, 0}};
    for (const Aabb& a : kBoxes) {
        for (const Vector3& p : points) EXPECT_EQ(a.contains(p), eigenBox(a).contains(toEigen(p)));
        for (const Aabb& b : kBoxes) {
            EXPECT_EQ(a.intersects(b), eigenBox(a).intersects(eigenBox(b)));
            EXPECT_EQ(a.contains(b), eigenBox(a).contains(eigenBox(b)));
        }
        EXPECT_FALSE(a.intersects(Aabb::BOX_NULL));
        EXPECT_TRUE(a.intersects(Aabb::BOX_INFINITE));
        // The null box is contained in each box although it intersects none of them.
        EXPECT_TRUE(a.contains(Aabb::BOX_NULL));
        EXPECT_FALSE(a.contains(Aabb::BOX_INFINITE));
        EXPECT_TRUE(Aabb::BOX_INFINITE.contains(a));
    }
    EXPECT_FALSE(Aabb::BOX_NULL.contains(Vector3::ZERO));
    EXPECT_TRUE(Aabb::BOX_INFINITE.contains(Vector3(1e30f, -1e30f, 0)));
}

TEST(Aabb, DistanceAndSphereTests)
{
    const Vector3 points[] = {{0, 0, 0}, {3, 0, 0}, {2, 2, 2}, {-5, 0.5f, 0}};
    for (const Aabb& a : kBoxes) {
        for (const Vector3& p : points) {
            // The distance is zero for a point inside. For the first box and (3, 0, 0) it is 2, so
            // a sphere of radius 2.01 must touch and one of 1.99 must not.
            float expected = std::sqrt(eigenBox(a).squaredExteriorDistance(toEigen(p)));
            EXPECT_TRUE(near(a.distance(p), expected));
            EXPECT_EQ(a.intersects(Sphere(p, expected + 0.01f)), true);
            // Skips points in or nearly at the box, where the smaller radius would be negative or
            // close to zero.
            if (expected > 0.02f) {
                EXPECT_FALSE(a.intersects(Sphere(p, expected - 0.01f)));
            }
        }
    }
    EXPECT_FALSE(Aabb::BOX_NULL.intersects(Sphere(Vector3::ZERO, 100)));
}

TEST(Aabb, TransformAffineBoundsTheMovedBox)
{
    Matrix4 m;
    // The axis (1, 2, 2) has length 3, so dividing by 3 makes it the unit axis a rotation
    // quaternion needs.
    m.makeTransform(Vector3(1, -2, 3), Vector3(2, 1, 0.5f), Quaternion(Radian(0.6f), Vector3(1, 2, 2) / 3.0f));
    Eigen::Affine3f e(mathoracle::toEigen(m));
    for (const Aabb& a : kBoxes) {
        Aabb moved = a;
        moved.transformAffine(m);
        // A turned box is no longer aligned with the axes, so what is compared is the aligned box
        // around its moved corners.
        Eigen::AlignedBox3f expected = eigenBox(a).transformed(e);
        EXPECT_TRUE(near(moved.getMinimum(), expected.min(), 1e-5f));
        EXPECT_TRUE(near(moved.getMaximum(), expected.max(), 1e-5f));
    }
    Aabb null = Aabb::BOX_NULL;
    null.transformAffine(m);
    EXPECT_EQ(null, Aabb::BOX_NULL);
    Aabb infinite = Aabb::BOX_INFINITE;
    infinite.transformAffine(m);
    EXPECT_EQ(infinite, Aabb::BOX_INFINITE);
}
