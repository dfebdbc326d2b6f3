// Private to the CGAL folder: the plain rings of the folder's headers to and from CGAL polygons.
#pragma once

#include <CGAL/number_utils.h>

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

// The ring without repeated consecutive points, nor a last point repeating the first.
inline RingD ringWithoutRepeats(const RingD& ring)
{
    RingD pts;
    pts.reserve(ring.size());
    for (const PointD& p : ring)
        if (pts.empty() || !(pts.back() == p))
            pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    return pts;
}

// The polygon's vertices as doubles, in the polygon's order.
template <class Polygon>
RingD ringOfCgalPolygon(const Polygon& poly)
{
    RingD ring;
    ring.reserve(poly.size());
    for (auto v = poly.vertices_begin(); v != poly.vertices_end(); ++v)
        ring.push_back({CGAL::to_double(v->x()), CGAL::to_double(v->y())});
    return ring;
}

}  // namespace zel::cgal
