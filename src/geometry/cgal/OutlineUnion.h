// The union of many plan outlines in one exact polygon set, with every outline checked before
// it reaches the set, so that a broken one is reported back instead of corrupting the result.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

// Unites the outlines that are valid (three or more distinct points once repeated consecutive
// points are dropped, simple, counter-clockwise) with one join of them all, appends the
// resulting polygons with holes to `out` in the set's order and the indices of the other
// outlines, ascending, to `refused`. Ok also when outlines were refused; Failed, with every
// outline refused and nothing appended, when the kernel gives up.
// Example: two unit squares sharing an edge and a clockwise square give one 2 x 1 polygon and
// the index of the clockwise one.
Status uniteOutlines(const std::vector<RingD>& outlines, std::vector<PolygonWithHolesD>& out,
                     std::vector<size_t>& refused);

}  // namespace zel::cgal
