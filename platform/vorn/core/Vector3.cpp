// Vector3 operations that need the quaternion or are too long to inline.
#include "vorn/core/Vector3.h"

#include "vorn/core/Quaternion.h"

namespace VORN {

Vector3 Vector3::perpendicular() const
{
    constexpr Real squareZero = Real(1e-06) * Real(1e-06);
    Vector3 perp = crossProduct(Vector3::UNIT_X);
    if (perp.squaredLength() < squareZero) perp = crossProduct(Vector3::UNIT_Y);
    perp.normalise();
    return perp;
}

Vector3 Vector3::primaryAxis() const
{
    Real absX = std::fabs(x), absY = std::fabs(y), absZ = std::fabs(z);
    if (absX >= absY && absX >= absZ) return x >= 0 ? UNIT_X : NEGATIVE_UNIT_X;
    if (absY >= absZ) return y >= 0 ? UNIT_Y : NEGATIVE_UNIT_Y;
    return z >= 0 ? UNIT_Z : NEGATIVE_UNIT_Z;
}

Radian Vector3::angleBetween(const Vector3& dest) const
{
    // A zero vector would divide by zero; the floor keeps the result finite.
    Real lenProduct = length() * dest.length();
    if (lenProduct < Real(1e-6)) lenProduct = Real(1e-6);
    Real f = dotProduct(dest) / lenProduct;
    f = Math::Clamp(f, Real(-1), Real(1));
    return Math::ACos(f);
}

Quaternion Vector3::getRotationTo(const Vector3& dest, const Vector3& fallbackAxis) const
{
    // Half-angle form of the shortest arc: q = (sqrt(2(1+d))/2, (v0 x v1)/sqrt(2(1+d))).
    Vector3 v0 = *this;
    Vector3 v1 = dest;
    v0.normalise();
    v1.normalise();
    Real d = v0.dotProduct(v1);
    if (d >= Real(1)) return Quaternion::IDENTITY;

    Quaternion q;
    if (d < Real(1e-6) - Real(1)) {
        // Opposite: any axis perpendicular to the vector works, so the caller may choose one.
        if (fallbackAxis != Vector3::ZERO) {
            q.FromAngleAxis(Radian(Math::PI), fallbackAxis);
        } else {
            Vector3 axis = Vector3::UNIT_X.crossProduct(*this);
            if (axis.isZeroLength()) axis = Vector3::UNIT_Y.crossProduct(*this);
            axis.normalise();
            q.FromAngleAxis(Radian(Math::PI), axis);
        }
    } else {
        Real s = std::sqrt((1 + d) * 2);
        Real invs = 1 / s;
        Vector3 c = v0.crossProduct(v1);
        q.x = c.x * invs;
        q.y = c.y * invs;
        q.z = c.z * invs;
        q.w = s * Real(0.5);
        q.normalise();
    }
    return q;
}

bool Vector3::directionEquals(const Vector3& rhs, const Radian& tolerance) const
{
    Real dot = Math::Clamp(dotProduct(rhs), Real(-1), Real(1));
    Radian angle = Math::ACos(dot);
    return std::fabs(angle.valueRadians()) <= tolerance.valueRadians();
}

}  // namespace VORN
