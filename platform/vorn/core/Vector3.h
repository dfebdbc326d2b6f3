// Three-component single-precision vector: positions, directions and scales.
#pragma once

#include "vorn/core/Math.h"
#include "vorn/core/Vector2.h"

namespace VORN {

class Vector3 {
public:
    Real x, y, z;

    constexpr Vector3() : x(0), y(0), z(0) {}
    constexpr Vector3(Real fX, Real fY, Real fZ) : x(fX), y(fY), z(fZ) {}
    constexpr explicit Vector3(Real scalar) : x(scalar), y(scalar), z(scalar) {}
    constexpr explicit Vector3(const Real coords[3]) : x(coords[0]), y(coords[1]), z(coords[2]) {}

    Real operator[](size_t i) const { return (&x)[i]; }
    Real& operator[](size_t i) { return (&x)[i]; }
    Real* ptr() { return &x; }
    const Real* ptr() const { return &x; }

    constexpr bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vector3& v) const { return x != v.x || y != v.y || z != v.z; }
    // All components smaller (or larger): a partial order, as boxes use it.
    constexpr bool operator<(const Vector3& v) const { return x < v.x && y < v.y && z < v.z; }
    constexpr bool operator>(const Vector3& v) const { return x > v.x && y > v.y && z > v.z; }

    constexpr Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vector3 operator*(Real s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator*(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    constexpr Vector3 operator/(Real s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3 operator/(const Vector3& v) const { return {x / v.x, y / v.y, z / v.z}; }
    constexpr const Vector3& operator+() const { return *this; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }

    constexpr friend Vector3 operator*(Real s, const Vector3& v) { return {s * v.x, s * v.y, s * v.z}; }
    constexpr friend Vector3 operator/(Real s, const Vector3& v) { return {s / v.x, s / v.y, s / v.z}; }
    constexpr friend Vector3 operator+(const Vector3& v, Real s) { return {v.x + s, v.y + s, v.z + s}; }
    constexpr friend Vector3 operator+(Real s, const Vector3& v) { return {s + v.x, s + v.y, s + v.z}; }
    constexpr friend Vector3 operator-(const Vector3& v, Real s) { return {v.x - s, v.y - s, v.z - s}; }
    constexpr friend Vector3 operator-(Real s, const Vector3& v) { return {s - v.x, s - v.y, s - v.z}; }

    constexpr Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr Vector3& operator+=(Real s) { x += s; y += s; z += s; return *this; }
    constexpr Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    constexpr Vector3& operator-=(Real s) { x -= s; y -= s; z -= s; return *this; }
    constexpr Vector3& operator*=(Real s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3& operator*=(const Vector3& v) { x *= v.x; y *= v.y; z *= v.z; return *this; }
    constexpr Vector3& operator/=(Real s) { x /= s; y /= s; z /= s; return *this; }
    constexpr Vector3& operator/=(const Vector3& v) { x /= v.x; y /= v.y; z /= v.z; return *this; }

    Real length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr Real squaredLength() const { return x * x + y * y + z * z; }
    Real distance(const Vector3& v) const { return (*this - v).length(); }
    constexpr Real squaredDistance(const Vector3& v) const { return (*this - v).squaredLength(); }
    constexpr Real dotProduct(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Real absDotProduct(const Vector3& v) const
    {
        return std::fabs(x * v.x) + std::fabs(y * v.y) + std::fabs(z * v.z);
    }
    constexpr Vector3 crossProduct(const Vector3& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }

    // Makes the vector unit length and returns its former length; a zero vector stays zero.
    Real normalise()
    {
        Real len = std::sqrt(x * x + y * y + z * z);
        if (len > Real(0)) {
            Real inv = Real(1) / len;
            x *= inv;
            y *= inv;
            z *= inv;
        }
        return len;
    }
    Vector3 normalisedCopy() const
    {
        Vector3 r = *this;
        r.normalise();
        return r;
    }

    constexpr Vector3 midPoint(const Vector3& v) const
    {
        return {(x + v.x) * Real(0.5), (y + v.y) * Real(0.5), (z + v.z) * Real(0.5)};
    }
    constexpr void makeFloor(const Vector3& v)
    {
        if (v.x < x) x = v.x;
        if (v.y < y) y = v.y;
        if (v.z < z) z = v.z;
    }
    constexpr void makeCeil(const Vector3& v)
    {
        if (v.x > x) x = v.x;
        if (v.y > y) y = v.y;
        if (v.z > z) z = v.z;
    }
    constexpr void makeAbs()
    {
        x = x < 0 ? -x : x;
        y = y < 0 ? -y : y;
        z = z < 0 ? -z : z;
    }
    // A unit vector perpendicular to this one: this x X, or this x Y when that is zero.
    Vector3 perpendicular() const;
    constexpr Vector3 reflect(const Vector3& normal) const
    {
        return *this - (2 * dotProduct(normal)) * normal;
    }
    bool isZeroLength() const { return squaredLength() < Real(1e-06) * Real(1e-06); }
    bool isNaN() const { return x != x || y != y || z != z; }
    // The signed unit axis of the component of largest magnitude (X before Y before Z on ties).
    Vector3 primaryAxis() const;
    constexpr Vector2 xy() const { return {x, y}; }

    // Unsigned angle between the two vectors, 0 .. pi.
    Radian angleBetween(const Vector3& dest) const;

    // Shortest-arc rotation turning this direction onto dest. For opposite directions the
    // turn is half a circle about fallbackAxis, or, when that is zero, about an axis
    // perpendicular to this vector (X cross this, or Y cross this when that is zero).
    Quaternion getRotationTo(const Vector3& dest, const Vector3& fallbackAxis = Vector3(0, 0, 0)) const;

    // Same position when every component differs by at most tolerance.
    bool positionEquals(const Vector3& rhs, Real tolerance = Real(1e-03)) const
    {
        return Math::RealEqual(x, rhs.x, tolerance) && Math::RealEqual(y, rhs.y, tolerance) &&
               Math::RealEqual(z, rhs.z, tolerance);
    }
    // Same position within tolerance relative to the vectors' lengths.
    bool positionCloses(const Vector3& rhs, Real tolerance = Real(1e-03)) const
    {
        return squaredDistance(rhs) <= (squaredLength() + rhs.squaredLength()) * tolerance;
    }
    // Same direction within the angle tolerance (both vectors unit length).
    bool directionEquals(const Vector3& rhs, const Radian& tolerance) const;

    static const Vector3 ZERO;
    static const Vector3 UNIT_X;
    static const Vector3 UNIT_Y;
    static const Vector3 UNIT_Z;
    static const Vector3 NEGATIVE_UNIT_X;
    static const Vector3 NEGATIVE_UNIT_Y;
    static const Vector3 NEGATIVE_UNIT_Z;
    static const Vector3 UNIT_SCALE;
};

// Arrays of these are handed on as plain floats.
static_assert(sizeof(Vector3) == 3 * sizeof(Real));

inline constexpr Vector3 Vector3::ZERO{0, 0, 0};
inline constexpr Vector3 Vector3::UNIT_X{1, 0, 0};
inline constexpr Vector3 Vector3::UNIT_Y{0, 1, 0};
inline constexpr Vector3 Vector3::UNIT_Z{0, 0, 1};
inline constexpr Vector3 Vector3::NEGATIVE_UNIT_X{-1, 0, 0};
inline constexpr Vector3 Vector3::NEGATIVE_UNIT_Y{0, -1, 0};
inline constexpr Vector3 Vector3::NEGATIVE_UNIT_Z{0, 0, -1};
inline constexpr Vector3 Vector3::UNIT_SCALE{1, 1, 1};

}  // namespace VORN
