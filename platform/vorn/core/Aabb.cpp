// Box merging, containment, distances and transforms.
#include "vorn/core/Aabb.h"

#include "vorn/core/Matrix4.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Sphere.h"

namespace VORN {

Real Aabb::getRadiusOrigin() const
{
    Vector3 max = getMaximum();
    Vector3 min = getMinimum();
    // Becomes the largest absolute coordinate on each axis, which is the box's farthest corner
    // from the origin mirrored into the positive octant. A box from (-3,0,0) to (1,2,2) gives
    // (3,2,2), so the radius is the root of 17.
    Vector3 magnitude = max;
    magnitude.makeCeil(-max);
    magnitude.makeCeil(min);
    magnitude.makeCeil(-min);
    return magnitude.length();
}

bool Aabb::contains(const Aabb& other) const
{
    // Tested first, so the null box is inside another null box too.
    if (other.isNull()) return true;
    if (isNull()) return false;
    Vector3 min = getMinimum(), max = getMaximum();
    Vector3 omin = other.getMinimum(), omax = other.getMaximum();
    return min.x <= omin.x && min.y <= omin.y && min.z <= omin.z && omax.x <= max.x && omax.y <= max.y &&
           omax.z <= max.z;
}

bool Aabb::intersects(const Sphere& s) const
{
    return Math::intersects(s, *this);
}

bool Aabb::intersects(const Plane& p) const
{
    return Math::intersects(p, *this);
}

Real Aabb::squaredDistance(const Vector3& v) const
{
    if (isNull()) return Math::POS_INFINITY;
    if (isInfinite()) return 0;
    Vector3 dist = m_center - v;
    Vector3 outside(std::fabs(dist.x) - m_halfSize.x, std::fabs(dist.y) - m_halfSize.y,
                    std::fabs(dist.z) - m_halfSize.z);
    // Axes on which the point lies within the box are negative here and would add to the square.
    // For half size 1 around the origin and the point (3,0,0), (2,-1,-1) becomes (2,0,0) and the
    // result is 4.
    outside.makeCeil(Vector3::ZERO);
    return outside.squaredLength();
}

Real Aabb::distance(const Vector3& v) const
{
    return std::sqrt(squaredDistance(v));
}

void Aabb::merge(const Aabb& rhs)
{
    // The special boxes are handled by name: their extents are infinite and the centre of an
    // infinite extent would come out as NaN.
    if (rhs.isNull() || isInfinite()) return;
    if (isNull() || rhs.isInfinite()) {
        *this = rhs;
        return;
    }
    Vector3 max = getMaximum();
    max.makeCeil(rhs.getMaximum());
    Vector3 min = getMinimum();
    min.makeFloor(rhs.getMinimum());
    setExtents(min, max);
}

void Aabb::merge(const Vector3& point)
{
    if (isInfinite()) return;
    if (isNull()) {
        m_center = point;
        // A zero half size does not count as null, so later merges grow the box from this point.
        m_halfSize = Vector3::ZERO;
        return;
    }
    Vector3 max = getMaximum();
    max.makeCeil(point);
    Vector3 min = getMinimum();
    min.makeFloor(point);
    setExtents(min, max);
}

void Aabb::transformAffine(const Matrix4& m)
{
    // BOX_NULL and BOX_INFINITE have infinite half sizes, and a zero in the matrix times infinity
    // would give NaN.
    if (!isFinite()) return;
    // The half size maps through the absolute values of the 3x3 part.
    m_center = m.transformAffine(m_center);
    // A quarter turn about z takes half size (1,2,3) to (2,1,3); without the absolute values x
    // would be -2 and the box would count as null.
    m_halfSize = Vector3(std::fabs(m[0][0]) * m_halfSize.x + std::fabs(m[0][1]) * m_halfSize.y +
                             std::fabs(m[0][2]) * m_halfSize.z,
                         std::fabs(m[1][0]) * m_halfSize.x + std::fabs(m[1][1]) * m_halfSize.y +
                             std::fabs(m[1][2]) * m_halfSize.z,
                         std::fabs(m[2][0]) * m_halfSize.x + std::fabs(m[2][1]) * m_halfSize.y +
                             std::fabs(m[2][2]) * m_halfSize.z);
}

}  // namespace VORN
