// Private to the CGAL folder: the plain rings of the folder's headers to and from CGAL polygons.
#pragma once

#include <CGAL/Interval_nt.h>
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

// A coordinate of a point of the exact-constructions kernel as CGAL::to_double gives it. A point
// of the input, and most points a polygon set makes, carry a single double as their interval,
// read straight from the point; to_double would first build a lazy number of it. Other points go
// through to_double as before (the approximation is read afresh each time: working out one
// coordinate exactly sharpens it).
template <class ExactPoint>
double xOfExactPoint(const ExactPoint& p)
{
    double x;
    return CGAL::fit_in_double(p.approx().x(), x) ? x : CGAL::to_double(p.x());
}

template <class ExactPoint>
double yOfExactPoint(const ExactPoint& p)
{
    double y;
    return CGAL::fit_in_double(p.approx().y(), y) ? y : CGAL::to_double(p.y());
}

// ringOfCgalPolygon's values for a polygon of the exact-constructions kernel, read without a lazy
// number per coordinate (x before y, as there).
template <class ExactPolygon>
RingD ringOfExactPolygon(const ExactPolygon& poly)
{
    RingD ring;
    ring.reserve(poly.size());
    for (auto v = poly.vertices_begin(); v != poly.vertices_end(); ++v) {
        const double x = xOfExactPoint(*v);
        ring.push_back({x, yOfExactPoint(*v)});
    }
    return ring;
}

// Whether ringWithoutRepeats would change the ring: a point repeating the one before it, or a
// last point repeating the first.
inline bool ringHasRepeats(const RingD& ring)
{
    for (size_t i = 1; i < ring.size(); ++i)
        if (ring[i] == ring[i - 1])
            return true;
    return ring.size() > 1 && ring.front() == ring.back();
}

}  // namespace zel::cgal
