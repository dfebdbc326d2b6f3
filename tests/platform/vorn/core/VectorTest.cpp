// Vector operations the program relies on: normalising returns the former length, products,
// tolerant comparisons and the perpendicular.
#include <gtest/gtest.h>

#include "MathOracle.h"
#include "vorn/core/Vector4.h"

using namespace VORN;
using mathoracle::near;
using mathoracle::toEigen;

TEST(Vector, ProductsAndLengthsMatchEigen)
{
    // The mix has unit, fractional, large and zero vectors, and pairing the list with itself also
    // covers parallel vectors, whose cross product is zero.
    const Vector3 vectors[] = {{1, 0, 0}, {0.3f, -2, 5}, {-4, 0.5f, 0.25f}, {1e3f, 2e3f, -3e3f}, {0, 0, 0}};
    for (const Vector3& a : vectors) {
        EXPECT_TRUE(near(a.length(), toEigen(a).norm()));
        for (const Vector3& b : vectors) {
            EXPECT_TRUE(near(a.crossProduct(b), toEigen(a).cross(toEigen(b))));
            EXPECT_TRUE(near(a.dotProduct(b), toEigen(a).dot(toEigen(b))));
            EXPECT_TRUE(near(a.distance(b), (toEigen(a) - toEigen(b)).norm()));
        }
    }
}

TEST(Vector, NormaliseReturnsTheFormerLengthAndLeavesZeroAlone)
{
    struct Case {
        Vector3 v;
        float length;
    };
    const Case cases[] = {{{3, 4, 0}, 5}, {{0, 0, -2}, 2}, {{1, 1, 1}, std::sqrt(3.0f)}, {{0, 0, 0}, 0}};
    for (const Case& c : cases) {
        // normalise changes the vector in place, so it works on a copy and c.v stays as the
        // reference.
        Vector3 v = c.v;
        EXPECT_TRUE(near(v.normalise(), c.length));
        if (c.length > 0) {
            EXPECT_TRUE(near(v, toEigen(c.v).normalized()));
        } else {
            // Compared exactly: dividing by a zero length would have left NaN, which equals
            // nothing.
            EXPECT_EQ(v, Vector3::ZERO);
        }
    }
    Vector2 v2(0, -3);
    EXPECT_FLOAT_EQ(v2.normalise(), 3.0f);
    EXPECT_EQ(v2, Vector2(0, -1));
    Vector2 zero = Vector2::ZERO;
    EXPECT_EQ(zero.normalise(), 0.0f);
    EXPECT_EQ(zero, Vector2::ZERO);
}

TEST(Vector, PositionEqualsComparesEachComponentWithinTheTolerance)
{
    const Vector3 base(1, 2, 3);
    EXPECT_TRUE(base.positionEquals(Vector3(1.0001f, 1.9999f, 3.0001f), 1e-3f));
    // One component off by 0.01 is enough to fail, although the other two match exactly.
    EXPECT_FALSE(base.positionEquals(Vector3(1, 2, 3.01f), 1e-3f));
    // 0.0009 and 0.0011 lie on either side of the default tolerance.
    EXPECT_TRUE(base.positionEquals(Vector3(1.0009f, 2, 3)));  // default 1e-3
    EXPECT_FALSE(base.positionEquals(Vector3(1.0011f, 2, 3)));
}

TEST(Vector, PerpendicularAndAngles)
{
    // The last vector is almost parallel to the x axis, where a perpendicular built by crossing
    // with that axis is close to zero before normalising.
    const Vector3 vectors[] = {{1, 0, 0}, {0, 0, 5}, {1, 2, 3}, {-2, 0.001f, 0}};
    for (const Vector3& v : vectors) {
        Vector3 p = v.perpendicular();
        EXPECT_TRUE(near(p.length(), 1.0f));
        EXPECT_NEAR(p.dotProduct(v), 0.0f, 1e-5f);
    }
    // angleBetween is given vectors that are not unit length, so it has to allow for their lengths
    // itself.
    EXPECT_TRUE(near(Vector3::UNIT_X.angleBetween(Vector3(1, 1, 0)).valueRadians(), Math::PI / 4));
    EXPECT_TRUE(near(Vector3::UNIT_X.angleBetween(Vector3(-3, 0, 0)).valueRadians(), Math::PI));
    // angleTo has a direction: from +x counter-clockwise to -y is 270 degrees, where the unsigned
    // angle would be 90.
    EXPECT_TRUE(near(Vector2::UNIT_X.angleTo(Vector2(0, -1)).valueRadians(), 1.5f * Math::PI));
    // The component largest in magnitude wins and keeps its sign: 5 beats 4 and 2, giving -x.
    EXPECT_EQ(Vector3(-5, 2, 4).primaryAxis(), Vector3::NEGATIVE_UNIT_X);
    EXPECT_EQ(Vector3(1, 2, -4).primaryAxis(), Vector3::NEGATIVE_UNIT_Z);
}

TEST(Vector, DefaultsAreZero)
{
    EXPECT_EQ(Vector2(), Vector2::ZERO);
    EXPECT_EQ(Vector3(), Vector3::ZERO);
    EXPECT_EQ(Vector4(), Vector4::ZERO);
    // Widening a Vector3 sets w to 1, unlike the default constructor, which leaves it 0.
    EXPECT_EQ(Vector4(Vector3(1, 2, 3)), Vector4(1, 2, 3, 1));
}
