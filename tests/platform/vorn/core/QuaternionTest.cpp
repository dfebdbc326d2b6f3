// Quaternion products, rotations and conversions, and the shortest-arc rotation between two
// directions, checked against Eigen.
#include <gtest/gtest.h>

#include "MathOracle.h"
#include "vorn/core/Matrix3.h"
#include "vorn/core/Quaternion.h"

using namespace VORN;
using mathoracle::fromEigen;
using mathoracle::near;
using mathoracle::sameRotation;
using mathoracle::toEigen;

namespace {

struct AxisAngle {
    Vector3 axis;  // not normalised; the tests normalise it
    float angle;
};

// Rotations covering every branch of the matrix conversion: small angles (trace > 0) and
// half turns about each axis (the largest diagonal entry picks the branch).
const AxisAngle kRotations[] = {
    {{0, 0, 1}, 0.3f},       {{1, 2, 3}, 1.1f},   {{-1, 0.5f, 0.2f}, -2.0f}, {{1, 0, 0}, 3.1f},
    {{0, 1, 0}, 3.14159f},   {{0, 0, 1}, -3.1f},  {{0.2f, 1, -0.3f}, 2.9f},  {{1, 1, 1}, 2.0944f},
    {{0.3f, -0.2f, 1}, 3.0f}, {{5, 0, 0}, 0.0f},
};

Quaternion fromAxisAngle(const AxisAngle& r)
{
    return Quaternion(Radian(r.angle), r.axis.normalisedCopy());
}

Eigen::Quaternionf eigenFromAxisAngle(const AxisAngle& r)
{
    return Eigen::Quaternionf(Eigen::AngleAxisf(r.angle, toEigen(r.axis).normalized()));
}

}  // namespace

TEST(Quaternion, AngleAxisAndMatrixConversionsMatchEigen)
{
    for (const AxisAngle& r : kRotations) {
        SCOPED_TRACE(testing::Message() << "angle " << r.angle);
        Quaternion q = fromAxisAngle(r);
        Eigen::Quaternionf e = eigenFromAxisAngle(r);
        EXPECT_TRUE(sameRotation(q, e));

        Matrix3 m;
        q.ToRotationMatrix(m);
        Eigen::Matrix3f em = e.toRotationMatrix();
        for (size_t row = 0; row < 3; ++row)
            for (size_t col = 0; col < 3; ++col) EXPECT_TRUE(near(m[row][col], em(long(row), long(col))));

        // Back from the matrix (every branch of the conversion) and from its three columns.
        EXPECT_TRUE(sameRotation(Quaternion(m), e));
        EXPECT_TRUE(sameRotation(Quaternion(m.GetColumn(0), m.GetColumn(1), m.GetColumn(2)), e));
        EXPECT_TRUE(near(q.xAxis(), em.col(0)));
        EXPECT_TRUE(near(q.yAxis(), em.col(1)));
        EXPECT_TRUE(near(q.zAxis(), em.col(2)));

        Radian angle;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        EXPECT_TRUE(sameRotation(Quaternion(angle, axis), e));
    }
}

TEST(Quaternion, ProductAppliesTheRightFactorFirst)
{
    const Vector3 points[] = {{1, 0, 0}, {0.3f, -2, 5}, {-4, 0.5f, 0.25f}};
    for (const AxisAngle& a : kRotations) {
        for (const AxisAngle& b : kRotations) {
            Quaternion qa = fromAxisAngle(a), qb = fromAxisAngle(b);
            Eigen::Quaternionf ea = eigenFromAxisAngle(a), eb = eigenFromAxisAngle(b);
            Quaternion product = qa * qb;
            Eigen::Quaternionf eproduct = ea * eb;
            // Component by component, not only as a rotation: the sign convention matters too.
            EXPECT_TRUE(near(product.w, eproduct.w()));
            EXPECT_TRUE(near(product.x, eproduct.x()));
            EXPECT_TRUE(near(product.y, eproduct.y()));
            EXPECT_TRUE(near(product.z, eproduct.z()));
            for (const Vector3& p : points) {
                EXPECT_TRUE(near(product * p, eproduct * toEigen(p), 2e-5f));
                EXPECT_TRUE(near(product * p, ea * (eb * toEigen(p)), 2e-5f));
            }
        }
    }
}

TEST(Quaternion, InverseUndoesTheRotationAndScalesForNonUnitQuaternions)
{
    const Quaternion cases[] = {{1, 0, 0, 0}, {0.5f, 0.5f, -0.5f, 0.5f}, {2, 1, -3, 0.5f}, {0, 0, 0, 4}};
    for (const Quaternion& q : cases) {
        Eigen::Quaternionf e = toEigen(q);
        Quaternion inv = q.Inverse();
        Eigen::Quaternionf einv = e.inverse();
        EXPECT_TRUE(near(inv.w, einv.w()));
        EXPECT_TRUE(near(inv.x, einv.x()));
        EXPECT_TRUE(near(inv.y, einv.y()));
        EXPECT_TRUE(near(inv.z, einv.z()));
        Quaternion unit = q * inv;
        EXPECT_TRUE(sameRotation(unit, Eigen::Quaternionf::Identity()));
    }
    // Zero has no inverse; it stays zero rather than becoming infinite.
    EXPECT_EQ(Quaternion::ZERO.Inverse(), Quaternion::ZERO);
}

TEST(Quaternion, NormaliseReturnsTheFormerLength)
{
    Quaternion q(0, 3, 0, 4);
    EXPECT_FLOAT_EQ(q.normalise(), 5.0f);
    EXPECT_TRUE(sameRotation(q, Eigen::Quaternionf(0, 0.6f, 0, 0.8f)));
    Quaternion zero = Quaternion::ZERO;
    EXPECT_EQ(zero.normalise(), 0.0f);
    EXPECT_EQ(zero, Quaternion::ZERO);
}

TEST(Quaternion, SlerpFollowsTheShortestArcLikeEigen)
{
    for (const AxisAngle& a : kRotations) {
        for (const AxisAngle& b : kRotations) {
            Quaternion qa = fromAxisAngle(a), qb = fromAxisAngle(b);
            Eigen::Quaternionf ea = eigenFromAxisAngle(a), eb = eigenFromAxisAngle(b);
            for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
                SCOPED_TRACE(testing::Message() << a.angle << " to " << b.angle << " at " << t);
                EXPECT_TRUE(sameRotation(Quaternion::Slerp(t, qa, qb, true), ea.slerp(t, eb), 2e-3f));
            }
        }
    }
}

TEST(Quaternion, GetRotationToTurnsOneDirectionOntoTheOther)
{
    struct Case {
        Vector3 from, to;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},      {{0, 1, 0}, {0, 0, 1}},       {{1, 0, 0}, {0, 0, 1}},
        {{3, 0, 0}, {0, 0, 0.5f}},   {{1, 2, 3}, {-3, 0.5f, 2}},   {{0, 0, 1}, {0.01f, 0, -1}},
        {{1, 1, 0}, {1, 1, 0.0001f}}, {{-2, 5, 1}, {4, -1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " to " << c.to.x
                                        << "," << c.to.y << "," << c.to.z);
        Quaternion q = c.from.getRotationTo(c.to);
        Eigen::Quaternionf e = Eigen::Quaternionf::FromTwoVectors(toEigen(c.from), toEigen(c.to));
        e.normalize();  // near opposite directions Eigen's float result drifts from unit length
        EXPECT_TRUE(sameRotation(q, e, 2e-4f));
        EXPECT_TRUE(near(q * c.from.normalisedCopy(), toEigen(c.to).normalized(), 2e-4f));
    }
    // The same direction is no rotation at all.
    EXPECT_EQ(Vector3(0, 2, 0).getRotationTo(Vector3(0, 5, 0)), Quaternion::IDENTITY);
}

TEST(Quaternion, GetRotationToOppositeDirectionTurnsHalfAboutTheFallbackAxis)
{
    struct Case {
        Vector3 from;
        Vector3 fallback;
        Vector3 expectedAxis;
    };
    const Case cases[] = {
        // No fallback: X x from, or Y x from when from lies along X.
        {{0, 0, 1}, Vector3::ZERO, {0, -1, 0}},
        {{0, 1, 0}, Vector3::ZERO, {0, 0, 1}},
        {{1, 0, 0}, Vector3::ZERO, {0, 0, -1}},
        {{-2, 0, 0}, Vector3::ZERO, {0, 0, 1}},
        {{0, 3, 4}, Vector3::ZERO, {0, -0.8f, 0.6f}},
        // A fallback axis is used as given.
        {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z);
        Quaternion q = c.from.getRotationTo(-c.from, c.fallback);
        Eigen::Quaternionf e(Eigen::AngleAxisf(float(M_PI), toEigen(c.expectedAxis)));
        EXPECT_TRUE(sameRotation(q, e, 1e-5f));
        EXPECT_TRUE(near(q * c.from, -toEigen(c.from), 1e-5f));
    }
    // Within about a thousandth of a radian of opposite the vectors count as opposite.
    Quaternion nearlyOpposite = Vector3(0, 0, 1).getRotationTo(Vector3(0.0005f, 0, -1));
    EXPECT_TRUE(sameRotation(nearlyOpposite, Eigen::Quaternionf(0, 0, -1, 0)));
}

TEST(Quaternion, EulerPartsOfSingleAxisRotations)
{
    const float angles[] = {-2.5f, -0.7f, 0.0f, 0.4f, 1.2f, 3.0f};
    for (float a : angles) {
        EXPECT_TRUE(near(Quaternion(Radian(a), Vector3::UNIT_Z).getRoll().valueRadians(), a));
        EXPECT_TRUE(near(Quaternion(Radian(a), Vector3::UNIT_X).getPitch().valueRadians(), a));
        EXPECT_TRUE(near(Quaternion(Radian(a), Vector3::UNIT_Y).getYaw().valueRadians(), a));
    }
}

TEST(Quaternion, QuarterTurnAboutXTurnsYOntoZ)
{
    const Quaternion q(Radian(Math::HALF_PI), Vector3::UNIT_X);
    EXPECT_TRUE(near(q.w, std::cos(float(M_PI) / 4)));
    EXPECT_TRUE(near(q.x, std::sin(float(M_PI) / 4)));
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_TRUE(near(q * Vector3::UNIT_Y, Eigen::Vector3f(0, 0, 1)));
    EXPECT_TRUE(near(q * Vector3::UNIT_Z, Eigen::Vector3f(0, -1, 0)));
}
