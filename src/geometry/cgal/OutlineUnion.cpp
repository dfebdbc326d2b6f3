#include "geometry/cgal/OutlineUnion.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <exception>
#include <iterator>

#include "geometry/cgal/CgalRingConversion.h"
#include "geometry/cgal/RingChecks.h"

namespace zel::cgal {

namespace {

using UnionKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using UnionPolygon = CGAL::Polygon_2<UnionKernel>;
using UnionPolygonWithHoles = CGAL::Polygon_with_holes_2<UnionKernel>;
using UnionPolygonSet = CGAL::Polygon_set_2<UnionKernel>;

}  // namespace

Status uniteOutlines(const std::vector<RingD>& outlines, std::vector<PolygonWithHolesD>& out,
                     std::vector<size_t>& refused)
{
    std::vector<UnionPolygon> valid;
    std::vector<size_t> refusedHere;
    for (size_t i = 0; i < outlines.size(); ++i) {
        const RingD pts = ringWithoutRepeats(outlines[i]);
        // The set's own checks are preconditions that vanish in release builds: test first.
        if (pts.size() < 3 || ringHasNoArea(pts) || !isSimpleRing(pts) || ringOrientation(pts) != 1) {
            refusedHere.push_back(i);
            continue;
        }
        UnionPolygon poly;
        for (const PointD& p : pts)
            poly.push_back(UnionKernel::Point_2(p.x, p.y));
        valid.push_back(std::move(poly));
    }
    std::vector<PolygonWithHolesD> pieces;
    try {
        UnionPolygonSet set;
        if (!valid.empty())
            set.join(valid.begin(), valid.end());
        std::vector<UnionPolygonWithHoles> united;
        set.polygons_with_holes(std::back_inserter(united));
        for (const UnionPolygonWithHoles& piece : united) {
            PolygonWithHolesD result;
            result.outer = ringOfCgalPolygon(piece.outer_boundary());
            for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h)
                result.holes.push_back(ringOfCgalPolygon(*h));
            pieces.push_back(std::move(result));
        }
    } catch (const std::exception&) {
        for (size_t i = 0; i < outlines.size(); ++i)
            refused.push_back(i);
        return Status::Failed;
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
    refused.insert(refused.end(), refusedHere.begin(), refusedHere.end());
    return Status::Ok;
}

}  // namespace zel::cgal
