// Plane against a box.
#include "vorn/core/Plane.h"

#include "vorn/core/Aabb.h"

namespace VORN {

Plane::Side Plane::getSide(const Aabb& box) const
{
    if (box.isNull()) return NO_SIDE;
    if (box.isInfinite()) return BOTH_SIDE;
    return getSide(box.m_center, box.m_halfSize);
}

}  // namespace VORN
