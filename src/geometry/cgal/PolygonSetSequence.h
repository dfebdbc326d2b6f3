// A polygon set over the exact kernel fed with a sequence of joins and subtractions.
#pragma once

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

struct SetStep {
    bool subtract = false;  // false: join
    RingD ring;             // either way round
};

// Runs the steps in order into an empty set and appends the set's polygons with holes to `out`
// in the set's order. A step whose ring crosses itself, has no area, or makes the set throw is
// skipped; the number of skipped steps is returned. With `applied`, one entry per step: 1 when
// the step took part in the final set, 0 when it was skipped.
int runPolygonSet(const std::vector<SetStep>& steps, std::vector<PolygonWithHolesD>& out,
                  std::vector<uint8_t>* applied = nullptr);

}  // namespace zel::cgal
