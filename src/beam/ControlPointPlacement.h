// Placing one pooled handle (a VirtualObjectView) of a member in the 3D view: beams, columns and
// walls put their control points through it.
#pragma once

#include <cstdint>
#include <memory>

#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class VirtualObjectView;

// Where the handles of one owner go: world position = basePosition + orientation x local
// position; world orientation = orientation x localOrientation.
struct ControlPointFrame {
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    VORN::Quaternion localOrientation = VORN::Quaternion::IDENTITY;
    VORN::Vector3 basePosition = VORN::Vector3::ZERO;
    std::shared_ptr<BaseObject> owner;
};

// Takes a view from the pool for the frame's owner when the slot is empty, else gives the view
// the mode; then sets scale, position and orientation and the handle colours (colour flags 1,
// blue first and green second custom colour).
void placeControlPoint(const ControlPointFrame& frame, std::shared_ptr<VirtualObjectView>& slot, int32_t mode,
                       const VORN::Vector3& localPosition, const VORN::Vector3& scale);

}  // namespace zel
