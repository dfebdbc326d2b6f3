// Plane n . p + d = 0. The signed distance n . p + d is positive on the side the normal points
// to; a frustum's planes point inwards, so positive means inside.
#pragma once

#include "vorn/core/Vector3.h"

namespace VORN {

class Aabb;

class Plane {
public:
    Vector3 normal;
    Real d;

    enum Side { NO_SIDE, POSITIVE_SIDE, NEGATIVE_SIDE, BOTH_SIDE };

    constexpr Plane() : normal(0, 0, 0), d(0) {}
    constexpr Plane(const Vector3& rkNormal, Real fConstant) : normal(rkNormal), d(fConstant) {}
    constexpr Plane(Real a, Real b, Real c, Real dd) : normal(a, b, c), d(dd) {}
    // Through the point with the given normal (kept as given, not normalised).
    constexpr Plane(const Vector3& rkNormal, const Vector3& rkPoint)
        : normal(rkNormal), d(-rkNormal.dotProduct(rkPoint))
    {
    }
    // Through three points; the normal is the unit (p1 - p0) x (p2 - p0), so the points run
    // counter-clockwise seen from the positive side. Collinear points give a zero normal.
    Plane(const Vector3& p0, const Vector3& p1, const Vector3& p2) { redefine(p0, p1, p2); }

    void redefine(const Vector3& p0, const Vector3& p1, const Vector3& p2)
    {
        normal = (p1 - p0).crossProduct(p2 - p0);
        normal.normalise();
        d = -normal.dotProduct(p0);
    }
    void redefine(const Vector3& rkNormal, const Vector3& rkPoint)
    {
        normal = rkNormal;
        d = -rkNormal.dotProduct(rkPoint);
    }

    // n . p + d: the true distance when the normal is unit length.
    constexpr Real getDistance(const Vector3& p) const { return normal.dotProduct(p) + d; }
    // A point exactly on the plane is NO_SIDE.
    Side getSide(const Vector3& p) const
    {
        Real dist = getDistance(p);
        if (dist < 0) return NEGATIVE_SIDE;
        if (dist > 0) return POSITIVE_SIDE;
        return NO_SIDE;
    }
    // Side of a box: BOTH_SIDE when it straddles the plane; the null box is NO_SIDE and the
    // infinite box BOTH_SIDE.
    Side getSide(const Aabb& box) const;
    // Side of the box given by centre and half size; BOTH_SIDE when it straddles the plane.
    Side getSide(const Vector3& centre, const Vector3& halfSize) const
    {
        Real dist = getDistance(centre);
        Real maxAbsDist = normal.absDotProduct(halfSize);
        if (dist < -maxAbsDist) return NEGATIVE_SIDE;
        if (dist > +maxAbsDist) return POSITIVE_SIDE;
        return BOTH_SIDE;
    }

    // The vector projected onto the plane (normal unit length).
    Vector3 projectVector(const Vector3& v) const { return v - normal * normal.dotProduct(v); }
    // Scales normal and d so the normal is unit length; returns the former normal length.
    Real normalise()
    {
        Real len = normal.length();
        if (len > Real(0)) {
            Real inv = Real(1) / len;
            normal *= inv;
            d *= inv;
        }
        return len;
    }

    constexpr Plane operator-() const { return Plane(-normal, -d); }
    constexpr bool operator==(const Plane& rhs) const { return rhs.d == d && rhs.normal == normal; }
    constexpr bool operator!=(const Plane& rhs) const { return !(*this == rhs); }
};

}  // namespace VORN
