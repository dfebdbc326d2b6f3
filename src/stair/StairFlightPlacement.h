// The placement record a stair flight may hold: a shared point whose x and z give the flight's
// plan reference point (numbering areas place the flight by it). Kept among the flight's named
// properties under "placement" until the flight classes carry it themselves.
#pragma once

#include <memory>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;

// The flight's placement record, or null when it has none.
std::shared_ptr<const VORN::Vector3> flightPlacement(const BaseObject& flight);
void setFlightPlacement(BaseObject& flight, std::shared_ptr<const VORN::Vector3> record);

}  // namespace zel
