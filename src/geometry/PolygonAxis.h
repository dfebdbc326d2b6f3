// The axis of an elongated plan outline (a recognised beam): the two ends of its centre line, its
// width across, and how far each end is set back, in half widths.
#pragma once

#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

struct PolygonAxis {
    VORN::Vector3 start{0, 0, 0};
    VORN::Vector3 end{0, 0, 0};
    float width = 0.0f;
    float startFactor = 0.0f;
    float endFactor = 0.0f;
};

// The axis runs along the outline's longest edge, from the smaller to the larger coordinate along
// it; the width is the extent across. A four-point outline with a slanted end is set back at that
// end by the slant (an end factor in half widths); every other outline has factors 0. No points:
// zeros everywhere.
PolygonAxis splitPolygonByLineXZ(const std::vector<VORN::Vector3>& outline);

}  // namespace zel
