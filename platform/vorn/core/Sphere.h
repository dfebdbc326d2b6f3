// Sphere by centre and radius.
#pragma once

#include "vorn/core/Vector3.h"

namespace VORN {

// Holds a centre and a radius and answers overlap tests by comparing squared distances, which
// spares a square root; the box and plane tests are handed on to Math.
class Aabb;
class Plane;

class Sphere {
public:
    constexpr Sphere() : mCenter(0, 0, 0), mRadius(1) {}
    constexpr Sphere(const Vector3& center, Real radius) : mCenter(center), mRadius(radius) {}

    Real getRadius() const { return mRadius; }
    void setRadius(Real radius) { mRadius = radius; }
    const Vector3& getCenter() const { return mCenter; }
    void setCenter(const Vector3& center) { mCenter = center; }

    // Touching counts as intersecting.
    bool intersects(const Sphere& s) const
    {
        // With radii 2 and 3, r is 5, so centres exactly 5 apart compare 25 <= 25 and intersect.
        Real r = s.mRadius + mRadius;
        return (s.mCenter - mCenter).squaredLength() <= r * r;
    }
    bool intersects(const Aabb& box) const;
    bool intersects(const Plane& plane) const;
    bool intersects(const Vector3& v) const { return (v - mCenter).squaredLength() <= mRadius * mRadius; }
    // Grows to the smallest sphere holding both.
    void merge(const Sphere& other);

private:
    Vector3 mCenter;
    Real mRadius;
};

}  // namespace VORN
