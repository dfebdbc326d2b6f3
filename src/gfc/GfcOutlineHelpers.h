// Helpers shared by the GFC import's source files.
#pragma once

#include "vorn/core/Quaternion.h"

namespace zel {

namespace GFCIO {
class Element;
}

// The rotation of the element's three axes; identity when an axis is missing.
VORN::Quaternion gfcElementRotation(const GFCIO::Element& element);

}  // namespace zel
