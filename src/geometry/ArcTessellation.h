// Arc edges of lines tessellated at several levels of detail at once.
#pragma once

#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

// tessellateArcByRadius at each of the `levels` segment counts, into outs[0 .. levels - 1] (each
// appended to): the arc's frame, radius, half angle and centre are found once for every level.
void tessellateArcByRadiusLevels(const VORN::Vector3& S, const VORN::Vector3& D, const VORN::Vector3& N, float c,
                                 float value, const int* levelSegments, int levels,
                                 std::vector<VORN::Vector3>* const* outs);

}  // namespace zel
