// Ray intersections, through the shared tests of Math.
#include "vorn/core/Ray.h"

#include "vorn/core/Aabb.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Sphere.h"

namespace VORN {

std::pair<bool, Real> Ray::intersects(const Plane& p) const
{
    return Math::intersects(*this, p);
}

std::pair<bool, Real> Ray::intersects(const Sphere& s, bool discardInside) const
{
    return Math::intersects(*this, s, discardInside);
}

std::pair<bool, Real> Ray::intersects(const Aabb& box) const
{
    return Math::intersects(*this, box);
}

}  // namespace VORN
