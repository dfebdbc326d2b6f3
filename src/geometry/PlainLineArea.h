// The area of a closed line of plain corners measured from the corners alone.
#pragma once

#include <cstddef>

#include "vorn/core/Vector3.h"

namespace zel {

// SingleLine::getArea of a closed line made of the points added one by one by addPoint(p, 0) to
// a fresh line, measured without making the line: the same value bit for bit.
float closedAreaOfPlainPoints(const VORN::Vector3* points, size_t count);

}  // namespace zel
