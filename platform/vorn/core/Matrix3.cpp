// Matrix3 arithmetic, inverse, decompositions and angle conversions.
#include "vorn/core/Matrix3.h"

#include "vorn/core/Quaternion.h"

namespace VORN {

// Exact comparison with no tolerance: 0 equals -0, and a matrix holding a NaN does not even equal
// itself.
bool Matrix3::operator==(const Matrix3& rhs) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != rhs.m[r][c]) return false;
    return true;
}

Matrix3 Matrix3::operator+(const Matrix3& rhs) const
{
    Matrix3 sum;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) sum.m[r][c] = m[r][c] + rhs.m[r][c];
    return sum;
}

Matrix3 Matrix3::operator-(const Matrix3& rhs) const
{
    Matrix3 diff;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) diff.m[r][c] = m[r][c] - rhs.m[r][c];
    return diff;
}

// On a column vector the product applies rhs first, then this matrix. It is built in a separate
// result, so a = a * a never reads an element already overwritten.
Matrix3 Matrix3::operator*(const Matrix3& rhs) const
{
    Matrix3 prod;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            prod.m[r][c] = m[r][0] * rhs.m[0][c] + m[r][1] * rhs.m[1][c] + m[r][2] * rhs.m[2][c];
    return prod;
}

Matrix3 Matrix3::operator-() const
{
    Matrix3 neg;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) neg.m[r][c] = -m[r][c];
    return neg;
}

Matrix3 Matrix3::operator*(Real s) const
{
    Matrix3 prod;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) prod.m[r][c] = s * m[r][c];
    return prod;
}

Matrix3 Matrix3::Transpose() const
{
    Matrix3 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r][c] = m[c][r];
    return t;
}

// The output is written only after the determinant passes, so it may even be this matrix itself.
bool Matrix3::Inverse(Matrix3& inverse, Real tolerance) const
{
    // Adjugate over determinant.
    Matrix3 adj;
    adj.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    adj.m[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    adj.m[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    adj.m[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    adj.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    adj.m[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    adj.m[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    adj.m[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    adj.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // The first column of the adjugate already holds the signed cofactors of the first row.
    Real det = m[0][0] * adj.m[0][0] + m[0][1] * adj.m[1][0] + m[0][2] * adj.m[2][0];
    // The limit is absolute, so overall size matters: a uniform scale of 0.005 has determinant
    // 1.25e-7 and counts as singular at the default 1e-6.
    if (std::fabs(det) <= tolerance) return false;
    inverse = adj * (Real(1) / det);
    return true;
}

Matrix3 Matrix3::Inverse(Real tolerance) const
{
    // Has to start at zero: the other overload leaves it alone on failure, its result is ignored
    // here, and a default matrix would come back as identity.
    Matrix3 inv = ZERO;
    Inverse(inv, tolerance);
    return inv;
}

Real Matrix3::Determinant() const
{
    Real cof00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    Real cof10 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    Real cof20 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    return m[0][0] * cof00 + m[0][1] * cof10 + m[0][2] * cof20;
}

void Matrix3::Orthonormalize()
{
    Vector3 c0 = GetColumn(0);
    c0.normalise();
    Vector3 c1 = GetColumn(1);
    // c0 must already be unit length, or the dot product would not measure the part to remove.
    c1 -= c0 * c0.dotProduct(c1);
    c1.normalise();
    Vector3 c2 = GetColumn(2);
    // The third column only loses its parts along the first two and never changes side, so a
    // mirrored matrix stays mirrored.
    c2 -= c0 * c0.dotProduct(c2) + c1 * c1.dotProduct(c2);
    c2.normalise();
    FromAxes(c0, c1, c2);
}

void Matrix3::QDUDecomposition(Matrix3& q, Vector3& d, Vector3& u) const
{
    // Gram-Schmidt on the columns gives Q; R = Q^T M is upper triangular and splits into the
    // diagonal scale D and the unit-upper shear U.
    q = *this;
    q.Orthonormalize();
    // Negating all three axes turns a mirrored Q into a proper rotation and moves the mirroring
    // into D. For diag(-2, 3, 4), Q goes from diag(-1, 1, 1) to diag(1, -1, -1), and d becomes
    // (-2, -3, -4).
    if (q.Determinant() < 0) q = -q;

    Matrix3 r = q.Transpose() * *this;
    d = Vector3(r.m[0][0], r.m[1][1], r.m[2][2]);
    // Each row of R is divided by its own diagonal entry; u keeps the entries above the diagonal
    // in the order 01, 02, 12.
    u = Vector3(r.m[0][1] / d.x, r.m[0][2] / d.x, r.m[1][2] / d.y);
}

void Matrix3::ToAngleAxis(Vector3& axis, Radian& angle) const
{
    Quaternion(*this).ToAngleAxis(angle, axis);
}

// The axis must be unit length, as it is not normalised here. For the z axis and 90 degrees, c = 0
// and s = 1, so m10 = 1 and m01 = -1, which turns x into y.
void Matrix3::FromAngleAxis(const Vector3& axis, const Radian& angle)
{
    Real c = std::cos(angle.valueRadians());
    Real s = std::sin(angle.valueRadians());
    Real oneMinusCos = Real(1) - c;
    Real x2 = axis.x * axis.x, y2 = axis.y * axis.y, z2 = axis.z * axis.z;
    Real xym = axis.x * axis.y * oneMinusCos;
    Real xzm = axis.x * axis.z * oneMinusCos;
    Real yzm = axis.y * axis.z * oneMinusCos;
    Real xs = axis.x * s, ys = axis.y * s, zs = axis.z * s;
    m[0][0] = x2 * oneMinusCos + c;
    m[0][1] = xym - zs;
    m[0][2] = xzm + ys;
    m[1][0] = xym + zs;
    m[1][1] = y2 * oneMinusCos + c;
    m[1][2] = yzm - xs;
    m[2][0] = xzm - ys;
    m[2][1] = yzm + xs;
    m[2][2] = z2 * oneMinusCos + c;
}

namespace {
Matrix3 rotationX(Real a)
{
    Real c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, c, -s, 0, s, c};
}
Matrix3 rotationY(Real a)
{
    Real c = std::cos(a), s = std::sin(a);
    return {c, 0, s, 0, 1, 0, -s, 0, c};
}
Matrix3 rotationZ(Real a)
{
    Real c = std::cos(a), s = std::sin(a);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}
}  // namespace

bool Matrix3::ToEulerAnglesXYZ(Radian& yAngle, Radian& pAngle, Radian& rAngle) const
{
    // Rx(y) Ry(p) Rz(r): m02 = sin(p).
    pAngle = Math::ASin(m[0][2]);
    // Strictly between -90 and 90 degrees cos(p) is positive, so it cancels out of both ATan2
    // calls below without changing the quadrant.
    if (pAngle < Radian(Math::HALF_PI)) {
        if (pAngle > Radian(-Math::HALF_PI)) {
            yAngle = Math::ATan2(-m[1][2], m[2][2]);
            rAngle = Math::ATan2(-m[0][1], m[0][0]);
            return true;
        }
        // Gimbal lock: only y - r is determined.
        Radian rmy = Math::ATan2(m[1][0], m[1][1]);
        // The split is free, so r is fixed at 0 and y takes the whole turn: y = 30, r = 10 degrees
        // gives rmy = -20 and comes back as y = 20, r = 0, the same matrix.
        rAngle = Radian(0);
        yAngle = rAngle - rmy;
        return false;
    }
    // Gimbal lock: only y + r is determined.
    Radian rpy = Math::ATan2(m[1][0], m[1][1]);
    // Same choice for the sum: y = 30, r = 10 degrees comes back as y = 40, r = 0.
    rAngle = Radian(0);
    yAngle = rpy - rAngle;
    return false;
}

bool Matrix3::ToEulerAnglesYXZ(Radian& yAngle, Radian& pAngle, Radian& rAngle) const
{
    // Ry(y) Rx(p) Rz(r): m12 = -sin(p).
    pAngle = Math::ASin(-m[1][2]);
    if (pAngle < Radian(Math::HALF_PI)) {
        if (pAngle > Radian(-Math::HALF_PI)) {
            // Here m02 and m22 are sin(y) and cos(y) times cos(p), and m10 and m11 are the same
            // for r.
            yAngle = Math::ATan2(m[0][2], m[2][2]);
            rAngle = Math::ATan2(m[1][0], m[1][1]);
            return true;
        }
        Radian rmy = Math::ATan2(-m[0][1], m[0][0]);
        rAngle = Radian(0);
        yAngle = rAngle - rmy;
        return false;
    }
    Radian rpy = Math::ATan2(-m[0][1], m[0][0]);
    rAngle = Radian(0);
    yAngle = rpy - rAngle;
    return false;
}

// The angles go by factor position: the first turns about X, the second about Y, the third about
// Z. The Z turn reaches a column vector first.
void Matrix3::FromEulerAnglesXYZ(const Radian& yAngle, const Radian& pAngle, const Radian& rAngle)
{
    *this = rotationX(yAngle.valueRadians()) *
            (rotationY(pAngle.valueRadians()) * rotationZ(rAngle.valueRadians()));
}

// Here the first angle turns about Y and the second about X.
void Matrix3::FromEulerAnglesYXZ(const Radian& yAngle, const Radian& pAngle, const Radian& rAngle)
{
    *this = rotationY(yAngle.valueRadians()) *
            (rotationX(pAngle.valueRadians()) * rotationZ(rAngle.valueRadians()));
}

// Looks at column lengths only, so a mirrored matrix such as diag(-1, 1, 1) reports no scale.
bool Matrix3::hasScale() const
{
    for (size_t c = 0; c < 3; ++c) {
        Real t = GetColumn(c).squaredLength();
        if (!Math::RealEqual(t, Real(1), Real(1e-04))) return true;
    }
    return false;
}

}  // namespace VORN
