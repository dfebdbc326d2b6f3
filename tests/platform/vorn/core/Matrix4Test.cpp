// Matrix4 transforms, composition and inversion, checked against Eigen.
#include <gtest/gtest.h>

#include "MathOracle.h"
#include "vorn/core/Matrix4.h"

using namespace VORN;
using mathoracle::near;
using mathoracle::sameRotation;
using mathoracle::toEigen;

namespace {

// One description yields both sides of a comparison: orientation() feeds the engine's builders,
// and eigen() gives the reference matrix. The axis may have any length but zero, because both
// normalise it.
struct Placement {
    Vector3 position;
    Vector3 scale;
    Vector3 axis;
    float angle;

    Quaternion orientation() const { return Quaternion(Radian(angle), axis.normalisedCopy()); }
    Eigen::Matrix4f eigen() const
    {
        // The rightmost factor acts first: scale, then rotation, then translation.
        Eigen::Affine3f t = Eigen::Translation3f(toEigen(position)) *
                            Eigen::AngleAxisf(angle, toEigen(axis).normalized()) * Eigen::Scaling(toEigen(scale));
        return t.matrix();
    }
};

// These run from the identity to strongly uneven scale (0.001 against 7) and, last, a mirror with
// a negative x scale.
const Placement kPlacements[] = {
    {{0, 0, 0}, {1, 1, 1}, {0, 0, 1}, 0.0f},
    {{1, 2, 3}, {1, 1, 1}, {0, 1, 0}, 1.5708f},
    {{-4, 0.5f, 10}, {2, 3, 0.5f}, {1, 1, 0}, -0.8f},
    {{100, -50, 3}, {0.001f, 1, 7}, {-1, 2, 5}, 2.9f},
    {{0.1f, 0.2f, 0.3f}, {-1, 1, 1}, {0, 0, 1}, 0.4f},
};

// Matrices that are not affine, as projections are.
const Matrix4 kGeneral[] = {
    {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1.2f, -2.2f, 0, 0, -1, 0},
    {1, 2, 3, 4, 0, 1, 5, 6, 7, 0, 1, 2, 3, 4, 0, 1},
    {0.5f, -0.25f, 2, 1, 3, 1, -1, 0.5f, 0, 2, 1, -3, 1, 1, 1, 2},
};

}  // namespace

TEST(Matrix4, MakeTransformScalesThenRotatesThenMoves)
{
    for (const Placement& p : kPlacements) {
        Matrix4 m;
        m.makeTransform(p.position, p.scale, p.orientation());
        EXPECT_TRUE(near(m, p.eigen()));
        EXPECT_TRUE(m.isAffine());
        // Compared exactly, since the position should pass into the matrix with no arithmetic.
        EXPECT_EQ(m.getTrans(), p.position);

        Matrix4 inv;
        inv.makeInverseTransform(p.position, p.scale, p.orientation());
        // The tolerance is wider here because inverting a scale of 0.001 produces entries near
        // 1000, which enlarge rounding errors.
        EXPECT_TRUE(near(inv, p.eigen().inverse(), 1e-4f));
    }
}

TEST(Matrix4, CompositionAppliesTheRightFactorFirst)
{
    const Vector3 points[] = {{0, 0, 0}, {1, -2, 0.5f}, {10, 20, -30}};
    for (const Placement& a : kPlacements) {
        for (const Placement& b : kPlacements) {
            Matrix4 ma, mb;
            ma.makeTransform(a.position, a.scale, a.orientation());
            mb.makeTransform(b.position, b.scale, b.orientation());
            // Pairing each placement with each other one, and itself, exposes swapped factors,
            // since most such products depend on the order.
            Eigen::Matrix4f expected = a.eigen() * b.eigen();
            EXPECT_TRUE(near(ma.concatenate(mb), expected, 1e-4f));
            EXPECT_TRUE(near(ma * mb, expected, 1e-4f));
            // The affine shortcut may be used because both factors have the bottom row 0, 0, 0, 1.
            // The same fact lets the reference below drop w without dividing by it.
            EXPECT_TRUE(near(ma.concatenateAffine(mb), expected, 1e-4f));
            for (const Vector3& p : points) {
                Eigen::Vector3f e = (expected * toEigen(p).homogeneous()).head<3>();
                EXPECT_TRUE(near((ma * mb) * p, e, 1e-4f));
                EXPECT_TRUE(near(ma.transformAffine(mb.transformAffine(p)), e, 1e-4f));
            }
        }
    }
}

TEST(Matrix4, InverseMatchesEigenForAffineAndProjectiveMatrices)
{
    for (const Placement& p : kPlacements) {
        Matrix4 m;
        m.makeTransform(p.position, p.scale, p.orientation());
        Eigen::Matrix4f e = p.eigen();
        EXPECT_TRUE(near(m.inverse(), e.inverse(), 1e-4f));
        EXPECT_TRUE(near(m.inverseAffine(), e.inverse(), 1e-4f));
        EXPECT_TRUE(near(m.determinant(), e.determinant(), 1e-4f));
    }
    // The affine inverse is left out here, as these bottom rows are not 0, 0, 0, 1.
    for (const Matrix4& m : kGeneral) {
        Eigen::Matrix4f e = toEigen(m);
        EXPECT_TRUE(near(m.inverse(), e.inverse(), 1e-4f));
        EXPECT_TRUE(near(m.determinant(), e.determinant(), 1e-4f));
        EXPECT_TRUE(near(m * m.inverse(), Eigen::Matrix4f::Identity(), 1e-4f));
        // A point goes through the perspective divide.
        Vector3 p(0.5f, -1, -3);
        // For the first matrix this gives (1, -3, 1.4) with w = 3, so the expected point is (1/3,
        // -1, 0.467). The chosen point keeps w away from zero for the other two as well.
        Eigen::Vector4f h = e * toEigen(p).homogeneous();
        EXPECT_TRUE(near(m * p, h.head<3>() / h.w(), 1e-4f));
    }
}

TEST(Matrix4, ExtractQuaternionAndDecompositionRecoverThePlacement)
{
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(testing::Message() << "angle " << p.angle);
        Eigen::Quaternionf expected(Eigen::AngleAxisf(p.angle, toEigen(p.axis).normalized()));
        Matrix4 unscaled;
        unscaled.makeTransform(p.position, Vector3::UNIT_SCALE, p.orientation());
        // A quaternion and its negative describe the same turn, so the comparison has to accept
        // either sign.
        EXPECT_TRUE(sameRotation(unscaled.extractQuaternion(), expected, 1e-5f));

        if (p.scale.x < 0) continue;  // a mirror comes back as a rotation with other signs
        Matrix4 m;
        m.makeTransform(p.position, p.scale, p.orientation());
        // Scale does not leak into the rotation: it stays unit length and turns normals only.
        Quaternion fromScaled = m.extractQuaternion();
        EXPECT_TRUE(sameRotation(fromScaled, expected, 1e-5f));
        // The vector (0, 0.6, 0.8) has length 1, so any scale left in the quaternion would change
        // the length of the result.
        EXPECT_TRUE(near((fromScaled * Vector3(0, 0.6f, 0.8f)).length(), 1.0f));
        Vector3 position, scale;
        Quaternion orientation;
        m.decomposition(position, scale, orientation);
        EXPECT_TRUE(near(position, toEigen(p.position)));
        // The tolerance never shrinks for values below 1, so the 0.001 scale is checked to within
        // 0.0001, a tenth of its size.
        EXPECT_TRUE(near(scale, toEigen(p.scale), 1e-4f));
        EXPECT_TRUE(sameRotation(orientation, expected, 1e-4f));
    }
}

TEST(Matrix4, PlaneMovesWithTheMatrix)
{
    // The plane is given by a normal and a point on it, here y = 2. The three points below lie on
    // it and must still do so after both are transformed.
    const Plane plane(Vector3(0, 1, 0), Vector3(0, 2, 0));
    const Vector3 onPlane[] = {{0, 2, 0}, {5, 2, -1}, {-3, 2, 7}};
    for (const Placement& p : kPlacements) {
        Matrix4 m;
        m.makeTransform(p.position, p.scale, p.orientation());
        Plane moved = m * plane;
        // Uneven scale changes the length of a transformed normal. Unless it is brought back to 1,
        // getDistance would not return true distances.
        EXPECT_TRUE(near(moved.normal.length(), 1.0f));
        for (const Vector3& q : onPlane) EXPECT_NEAR(moved.getDistance(m * q), 0.0f, 1e-3f);
        // The side of a point does not change when both move.
        EXPECT_GT(moved.getDistance(m * Vector3(0, 3, 0)), 0.0f);
    }
}
