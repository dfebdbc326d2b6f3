// Two-component single-precision vector.
#pragma once

#include "vorn/core/Math.h"

namespace VORN {

// Plain pair of floats whose arithmetic operators work component by component, including vector
// times vector and vector divided by vector; dotProduct and crossProduct are the named products.
class Vector2 {
public:
    Real x, y;

    // Zero, so that no field of a record starts out as garbage.
    constexpr Vector2() : x(0), y(0) {}
    constexpr Vector2(Real fX, Real fY) : x(fX), y(fY) {}
    // Explicit, so a bare number never turns into a vector unnoticed.
    constexpr explicit Vector2(Real scalar) : x(scalar), y(scalar) {}
    constexpr explicit Vector2(const Real coords[2]) : x(coords[0]), y(coords[1]) {}

    // Counts from the address of x, so y must follow it directly. There is no range check: i must
    // be 0 or 1.
    Real operator[](size_t i) const { return (&x)[i]; }
    Real& operator[](size_t i) { return (&x)[i]; }
    Real* ptr() { return &x; }
    const Real* ptr() const { return &x; }

    constexpr bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vector2& v) const { return x != v.x || y != v.y; }
    // Both components smaller (or larger): a partial order, as boxes use it.
    constexpr bool operator<(const Vector2& v) const { return x < v.x && y < v.y; }
    // For (1, 5) and (2, 3) neither < nor > nor == holds, so these operators cannot serve as the
    // ordering of a sort or a std::map.
    constexpr bool operator>(const Vector2& v) const { return x > v.x && y > v.y; }

    constexpr Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    constexpr Vector2 operator*(Real s) const { return {x * s, y * s}; }
    constexpr Vector2 operator*(const Vector2& v) const { return {x * v.x, y * v.y}; }
    // Zero divisors are not checked; the result then holds infinities or NaN.
    constexpr Vector2 operator/(Real s) const { return {x / s, y / s}; }
    constexpr Vector2 operator/(const Vector2& v) const { return {x / v.x, y / v.y}; }
    constexpr const Vector2& operator+() const { return *this; }
    constexpr Vector2 operator-() const { return {-x, -y}; }

    constexpr friend Vector2 operator*(Real s, const Vector2& v) { return {s * v.x, s * v.y}; }
    // Divides the scalar by each component: 6 / (2, 3) gives (3, 2).
    constexpr friend Vector2 operator/(Real s, const Vector2& v) { return {s / v.x, s / v.y}; }
    constexpr friend Vector2 operator+(const Vector2& v, Real s) { return {v.x + s, v.y + s}; }
    constexpr friend Vector2 operator+(Real s, const Vector2& v) { return {s + v.x, s + v.y}; }
    constexpr friend Vector2 operator-(const Vector2& v, Real s) { return {v.x - s, v.y - s}; }
    constexpr friend Vector2 operator-(Real s, const Vector2& v) { return {s - v.x, s - v.y}; }

    constexpr Vector2& operator+=(const Vector2& v) { x += v.x; y += v.y; return *this; }
    constexpr Vector2& operator+=(Real s) { x += s; y += s; return *this; }
    constexpr Vector2& operator-=(const Vector2& v) { x -= v.x; y -= v.y; return *this; }
    constexpr Vector2& operator-=(Real s) { x -= s; y -= s; return *this; }
    // The scalar is taken by value, so v *= v.x still scales y by the old x.
    constexpr Vector2& operator*=(Real s) { x *= s; y *= s; return *this; }
    constexpr Vector2& operator*=(const Vector2& v) { x *= v.x; y *= v.y; return *this; }
    constexpr Vector2& operator/=(Real s) { x /= s; y /= s; return *this; }
    constexpr Vector2& operator/=(const Vector2& v) { x /= v.x; y /= v.y; return *this; }

    Real length() const { return std::sqrt(x * x + y * y); }
    constexpr Real squaredLength() const { return x * x + y * y; }
    Real distance(const Vector2& v) const { return (*this - v).length(); }
    constexpr Real squaredDistance(const Vector2& v) const { return (*this - v).squaredLength(); }
    constexpr Real dotProduct(const Vector2& v) const { return x * v.x + y * v.y; }
    // z of the 3D cross product: positive when v lies counter-clockwise of this.
    constexpr Real crossProduct(const Vector2& v) const { return x * v.y - y * v.x; }

    // Makes the vector unit length and returns its former length; a zero vector stays zero.
    Real normalise()
    {
        Real len = std::sqrt(x * x + y * y);
        // (3, 4) has length 5 and becomes (0.6, 0.8). The test is also false for a NaN length, and
        // for components so small that their squares underflow to zero; the vector is then left as
        // it was.
        if (len > Real(0)) {
            Real inv = Real(1) / len;
            x *= inv;
            y *= inv;
        }
        return len;
    }
    Vector2 normalisedCopy() const
    {
        Vector2 r = *this;
        r.normalise();
        return r;
    }

    constexpr Vector2 midPoint(const Vector2& v) const { return {(x + v.x) * Real(0.5), (y + v.y) * Real(0.5)}; }
    // Keeps the smaller of each component separately: (1, 5) floored by (2, 3) becomes (1, 3),
    // which may equal neither input. Starting from one point and applying makeFloor and makeCeil
    // with the rest gives the corners of their bounding box.
    constexpr void makeFloor(const Vector2& v)
    {
        if (v.x < x) x = v.x;
        if (v.y < y) y = v.y;
    }
    constexpr void makeCeil(const Vector2& v)
    {
        if (v.x > x) x = v.x;
        if (v.y > y) y = v.y;
    }
    // The vector turned a quarter counter-clockwise.
    constexpr Vector2 perpendicular() const { return {-y, x}; }
    // The normal must be unit length, or the result is scaled wrongly. (1, -1) on normal (0, 1):
    // the dot product is -1, so (0, 2) is added, giving (1, 1).
    constexpr Vector2 reflect(const Vector2& normal) const
    {
        return *this - (2 * dotProduct(normal)) * normal;
    }
    bool isZeroLength() const
    {
        // Compares squares to spare the root: true for lengths under one millionth, so a vector
        // can count as zero here and still be scaled by normalise.
        return squaredLength() < Real(1e-06) * Real(1e-06);
    }
    // NaN is the one value that differs from itself.
    bool isNaN() const { return x != x || y != y; }

    // Unsigned angle between the two vectors, 0 .. pi.
    Radian angleBetween(const Vector2& other) const
    {
        Real lenProduct = length() * other.length();
        // Keeps the division finite for a zero vector, whose dot product of 0 then yields a
        // quarter turn.
        if (lenProduct < Real(1e-6)) lenProduct = Real(1e-6);
        Real f = dotProduct(other) / lenProduct;
        // Rounding can push the cosine of nearly parallel vectors just past 1 or -1, outside the
        // domain of the arc cosine.
        f = Math::Clamp(f, Real(-1), Real(1));
        return Math::ACos(f);
    }
    // Signed angle from this vector to other, 0 .. 2 pi counter-clockwise.
    Radian angleTo(const Vector2& other) const
    {
        Radian angle = angleBetween(other);
        // A negative cross product means other lies clockwise, so the long way round is taken:
        // from (1, 0) to (0, -1) the cross product is -1 and pi/2 becomes 3 pi/2. Exactly opposite
        // vectors give 0 and keep pi.
        if (crossProduct(other) < 0) angle = Radian(Math::TWO_PI) - angle;
        return angle;
    }

    static const Vector2 ZERO;
    static const Vector2 UNIT_X;
    static const Vector2 UNIT_Y;
    static const Vector2 NEGATIVE_UNIT_X;
    static const Vector2 NEGATIVE_UNIT_Y;
    static const Vector2 UNIT_SCALE;
};

// Arrays of these are handed on as plain floats.
static_assert(sizeof(Vector2) == 2 * sizeof(Real));

// Defined after the class because a constexpr member of the class's own type needs the complete
// type; inline lets several source files include these definitions.
inline constexpr Vector2 Vector2::ZERO{0, 0};
inline constexpr Vector2 Vector2::UNIT_X{1, 0};
inline constexpr Vector2 Vector2::UNIT_Y{0, 1};
inline constexpr Vector2 Vector2::NEGATIVE_UNIT_X{-1, 0};
inline constexpr Vector2 Vector2::NEGATIVE_UNIT_Y{0, -1};
inline constexpr Vector2 Vector2::UNIT_SCALE{1, 1};

}  // namespace VORN
