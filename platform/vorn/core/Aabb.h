// Axis-aligned box held as centre and half size. BOX_NULL (empty: half size -infinity) holds
// nothing and is what merging starts from; BOX_INFINITE holds everything.
#pragma once

#include "vorn/core/Vector3.h"

namespace VORN {

class Matrix4;
class Plane;
class Sphere;

class Aabb {
public:
    Vector3 m_center;
    Vector3 m_halfSize;

    constexpr Aabb() : m_center(0, 0, 0), m_halfSize(0, 0, 0) {}
    constexpr Aabb(const Vector3& center, const Vector3& halfSize) : m_center(center), m_halfSize(halfSize) {}

    // The box from its smallest to its largest corner.
    static Aabb newFromExtents(const Vector3& min, const Vector3& max)
    {
        Aabb box;
        box.setExtents(min, max);
        return box;
    }
    void setExtents(const Vector3& min, const Vector3& max)
    {
        m_center = (max + min) * Real(0.5);
        m_halfSize = (max - min) * Real(0.5);
    }

    Vector3 getMinimum() const { return m_center - m_halfSize; }
    Vector3 getMaximum() const { return m_center + m_halfSize; }
    const Vector3& getCenter() const { return m_center; }
    const Vector3& getHalfSize() const { return m_halfSize; }
    Vector3 getSize() const { return m_halfSize * Real(2); }
    // Length of the half size: the radius of the sphere around the centre holding the box.
    Real getRadius() const { return m_halfSize.length(); }
    // Radius of the sphere around the origin holding the box.
    Real getRadiusOrigin() const;
    Real volume() const { return m_halfSize.x * m_halfSize.y * m_halfSize.z * Real(8); }

    // Empty: a negative half size on some axis (BOX_NULL has -infinity on all three).
    bool isNull() const { return m_halfSize.x < 0 || m_halfSize.y < 0 || m_halfSize.z < 0; }
    bool isInfinite() const
    {
        return m_halfSize.x == Math::POS_INFINITY || m_halfSize.y == Math::POS_INFINITY ||
               m_halfSize.z == Math::POS_INFINITY;
    }
    bool isFinite() const { return !isNull() && !isInfinite(); }

    // Boundary inclusive.
    bool contains(const Vector3& v) const
    {
        Vector3 dist = m_center - v;
        return std::fabs(dist.x) <= m_halfSize.x && std::fabs(dist.y) <= m_halfSize.y &&
               std::fabs(dist.z) <= m_halfSize.z;
    }
    // The other box lies wholly inside this one (faces may touch); the null box is in every box.
    bool contains(const Aabb& other) const;
    // Touching boxes intersect; the null box meets nothing.
    bool intersects(const Aabb& other) const
    {
        if (isNull() || other.isNull()) return false;
        Vector3 dist = m_center - other.m_center;
        Vector3 sum = m_halfSize + other.m_halfSize;
        return std::fabs(dist.x) <= sum.x && std::fabs(dist.y) <= sum.y && std::fabs(dist.z) <= sum.z;
    }
    bool intersects(const Sphere& s) const;
    bool intersects(const Plane& p) const;
    // Distance from the point to the box, 0 inside.
    Real distance(const Vector3& v) const;
    Real squaredDistance(const Vector3& v) const;

    // Grows to hold the other box. Merging the null box changes nothing; merging into the null
    // box copies the other; anything merged with the infinite box is infinite.
    void merge(const Aabb& rhs);
    // Grows to hold the point (the null box becomes the point).
    void merge(const Vector3& point);
    // Replaces the box by the box of its transformed corners (the matrix must be affine). The
    // null and the infinite box stay as they are.
    void transformAffine(const Matrix4& m);

    constexpr bool operator==(const Aabb& rhs) const { return m_center == rhs.m_center && m_halfSize == rhs.m_halfSize; }
    constexpr bool operator!=(const Aabb& rhs) const { return !(*this == rhs); }

    static const Aabb BOX_INFINITE;
    static const Aabb BOX_NULL;
    static const Aabb BOX_ZERO;
};

inline constexpr Aabb Aabb::BOX_INFINITE{Vector3(0, 0, 0), Vector3(Math::POS_INFINITY)};
inline constexpr Aabb Aabb::BOX_NULL{Vector3(0, 0, 0), Vector3(Math::NEG_INFINITY)};
inline constexpr Aabb Aabb::BOX_ZERO{Vector3(0, 0, 0), Vector3(0, 0, 0)};

}  // namespace VORN
