#include "geometry/cgal/StraightSkeletonOffset.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_offset_polygons_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <exception>

namespace zel::cgal {

namespace {
using SkeletonKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SkeletonPolygon = CGAL::Polygon_2<SkeletonKernel>;
}  // namespace

Status interiorOffset(const RingD& outline, double distance, std::vector<RingD>& out)
{
    SkeletonPolygon poly;
    for (const PointD& p : outline) {
        SkeletonKernel::Point_2 q(p.x, p.y);
        // Repeated points stop the skeleton; they add nothing to the outline.
        if (poly.size() == 0 || poly.vertex(poly.size() - 1) != q) poly.push_back(q);
    }
    while (poly.size() > 1 && poly.vertex(0) == poly.vertex(poly.size() - 1)) poly.erase(poly.vertices_end() - 1);
    if (poly.size() < 3) return Status::InvalidInput;
    try {
        // A kernel of their own for the predicates, as in the clip: the polygon's traits member
        // reads as possibly uninitialised to GCC at -O2.
        if (!CGAL::is_simple_2(poly.vertices_begin(), poly.vertices_end(), SkeletonKernel())
            || CGAL::orientation_2(poly.vertices_begin(), poly.vertices_end(), SkeletonKernel())
                   != CGAL::COUNTERCLOCKWISE)
            return Status::InvalidInput;
        if (!(distance > 0)) return Status::Ok;
        auto skeleton =
            CGAL::create_interior_straight_skeleton_2(poly.vertices_begin(), poly.vertices_end(), SkeletonKernel());
        if (!skeleton) return Status::Failed;
        const auto offsets = CGAL::create_offset_polygons_2<SkeletonPolygon>(distance, *skeleton, SkeletonKernel());
        for (const auto& off : offsets) {
            if (!off) continue;
            RingD ring;
            ring.reserve(off->size());
            for (auto v = off->vertices_begin(); v != off->vertices_end(); ++v) ring.push_back({v->x(), v->y()});
            out.push_back(std::move(ring));
        }
    } catch (const std::exception&) {
        return Status::Failed;
    }
    return Status::Ok;
}

}  // namespace zel::cgal
