// Four-component single-precision vector: homogeneous points and plane equations.
#pragma once

#include "vorn/core/Vector3.h"

namespace VORN {

class Vector4 {
public:
    Real x, y, z, w;

    constexpr Vector4() : x(0), y(0), z(0), w(0) {}
    constexpr Vector4(Real fX, Real fY, Real fZ, Real fW) : x(fX), y(fY), z(fZ), w(fW) {}
    constexpr explicit Vector4(Real scalar) : x(scalar), y(scalar), z(scalar), w(scalar) {}
    constexpr explicit Vector4(const Real coords[4])
        : x(coords[0]), y(coords[1]), z(coords[2]), w(coords[3]) {}
    // A point: w = 1.
    constexpr explicit Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(1) {}
    constexpr Vector4(const Vector3& v, Real fW) : x(v.x), y(v.y), z(v.z), w(fW) {}

    Real operator[](size_t i) const { return (&x)[i]; }
    Real& operator[](size_t i) { return (&x)[i]; }
    Real* ptr() { return &x; }
    const Real* ptr() const { return &x; }

    constexpr bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    constexpr bool operator!=(const Vector4& v) const { return !(*this == v); }

    constexpr Vector4 operator+(const Vector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    constexpr Vector4 operator-(const Vector4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    constexpr Vector4 operator*(Real s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator*(const Vector4& v) const { return {x * v.x, y * v.y, z * v.z, w * v.w}; }
    constexpr Vector4 operator/(Real s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4 operator/(const Vector4& v) const { return {x / v.x, y / v.y, z / v.z, w / v.w}; }
    constexpr const Vector4& operator+() const { return *this; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr friend Vector4 operator*(Real s, const Vector4& v) { return v * s; }

    constexpr Vector4& operator+=(const Vector4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    constexpr Vector4& operator-=(const Vector4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    constexpr Vector4& operator*=(Real s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr Vector4& operator/=(Real s) { x /= s; y /= s; z /= s; w /= s; return *this; }

    constexpr Real dotProduct(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    constexpr Vector3 xyz() const { return {x, y, z}; }
    bool isNaN() const { return x != x || y != y || z != z || w != w; }

    static const Vector4 ZERO;
};

// Arrays of these are handed on as plain floats.
static_assert(sizeof(Vector4) == 4 * sizeof(Real));

inline constexpr Vector4 Vector4::ZERO{0, 0, 0, 0};

}  // namespace VORN
