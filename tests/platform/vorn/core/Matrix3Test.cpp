// Matrix3 inverse, angle-axis and Euler conversions, and the scale and shear split.
#include <gtest/gtest.h>

#include "MathOracle.h"
#include "vorn/core/Matrix3.h"

using namespace VORN;
using mathoracle::near;
using mathoracle::toEigen;

namespace {
Eigen::Matrix3f toEigen3(const Matrix3& m)
{
    // Copying by row and column keeps the comparison independent of how either library orders its
    // elements in memory.
    Eigen::Matrix3f e;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) e(r, c) = m[size_t(r)][c];
    return e;
}
}  // namespace

TEST(Matrix3, InverseAndDeterminantMatchEigen)
{
    const Matrix3 cases[] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {2, 1, 0, 0, 3, 1, 1, 0, 4},
        {0.5f, -2, 1, 3, 0.25f, -1, 2, 2, 2},
    };
    for (const Matrix3& m : cases) {
        Eigen::Matrix3f e = toEigen3(m);
        EXPECT_TRUE(near(m.Determinant(), e.determinant(), 1e-5f));
        Matrix3 inv;
        ASSERT_TRUE(m.Inverse(inv));
        Eigen::Matrix3f einv = e.inverse();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_TRUE(near(inv[size_t(r)][c], einv(r, c), 1e-5f));
    }
    // A singular matrix reports failure and leaves the output alone.
    Matrix3 singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    // The second row of the matrix above is twice the first, so its determinant is exactly 0.
    // Starting from the identity makes any write to the output visible. The form without an
    // argument has no status to return and answers with the zero matrix.
    Matrix3 out = Matrix3::IDENTITY;
    EXPECT_FALSE(singular.Inverse(out));
    EXPECT_EQ(out, Matrix3::IDENTITY);
    EXPECT_EQ(singular.Inverse(), Matrix3::ZERO);
}

TEST(Matrix3, AngleAxisAndEulerConversions)
{
    struct Case {
        Vector3 axis;
        float angle;
    };
    const Case cases[] = {{{0, 0, 1}, 0.5f}, {{1, 2, 3}, -1.2f}, {{0, 1, 0}, 2.5f}, {{-1, 0.5f, 0}, 0.01f}};
    for (const Case& c : cases) {
        Vector3 axis = c.axis.normalisedCopy();
        Matrix3 m;
        m.FromAngleAxis(axis, Radian(c.angle));
        Eigen::Matrix3f e = Eigen::AngleAxisf(c.angle, toEigen(axis)).toRotationMatrix();
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) EXPECT_TRUE(near(m[size_t(r)][col], e(r, col)));

        // Euler angles come back as the same matrix.
        Radian y, p, r;
        ASSERT_TRUE(m.ToEulerAnglesXYZ(y, p, r));
        Matrix3 xyz;
        xyz.FromEulerAnglesXYZ(y, p, r);
        // A round trip alone would also pass if both conversions shared a wrong axis order.
        // Building the product in Eigen pins it: the first angle turns about X, and the rightmost
        // factor, Z, acts first. This must happen before the angles are overwritten by the YXZ
        // extraction.
        Eigen::Matrix3f exyz = (Eigen::AngleAxisf(y.valueRadians(), Eigen::Vector3f::UnitX()) *
                                Eigen::AngleAxisf(p.valueRadians(), Eigen::Vector3f::UnitY()) *
                                Eigen::AngleAxisf(r.valueRadians(), Eigen::Vector3f::UnitZ()))
                                   .toRotationMatrix();
        ASSERT_TRUE(m.ToEulerAnglesYXZ(y, p, r));
        Matrix3 yxz;
        yxz.FromEulerAnglesYXZ(y, p, r);
        // Matrices are compared rather than angles, since one rotation has several angle sets. A
        // turn of 2.5 about Y equals half turns about X and Z with about 0.64 about Y.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                EXPECT_TRUE(near(xyz[size_t(row)][col], e(row, col), 1e-5f));
                EXPECT_TRUE(near(exyz(row, col), e(row, col), 1e-5f));
                EXPECT_TRUE(near(yxz[size_t(row)][col], e(row, col), 1e-5f));
            }
    }
}

TEST(Matrix3, QduDecompositionSplitsRotationScaleAndShear)
{
    Matrix3 rot;
    rot.FromAngleAxis(Vector3(1, 1, 0).normalisedCopy(), Radian(0.7f));
    // Standing on the right, the scale stretches the axes before they are turned. The columns stay
    // perpendicular, so the shear must come out as zero and the scale factors as 2, 3 and 0.5.
    const Matrix3 scale(2, 0, 0, 0, 3, 0, 0, 0, 0.5f);
    Matrix3 q;
    Vector3 d, u;
    (rot * scale).QDUDecomposition(q, d, u);
    EXPECT_TRUE(near(d, Eigen::Vector3f(2, 3, 0.5f), 1e-5f));
    EXPECT_TRUE(near(u, Eigen::Vector3f(0, 0, 0), 1e-5f));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(near(q[size_t(r)][c], rot[size_t(r)][c], 1e-5f));
    EXPECT_TRUE((rot * scale).hasScale());
    // The columns of a computed rotation are only nearly unit length, so hasScale has to tolerate
    // rounding.
    EXPECT_FALSE(rot.hasScale());
}
