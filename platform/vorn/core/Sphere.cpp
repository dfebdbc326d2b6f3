// Sphere against boxes and planes, and merging.
#include "vorn/core/Sphere.h"

#include "vorn/core/Aabb.h"
#include "vorn/core/Plane.h"

namespace VORN {

bool Sphere::intersects(const Aabb& box) const
{
    return Math::intersects(*this, box);
}

bool Sphere::intersects(const Plane& plane) const
{
    return Math::intersects(*this, plane);
}

void Sphere::merge(const Sphere& other)
{
    Vector3 diff = other.mCenter - mCenter;
    Real dist = diff.length();
    if (dist + other.mRadius <= mRadius) return;  // other inside this
    if (dist + mRadius <= other.mRadius) {        // this inside other
        *this = other;
        return;
    }
    Real newRadius = (dist + mRadius + other.mRadius) * Real(0.5);
    mCenter += diff * ((newRadius - mRadius) / dist);
    mRadius = newRadius;
}

}  // namespace VORN
