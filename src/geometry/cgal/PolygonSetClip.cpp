#include "geometry/cgal/PolygonSetClip.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <exception>
#include <iterator>

namespace zel::cgal {

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using CheckKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CheckPolygon = CGAL::Polygon_2<CheckKernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;

// A counter-clockwise simple polygon from the ring; false when it has none.
bool makePolygon(const RingD& ring, Polygon& poly)
{
    RingD pts;
    pts.reserve(ring.size());
    for (const PointD& p : ring)
        if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    if (pts.size() < 3) return false;
    CheckPolygon check;
    for (const PointD& p : pts) check.push_back(CheckKernel::Point_2(p.x, p.y));
    if (!check.is_simple()) return false;
    const CGAL::Orientation o = check.orientation();
    if (o == CGAL::COLLINEAR) return false;
    if (o == CGAL::CLOCKWISE)
        for (auto p = pts.rbegin(); p != pts.rend(); ++p) poly.push_back(Kernel::Point_2(p->x, p->y));
    else
        for (const PointD& p : pts) poly.push_back(Kernel::Point_2(p.x, p.y));
    return true;
}

RingD toRing(const Polygon& poly)
{
    RingD ring;
    ring.reserve(poly.size());
    for (auto v = poly.vertices_begin(); v != poly.vertices_end(); ++v)
        ring.push_back({CGAL::to_double(v->x()), CGAL::to_double(v->y())});
    return ring;
}

}  // namespace

int runClipSteps(const std::vector<ClipStep>& steps, std::vector<PolygonWithHolesD>& out)
{
    int skipped = 0;
    PolygonSet set;
    for (const ClipStep& step : steps) {
        Polygon poly;
        if (!makePolygon(step.ring, poly)) {
            ++skipped;
            continue;
        }
        // Work on a copy so that a throwing operation leaves the set as it was.
        try {
            PolygonSet next = set;
            switch (step.op) {
            case ClipOp::Join: next.join(poly); break;
            case ClipOp::Subtract: next.difference(poly); break;
            case ClipOp::Intersect: next.intersection(poly); break;
            }
            set = std::move(next);
        } catch (const std::exception&) {
            ++skipped;
        }
    }
    try {
        std::vector<PolygonWithHoles> pieces;
        set.polygons_with_holes(std::back_inserter(pieces));
        for (const PolygonWithHoles& piece : pieces) {
            PolygonWithHolesD d;
            d.outer = toRing(piece.outer_boundary());
            for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h) d.holes.push_back(toRing(*h));
            out.push_back(std::move(d));
        }
    } catch (const std::exception&) {
        ++skipped;
    }
    return skipped;
}

}  // namespace zel::cgal
