// Placing an in-scene handle of a member: a pooled view standing for the member (its owner) at a
// point given in the member's frame.
#pragma once

#include <cstdint>
#include <memory>

#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class VirtualObjectView;

// The frame handles are placed in: the member's world orientation and position, the turn of the
// handle within that frame, and the member the handles stand for.
struct ControlPointFrame {
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    VORN::Quaternion localOrientation = VORN::Quaternion::IDENTITY;
    VORN::Vector3 basePosition = VORN::Vector3::ZERO;
    std::shared_ptr<BaseObject> owner;
};

// Puts the handle of the slot at base + orientation x local position, turned by orientation x
// local orientation and scaled: an empty slot takes a view of the mode (0 box, 1 cylinder,
// 2 outline) from the pool for the owner; a view of another mode changes its mode and redraws.
// The handle shows in custom colours, blue (0, 0, 1) and green (0, 1, 0).
void placeControlPoint(const ControlPointFrame& frame, std::shared_ptr<VirtualObjectView>& slot, int32_t mode,
                       const VORN::Vector3& localPosition, const VORN::Vector3& scale);

}  // namespace zel
