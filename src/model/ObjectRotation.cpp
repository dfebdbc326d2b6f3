/*
 * Turns an object's world orientation into an axis in drawing coordinates, its z never negative,
 * and a non-negative angle in radians.
 */
#include "model/ObjectRotation.h"

#include <cmath>
#include <numbers>

#include "model/BaseObject.h"
#include "vorn/core/Quaternion.h"

namespace zel {

void rotateAboutAxis(const BaseObject& object, VORN::Vector3& axis, float& angle)
{
    VORN::Vector3 position = VORN::Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    object.worldTransform(position, orientation, scale);
    VORN::Radian turn;
    VORN::Vector3 a;
    orientation.ToAngleAxis(turn, a);
    // +90 degrees about +X: model +Y becomes drawing +Z.
    axis = VORN::Vector3(a.x, -a.z, a.y);
    angle = turn.valueRadians();
    if (!std::isfinite(angle) || std::fabs(angle) < 1e-6f || axis.squaredLength() < 1e-12f ||
        std::fabs(axis.z - 0.0001f) <= 1.2e-7f) {
        axis = VORN::Vector3::UNIT_Z;
        angle = 0;
        return;
    }
    // Negating both axis and angle keeps the same rotation: 90 degrees about -Z becomes -90 about
    // +Z, which ends as 270.
    if (axis.z < 0) {
        axis = -axis;
        angle = -angle;
    }
    const float full = 2 * std::numbers::pi_v<float>;
    angle = std::fmod(angle, full);
    // fmod keeps the sign of its dividend, so a flipped angle is still negative here.
    if (angle < 0)
        angle += full;
}

}  // namespace zel
