// The circle-likeness test of tessellated outlines: whether a polyline drawn as many short chords
// stands for a circle.
#pragma once

#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class SingleLine;

// False for fewer than 8 points. Otherwise every chord between consecutive points must be
// perpendicular (|cos| < 0.0174; < 0.1274 with exactly 24 points) in x and z to the vector from the
// centre of the line's vertex bounding box to the chord's midpoint.
bool isCircleLike(const std::vector<VORN::Vector3>& points, const SingleLine& line);

}  // namespace zel
