// Inward offsets of a simple polygon through its interior straight skeleton.
#pragma once

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

// Every offset polygon at `distance` (> 0) inside the counter-clockwise outline, appended to
// `out`. Ok with nothing appended when the outline vanishes at that distance; InvalidInput for
// fewer than three points, a self-crossing or clockwise outline; Failed when no skeleton could be
// built.
Status interiorOffset(const RingD& outline, double distance, std::vector<RingD>& out);

}  // namespace zel::cgal
