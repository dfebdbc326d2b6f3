#include "geometry/cgal/PolygonSetDifference.h"
#include "geometry/cgal/CgalRingConversion.h"

#include "geometry/cgal/RingChecks.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <exception>
#include <iterator>

namespace zel::cgal {

namespace {

using DifferenceKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using DifferencePolygon = CGAL::Polygon_2<DifferenceKernel>;

using DifferencePolygonWithHoles = CGAL::Polygon_with_holes_2<DifferenceKernel>;
using DifferencePolygonSet = CGAL::Polygon_set_2<DifferenceKernel>;

enum class RingKind { Empty, Valid, Invalid };

// Builds a counter-clockwise simple polygon from the ring, or says why it cannot. A ring without
// repeated points is read in place.
RingKind makeDifferencePolygon(const RingD& ring, DifferencePolygon& poly)
{
    RingD cleaned;
    const bool repeats = ringHasRepeats(ring);
    if (repeats) cleaned = ringWithoutRepeats(ring);
    const RingD& pts = repeats ? cleaned : ring;
    if (ringHasNoArea(pts)) return RingKind::Empty;
    // The checks ask exact predicates of the double points, far more cheaply than the lazy
    // exact polygon would.
    if (!isSimpleRing(pts)) return RingKind::Invalid;
    const int o = ringOrientation(pts);
    // Exact: every double is representable.
    poly.container().reserve(pts.size());
    if (o < 0) {
        for (auto p = pts.rbegin(); p != pts.rend(); ++p) poly.push_back(DifferenceKernel::Point_2(p->x, p->y));
    } else {
        for (const PointD& p : pts) poly.push_back(DifferenceKernel::Point_2(p.x, p.y));
    }
    return RingKind::Valid;
}

}  // namespace

Status difference(const RingD& p, const RingD& q, std::vector<PolygonWithHolesD>& out)
{
    try {
        DifferencePolygon pp, qq;
        const RingKind kp = makeDifferencePolygon(p, pp);
        const RingKind kq = makeDifferencePolygon(q, qq);
        if (kp == RingKind::Invalid || kq == RingKind::Invalid) return Status::InvalidInput;
        if (kp == RingKind::Empty) return Status::Ok;
        DifferencePolygonSet set;
        set.insert(pp);
        if (kq == RingKind::Valid) {
            DifferencePolygonSet other;
            other.insert(qq);
            set.difference(other);
        }
        std::vector<DifferencePolygonWithHoles> pieces;
        set.polygons_with_holes(std::back_inserter(pieces));
        std::vector<PolygonWithHolesD> result;
        result.reserve(pieces.size());
        for (const DifferencePolygonWithHoles& piece : pieces) {
            PolygonWithHolesD& d = result.emplace_back();
            d.outer = ringOfExactPolygon(piece.outer_boundary());
            d.holes.reserve(piece.number_of_holes());
            for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h)
                d.holes.push_back(ringOfExactPolygon(*h));
        }
        out.insert(out.end(), std::make_move_iterator(result.begin()), std::make_move_iterator(result.end()));
    } catch (const std::exception&) {
        return Status::Failed;
    }
    return Status::Ok;
}

}  // namespace zel::cgal
