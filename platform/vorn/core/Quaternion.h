// Rotation quaternion, stored w, x, y, z. The product q1 * q2 is the rotation that applies q2
// first and q1 after it, like the matrices it converts to and from.
#pragma once

#include "vorn/core/Vector3.h"

namespace VORN {

class Quaternion {
public:
    Real w, x, y, z;

    constexpr Quaternion() : w(1), x(0), y(0), z(0) {}
    constexpr Quaternion(Real fW, Real fX, Real fY, Real fZ) : w(fW), x(fX), y(fY), z(fZ) {}
    explicit Quaternion(const Matrix3& rot) { FromRotationMatrix(rot); }
    Quaternion(const Radian& angle, const Vector3& axis) { FromAngleAxis(angle, axis); }
    // From the three columns of a rotation matrix (orthonormal axes).
    Quaternion(const Vector3& xaxis, const Vector3& yaxis, const Vector3& zaxis)
    {
        FromAxes(xaxis, yaxis, zaxis);
    }
    explicit Quaternion(const Vector3* axes) { FromAxes(axes); }
    constexpr explicit Quaternion(const Real valptr[4])
        : w(valptr[0]), x(valptr[1]), y(valptr[2]), z(valptr[3]) {}

    Real operator[](size_t i) const { return (&w)[i]; }
    Real& operator[](size_t i) { return (&w)[i]; }
    Real* ptr() { return &w; }
    const Real* ptr() const { return &w; }

    // Expects a pure rotation; scale in the matrix gives a quaternion that is not unit length.
    void FromRotationMatrix(const Matrix3& rot);
    void ToRotationMatrix(Matrix3& rot) const;
    // The axis must be unit length.
    void FromAngleAxis(const Radian& angle, const Vector3& axis);
    void ToAngleAxis(Radian& angle, Vector3& axis) const;
    void ToAngleAxis(Degree& angle, Vector3& axis) const;
    void FromAxes(const Vector3* axes);
    void FromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);
    void ToAxes(Vector3* axes) const;
    void ToAxes(Vector3& xAxis, Vector3& yAxis, Vector3& zAxis) const;
    // The rotated unit axes (columns of the rotation matrix).
    Vector3 xAxis() const;
    Vector3 yAxis() const;
    Vector3 zAxis() const;

    constexpr Quaternion operator+(const Quaternion& q) const { return {w + q.w, x + q.x, y + q.y, z + q.z}; }
    constexpr Quaternion operator-(const Quaternion& q) const { return {w - q.w, x - q.x, y - q.y, z - q.z}; }
    constexpr Quaternion operator*(const Quaternion& q) const
    {
        return {w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x};
    }
    constexpr Quaternion operator*(Real s) const { return {s * w, s * x, s * y, s * z}; }
    constexpr friend Quaternion operator*(Real s, const Quaternion& q) { return q * s; }
    constexpr Quaternion operator-() const { return {-w, -x, -y, -z}; }
    constexpr bool operator==(const Quaternion& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
    constexpr bool operator!=(const Quaternion& q) const { return !(*this == q); }

    // Rotates the vector (the quaternion should be unit length).
    constexpr Vector3 operator*(const Vector3& v) const
    {
        Vector3 qvec(x, y, z);
        Vector3 uv = qvec.crossProduct(v);
        Vector3 uuv = qvec.crossProduct(uv);
        uv *= (Real(2) * w);
        uuv *= Real(2);
        return v + uv + uuv;
    }

    constexpr Real Dot(const Quaternion& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    // The squared length, as the engine has always named it.
    constexpr Real Norm() const { return w * w + x * x + y * y + z * z; }
    // Makes it unit length and returns the former length; a zero quaternion stays zero.
    Real normalise();
    // Inverse for any non-zero quaternion; zero gives zero.
    Quaternion Inverse() const;
    // Inverse of a unit quaternion (its conjugate).
    constexpr Quaternion UnitInverse() const { return {w, -x, -y, -z}; }
    Quaternion Exp() const;
    Quaternion Log() const;

    // Euler parts; reprojectAxis measures the angle of the rotated axes instead of the
    // algebraic formula.
    Radian getRoll(bool reprojectAxis = true) const;
    Radian getPitch(bool reprojectAxis = true) const;
    Radian getYaw(bool reprojectAxis = true) const;

    // Same rotation within the angle tolerance (q and -q are the same rotation).
    bool equals(const Quaternion& rhs, const Radian& tolerance) const;
    bool orientationEquals(const Quaternion& other, Real tolerance = Real(1e-3)) const
    {
        Real d = Dot(other);
        return 1 - d * d < tolerance;
    }
    bool isNaN() const { return x != x || y != y || z != z || w != w; }

    // Spherical interpolation; shortestPath picks the shorter way round.
    static Quaternion Slerp(Real t, const Quaternion& p, const Quaternion& q, bool shortestPath = false);
    static Quaternion SlerpExtraSpins(Real t, const Quaternion& p, const Quaternion& q, int extraSpins);
    static Quaternion Squad(Real t, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                            const Quaternion& q, bool shortestPath = false);
    // Normalised linear interpolation.
    static Quaternion nlerp(Real t, const Quaternion& p, const Quaternion& q, bool shortestPath = false);

    static const Quaternion ZERO;
    static const Quaternion IDENTITY;
};

// Arrays of these are handed on as plain floats.
static_assert(sizeof(Quaternion) == 4 * sizeof(Real));

inline constexpr Quaternion Quaternion::ZERO{0, 0, 0, 0};
inline constexpr Quaternion Quaternion::IDENTITY{1, 0, 0, 0};

}  // namespace VORN
