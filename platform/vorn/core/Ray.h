// Half-line from an origin along a direction; parameters along it are in units of the
// direction's length (distances when it is unit length).
#pragma once

#include "vorn/core/Vector3.h"

namespace VORN {

class Plane;
class Aabb;
class Sphere;

class Ray {
public:
    constexpr Ray() : mOrigin(0, 0, 0), mDirection(0, 0, 1) {}
    constexpr Ray(const Vector3& origin, const Vector3& direction) : mOrigin(origin), mDirection(direction) {}

    void setOrigin(const Vector3& origin) { mOrigin = origin; }
    const Vector3& getOrigin() const { return mOrigin; }
    void setDirection(const Vector3& dir) { mDirection = dir; }
    const Vector3& getDirection() const { return mDirection; }

    constexpr Vector3 getPoint(Real t) const { return mOrigin + mDirection * t; }
    constexpr Vector3 operator*(Real t) const { return getPoint(t); }

    // (hit, parameter); see Math::intersects.
    std::pair<bool, Real> intersects(const Plane& p) const;
    std::pair<bool, Real> intersects(const Sphere& s, bool discardInside = true) const;
    std::pair<bool, Real> intersects(const Aabb& box) const;

private:
    Vector3 mOrigin;
    Vector3 mDirection;
};

}  // namespace VORN
