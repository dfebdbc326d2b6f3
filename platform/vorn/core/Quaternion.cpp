// Quaternion conversions, inverse, logarithms and interpolation.
#include "vorn/core/Quaternion.h"

#include "vorn/core/Matrix3.h"

namespace VORN {

namespace {
// Below this the sine of an angle counts as zero in the interpolations.
constexpr Real kEpsilon = Real(1e-03);
}  // namespace

void Quaternion::FromRotationMatrix(const Matrix3& rot)
{
    // Shoemake: take the root of the largest of w, x, y, z for the best precision.
    Real trace = rot[0][0] + rot[1][1] + rot[2][2];
    // For a rotation the trace is 4w² - 1, so a positive trace means |w| is above 0.5 and the
    // division below is well conditioned. A quarter turn about z has trace 1: root is 1.414, w is
    // 0.707 and z is 2 * 0.354 = 0.707.
    if (trace > 0) {
        Real root = std::sqrt(trace + Real(1));
        w = Real(0.5) * root;
        // root now holds 1 / (4w), and each difference of mirrored elements is 4w times one
        // component.
        root = Real(0.5) / root;
        x = (rot[2][1] - rot[1][2]) * root;
        y = (rot[0][2] - rot[2][0]) * root;
        z = (rot[1][0] - rot[0][1]) * root;
    } else {
        // Cyclic successors: i, j, k always run in the order x, y, z, which keeps the sign of w
        // right below.
        static constexpr size_t next[3] = {1, 2, 0};
        size_t i = 0;
        // Picks the largest diagonal element, and with it the largest of x, y and z. For a half
        // turn about y the diagonal is -1, 1, -1, so i is 1, root is 2, y is 1 and w is 0.
        if (rot[1][1] > rot[0][0]) i = 1;
        if (rot[2][2] > rot[i][i]) i = 2;
        size_t j = next[i];
        size_t k = next[j];
        Real root = std::sqrt(rot[i][i] - rot[j][j] - rot[k][k] + Real(1));
        Real* quat[3] = {&x, &y, &z};
        *quat[i] = Real(0.5) * root;
        root = Real(0.5) / root;
        w = (rot[k][j] - rot[j][k]) * root;
        *quat[j] = (rot[j][i] + rot[i][j]) * root;
        *quat[k] = (rot[k][i] + rot[i][k]) * root;
    }
}

// Expects unit length; otherwise the result is not a pure rotation. Every term is a product of two
// components, so q and -q give the same matrix.
void Quaternion::ToRotationMatrix(Matrix3& rot) const
{
    Real tx = x + x, ty = y + y, tz = z + z;
    Real twx = tx * w, twy = ty * w, twz = tz * w;
    Real txx = tx * x, txy = ty * x, txz = tz * x;
    Real tyy = ty * y, tyz = tz * y, tzz = tz * z;
    rot[0][0] = Real(1) - (tyy + tzz);
    rot[0][1] = txy - twz;
    rot[0][2] = txz + twy;
    rot[1][0] = txy + twz;
    rot[1][1] = Real(1) - (txx + tzz);
    rot[1][2] = tyz - twx;
    rot[2][0] = txz - twy;
    rot[2][1] = tyz + twx;
    rot[2][2] = Real(1) - (txx + tyy);
}

// A quaternion stores half the angle: a quarter turn about z gives w = z = cos(45°) = 0.707. The
// axis is used as given, so its length would scale x, y and z.
void Quaternion::FromAngleAxis(const Radian& angle, const Vector3& axis)
{
    Real half = Real(0.5) * angle.valueRadians();
    Real s = std::sin(half);
    w = std::cos(half);
    x = s * axis.x;
    y = s * axis.y;
    z = s * axis.z;
}

void Quaternion::ToAngleAxis(Radian& angle, Vector3& axis) const
{
    Real sqrLength = x * x + y * y + z * z;
    // Without a vector part there is no axis to normalise, and the inverse root would divide by
    // zero.
    if (sqrLength > Real(0)) {
        angle = Radian(Real(2) * Math::ACos(w).valueRadians());
        Real invLength = Math::InvSqrt(sqrLength);
        axis = Vector3(x * invLength, y * invLength, z * invLength);
    } else {
        // No rotation: any axis will do.
        angle = Radian(0);
        axis = Vector3::UNIT_X;
    }
}

void Quaternion::ToAngleAxis(Degree& angle, Vector3& axis) const
{
    Radian r;
    ToAngleAxis(r, axis);
    angle = r;
}

void Quaternion::FromAxes(const Vector3* axes)
{
    FromAxes(axes[0], axes[1], axes[2]);
}

// The axes become the matrix columns, so they must be orthonormal and right-handed to describe a
// rotation.
void Quaternion::FromAxes(const Vector3& xAxis_, const Vector3& yAxis_, const Vector3& zAxis_)
{
    Matrix3 rot;
    rot.FromAxes(xAxis_, yAxis_, zAxis_);
    FromRotationMatrix(rot);
}

void Quaternion::ToAxes(Vector3* axes) const
{
    ToAxes(axes[0], axes[1], axes[2]);
}

void Quaternion::ToAxes(Vector3& xAxis_, Vector3& yAxis_, Vector3& zAxis_) const
{
    Matrix3 rot;
    ToRotationMatrix(rot);
    xAxis_ = rot.GetColumn(0);
    yAxis_ = rot.GetColumn(1);
    zAxis_ = rot.GetColumn(2);
}

// Column 0 of ToRotationMatrix without building the rest. yAxis and zAxis do the same for columns
// 1 and 2, so the formulas must stay in step.
Vector3 Quaternion::xAxis() const
{
    Real ty = y + y, tz = z + z;
    Real twy = ty * w, twz = tz * w;
    Real txy = ty * x, txz = tz * x;
    Real tyy = ty * y, tzz = tz * z;
    return {Real(1) - (tyy + tzz), txy + twz, txz - twy};
}

Vector3 Quaternion::yAxis() const
{
    Real tx = x + x, ty = y + y, tz = z + z;
    Real twx = tx * w, twz = tz * w;
    Real txx = tx * x, txy = ty * x;
    Real tyz = tz * y, tzz = tz * z;
    return {txy - twz, Real(1) - (txx + tzz), tyz + twx};
}

Vector3 Quaternion::zAxis() const
{
    Real tx = x + x, ty = y + y, tz = z + z;
    Real twx = tx * w, twy = ty * w;
    Real txx = tx * x, txz = tz * x;
    Real tyy = ty * y, tyz = tz * y;
    return {txz + twy, tyz - twx, Real(1) - (txx + tyy)};
}

Real Quaternion::normalise()
{
    // Norm is the squared length, hence the root.
    Real len = std::sqrt(Norm());
    if (len > Real(0)) {
        Real factor = Real(1) / len;
        w *= factor;
        x *= factor;
        y *= factor;
        z *= factor;
    }
    return len;
}

Quaternion Quaternion::Inverse() const
{
    Real norm = Norm();
    if (norm > Real(0)) {
        // Dividing the conjugate by the squared length also undoes scale: (2, 0, 0, 0) gives (0.5,
        // 0, 0, 0).
        Real inv = Real(1) / norm;
        return {w * inv, -x * inv, -y * inv, -z * inv};
    }
    return ZERO;
}

// Only the vector part is read; w is ignored.
Quaternion Quaternion::Exp() const
{
    // q = A (x, y, z) with unit (x, y, z): exp(q) = cos(A) + sin(A) (x, y, z).
    Real angle = std::sqrt(x * x + y * y + z * z);
    Real s = std::sin(angle);
    Quaternion result;
    result.w = std::cos(angle);
    // For a small angle the ratio s / angle is close to 1, so the vector part is copied, which
    // also avoids 0 / 0 at angle zero.
    if (std::fabs(s) >= kEpsilon) {
        Real coeff = s / angle;
        result.x = coeff * x;
        result.y = coeff * y;
        result.z = coeff * z;
    } else {
        result.x = x;
        result.y = y;
        result.z = z;
    }
    return result;
}

Quaternion Quaternion::Log() const
{
    // q = cos(A) + sin(A) (x, y, z) with unit (x, y, z): log(q) = A (x, y, z).
    Quaternion result;
    result.w = 0;
    // Rounding can push w of a unit quaternion just past 1, where acos gives NaN; such values take
    // the plain copy below.
    if (std::fabs(w) < Real(1)) {
        Real angle = std::acos(w);
        Real s = std::sin(angle);
        if (std::fabs(s) >= kEpsilon) {
            // A quarter turn about z has angle 0.785 and s 0.707, so coeff is 1.111 and z becomes
            // 0.785, half the rotation angle. Exp reverses this.
            Real coeff = angle / s;
            result.x = coeff * x;
            result.y = coeff * y;
            result.z = coeff * z;
            return result;
        }
    }
    result.x = x;
    result.y = y;
    result.z = z;
    return result;
}

Radian Quaternion::getRoll(bool reprojectAxis) const
{
    if (reprojectAxis) {
        // Angle of the rotated X axis in the XY plane.
        Real ty = y + y, tz = z + z;
        Real twz = tz * w, txy = ty * x, tyy = ty * y, tzz = tz * z;
        // The arguments are the y and x parts of xAxis(), and atan2 keeps the full range of -180°
        // to 180°.
        return Radian(std::atan2(txy + twz, Real(1) - (tyy + tzz)));
    }
    return Radian(std::atan2(2 * (x * y + w * z), w * w + x * x - y * y - z * z));
}

Radian Quaternion::getPitch(bool reprojectAxis) const
{
    if (reprojectAxis) {
        // Angle of the rotated Z axis in the YZ plane.
        Real tx = x + x, tz = z + z;
        Real twx = tx * w, txx = tx * x, tyz = tz * y, tzz = tz * z;
        // The arguments are the z and y parts of yAxis().
        return Radian(std::atan2(tyz + twx, Real(1) - (txx + tzz)));
    }
    return Radian(std::atan2(2 * (y * z + w * x), w * w - x * x - y * y + z * z));
}

Radian Quaternion::getYaw(bool reprojectAxis) const
{
    if (reprojectAxis) {
        // Angle of the rotated Z axis in the ZX plane.
        Real tx = x + x, ty = y + y, tz = z + z;
        Real twy = ty * w, txx = tx * x, txz = tz * x, tyy = ty * y;
        // The arguments are the x and z parts of zAxis(), so yaw covers a full turn here, while
        // the arcsine below reaches only 90° either way.
        return Radian(std::atan2(txz + twy, Real(1) - (txx + tyy)));
    }
    return Math::ASin(-2 * (x * z - w * y));
}

bool Quaternion::equals(const Quaternion& rhs, const Radian& tolerance) const
{
    Real d = Dot(rhs);
    // For unit quaternions d is the cosine of half the angle between them, so 2d² - 1 is the
    // cosine of the whole angle. Squaring removes the sign, which makes q and -q equal.
    Radian angle = Math::ACos(2 * d * d - 1);
    return std::fabs(angle.valueRadians()) <= tolerance.valueRadians();
}

Quaternion Quaternion::Slerp(Real t, const Quaternion& p, const Quaternion& q, bool shortestPath)
{
    Real c = p.Dot(q);
    Quaternion target = q;
    // Negating q keeps the same rotation but swaps the long arc for the short one; c must flip
    // along with it to match target.
    if (c < Real(0) && shortestPath) {
        c = -c;
        target = -q;
    }
    if (std::fabs(c) < Real(1) - kEpsilon) {
        // |c| is below 0.999 here, so s cannot be zero. At c = 0 and t = 0.5 both coefficients are
        // sin(45°) = 0.707.
        Real s = std::sqrt(Real(1) - c * c);
        Real angle = std::atan2(s, c);
        Real invSin = Real(1) / s;
        Real coeff0 = std::sin((Real(1) - t) * angle) * invSin;
        Real coeff1 = std::sin(t * angle) * invSin;
        return coeff0 * p + coeff1 * target;
    }
    // Nearly the same (or opposite) rotation: the sine would divide by almost zero, so
    // interpolate linearly and renormalise.
    Quaternion result = (Real(1) - t) * p + t * target;
    result.normalise();
    return result;
}

Quaternion Quaternion::SlerpExtraSpins(Real t, const Quaternion& p, const Quaternion& q, int extraSpins)
{
    Real c = p.Dot(q);
    Real angle = Math::ACos(c).valueRadians();
    // Nearly equal ends return p for every t, whatever extraSpins says, since the sine would be
    // too small to divide by.
    if (std::fabs(angle) < kEpsilon) return p;
    Real s = std::sin(angle);
    // The phase grows from 0 to extraSpins half turns between quaternions, which are full turns of
    // the rotation. At t = 1 the result is q or -q, the same rotation.
    Real phase = Math::PI * Real(extraSpins) * t;
    Real invSin = Real(1) / s;
    Real coeff0 = std::sin((Real(1) - t) * angle - phase) * invSin;
    Real coeff1 = std::sin(t * angle + phase) * invSin;
    return coeff0 * p + coeff1 * q;
}

Quaternion Quaternion::Squad(Real t, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                             const Quaternion& q, bool shortestPath)
{
    // The weight is 0 at both ends and 0.5 in the middle, so the curve starts at p, ends at q and
    // is drawn towards a and b in between. shortestPath affects only the arc from p to q.
    Real slerpT = Real(2) * t * (Real(1) - t);
    Quaternion slerpP = Slerp(t, p, q, shortestPath);
    Quaternion slerpQ = Slerp(t, a, b);
    return Slerp(slerpT, slerpP, slerpQ);
}

// Needs no sines, but unlike Slerp it does not turn at constant speed as t advances.
Quaternion Quaternion::nlerp(Real t, const Quaternion& p, const Quaternion& q, bool shortestPath)
{
    Quaternion result;
    Real c = p.Dot(q);
    if (c < Real(0) && shortestPath)
        result = p + t * ((-q) - p);
    else
        result = p + t * (q - p);
    result.normalise();
    return result;
}

}  // namespace VORN
