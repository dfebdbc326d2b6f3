/*
 * Cuts rectangular openings out of a wall rectangle with an exact polygon set and converts what is
 * left to rings of doubles. Openings are subtracted one at a time, so one that fails is counted
 * and leaves the result of the others standing.
 */
#include "geometry/cgal/WallOpenings.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <algorithm>
#include <exception>
#include <iterator>

namespace zel::cgal {

namespace {

using OpeningKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using OpeningPolygon = CGAL::Polygon_2<OpeningKernel>;
using OpeningPolygonWithHoles = CGAL::Polygon_with_holes_2<OpeningKernel>;
using OpeningPolygonSet = CGAL::Polygon_set_2<OpeningKernel>;

OpeningPolygon rectangle(double x0, double y0, double x1, double y1)
{
    OpeningPolygon p;
    p.push_back(OpeningKernel::Point_2(x0, y0));
    p.push_back(OpeningKernel::Point_2(x1, y0));
    p.push_back(OpeningKernel::Point_2(x1, y1));
    p.push_back(OpeningKernel::Point_2(x0, y1));
    // The set takes counter-clockwise boundaries; an opening stored upper corner first is turned.
    if (p.is_clockwise_oriented())
        p.reverse_orientation();
    return p;
}

RingD ringOfOpeningPolygon(const OpeningPolygon& p)
{
    RingD ring;
    for (auto v = p.vertices_begin(); v != p.vertices_end(); ++v)
        ring.push_back({CGAL::to_double(v->x()), CGAL::to_double(v->y())});
    return ring;
}

}  // namespace

std::vector<PolygonWithHolesD> cutWallOpenings(double length, double height,
                                               const std::vector<std::array<double, 4>>& openings, int* skipped)
{
    std::vector<PolygonWithHolesD> out;
    // Written as negated comparisons so that a NaN size also gives an empty result.
    if (!(length > 0) || !(height > 0))
        return out;
    OpeningPolygonSet set;
    set.join(rectangle(0, 0, length, height));
    for (const auto& o : openings) {
        const double x0 = std::min(o[0], o[2]), x1 = std::max(o[0], o[2]);
        const double y0 = std::min(o[1], o[3]), y1 = std::max(o[1], o[3]);
        try {
            // Throwing sends an empty opening through the same counting as a failed subtraction.
            // An opening with a NaN corner lands here too, since the comparison is then false.
            if (!(x1 > x0) || !(y1 > y0))
                throw std::invalid_argument("opening without area");
            // The subtraction works on a copy, so an exception halfway leaves `set` as it was
            // before this opening.
            OpeningPolygonSet next = set;
            next.difference(rectangle(x0, y0, x1, y1));
            set = next;
        } catch (const std::exception&) {
            if (skipped)
                ++*skipped;
        }
    }
    std::vector<OpeningPolygonWithHoles> polygons;
    // In a 10 by 3 wall, an opening (4, 1)-(5, 2) becomes a hole, (4, 0)-(5, 2) a notch in the
    // outer boundary, and (4, 0)-(5, 3) splits the wall into two polygons. An opening over the
    // whole wall leaves none.
    set.polygons_with_holes(std::back_inserter(polygons));
    for (const OpeningPolygonWithHoles& p : polygons) {
        PolygonWithHolesD d;
        d.outer = ringOfOpeningPolygon(p.outer_boundary());
        for (auto h = p.holes_begin(); h != p.holes_end(); ++h)
            d.holes.push_back(ringOfOpeningPolygon(*h));
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace zel::cgal
