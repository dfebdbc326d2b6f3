#include "geometry/cgal/PolygonSetDifference.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <exception>
#include <iterator>

namespace zel::cgal {

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;

enum class RingKind { Empty, Valid, Invalid };

// Builds a counter-clockwise simple polygon from the ring, or says why it cannot.
RingKind makePolygon(const RingD& ring, Polygon& poly)
{
    for (const PointD& p : ring) {
        Kernel::Point_2 q(p.x, p.y);  // exact: every double is representable
        if (poly.size() == 0 || poly.vertex(poly.size() - 1) != q) poly.push_back(q);
    }
    while (poly.size() > 1 && poly.vertex(0) == poly.vertex(poly.size() - 1)) poly.erase(poly.vertices_end() - 1);
    if (poly.size() < 3) return RingKind::Empty;
    if (!poly.is_simple()) return RingKind::Invalid;
    const CGAL::Orientation o = poly.orientation();
    if (o == CGAL::COLLINEAR) return RingKind::Empty;
    if (o == CGAL::CLOCKWISE) poly.reverse_orientation();
    return RingKind::Valid;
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

Status difference(const RingD& p, const RingD& q, std::vector<PolygonWithHolesD>& out)
{
    try {
        Polygon pp, qq;
        const RingKind kp = makePolygon(p, pp);
        const RingKind kq = makePolygon(q, qq);
        if (kp == RingKind::Invalid || kq == RingKind::Invalid) return Status::InvalidInput;
        if (kp == RingKind::Empty) return Status::Ok;
        PolygonSet set;
        set.insert(pp);
        if (kq == RingKind::Valid) {
            PolygonSet other;
            other.insert(qq);
            set.difference(other);
        }
        std::vector<PolygonWithHoles> pieces;
        set.polygons_with_holes(std::back_inserter(pieces));
        std::vector<PolygonWithHolesD> result;
        result.reserve(pieces.size());
        for (const PolygonWithHoles& piece : pieces) {
            PolygonWithHolesD d;
            d.outer = toRing(piece.outer_boundary());
            for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h) d.holes.push_back(toRing(*h));
            result.push_back(std::move(d));
        }
        out.insert(out.end(), std::make_move_iterator(result.begin()), std::make_move_iterator(result.end()));
    } catch (const std::exception&) {
        return Status::Failed;
    }
    return Status::Ok;
}

}  // namespace zel::cgal
