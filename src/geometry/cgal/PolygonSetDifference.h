// Boolean difference of two polygons through a polygon set over the exact kernel.
#pragma once

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

// Every polygon with holes of P minus Q, appended to `out` in the set's order. The rings may run
// either way round; repeated consecutive points are dropped and a ring of no area counts as
// empty (P empty: Ok with nothing; Q empty: P itself). InvalidInput when a ring crosses itself,
// Failed when the set operation throws; nothing is appended then.
Status difference(const RingD& p, const RingD& q, std::vector<PolygonWithHolesD>& out);

}  // namespace zel::cgal
