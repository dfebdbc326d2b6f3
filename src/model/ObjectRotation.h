// The world orientation of a model object as one turn about an axis of the drawings' Z-up frame,
// for symbols that turn with their object (installation directions).
#pragma once

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;

// Changes nothing. The object's world orientation (its scene node's derived one, else its own
// composed with its owners') as an angle (radians, 0 to 2 pi) about an axis turned from the
// model's Y-up into the drawing's Z-up frame (+90 degrees about +X), the axis's z made
// non-negative (axis and angle negated together). An unturned object gives (0, 0, 1) and 0.
void rotateAboutAxis(const BaseObject& object, VORN::Vector3& axis, float& angle);

}  // namespace zel
