/*
 * Moves a polygon outline inwards or outwards through CGAL's straight skeletons. interiorOffset
 * and exteriorOffset both drop repeated points, refuse an outline that is not simple and
 * counter-clockwise, and turn CGAL exceptions into Status::Failed. signedOffset sits on top: it
 * turns a clockwise outline round, picks one of the two by the sign of the distance, and turns the
 * results back.
 */
#include "geometry/cgal/StraightSkeletonOffset.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_offset_polygons_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <algorithm>
#include <cmath>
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
    // Counted after repeated and closing points are gone, so A, B, B, A is two points and is
    // refused.
    if (poly.size() < 3) return Status::InvalidInput;
    try {
        // A kernel of their own for the predicates, as in the clip: the polygon's traits member
        // reads as possibly uninitialised to GCC at -O2.
        if (!CGAL::is_simple_2(poly.vertices_begin(), poly.vertices_end(), SkeletonKernel())
            || CGAL::orientation_2(poly.vertices_begin(), poly.vertices_end(), SkeletonKernel())
                   != CGAL::COUNTERCLOCKWISE)
            return Status::InvalidInput;
        // Comes after the checks, so a bad outline is reported even at distance 0. The negated
        // test also catches NaN, which gives Ok with nothing appended.
        if (!(distance > 0)) return Status::Ok;
        auto skeleton =
            CGAL::create_interior_straight_skeleton_2(poly.vertices_begin(), poly.vertices_end(), SkeletonKernel());
        if (!skeleton) return Status::Failed;
        // An outline may split into several polygons or vanish: a 10 by 4 rectangle gives one of 8
        // by 2 at distance 1 and none at distance 3.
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

namespace {
// Signed area by the shoelace sum, positive for counter-clockwise rings. The rectangle (0, 0), (2,
// 0), (2, 1), (0, 1) sums 0 + 2 + 2 + 0 and gives 2; reversed it gives -2. An empty ring gives 0.
double ringArea(const RingD& ring)
{
    double a = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const PointD& p = ring[i];
        const PointD& q = ring[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}
}  // namespace

Status exteriorOffset(const RingD& outline, double distance, std::vector<RingD>& out)
{
    SkeletonPolygon poly;
    for (const PointD& p : outline) {
        SkeletonKernel::Point_2 q(p.x, p.y);
        if (poly.size() == 0 || poly.vertex(poly.size() - 1) != q) poly.push_back(q);
    }
    while (poly.size() > 1 && poly.vertex(0) == poly.vertex(poly.size() - 1)) poly.erase(poly.vertices_end() - 1);
    if (poly.size() < 3) return Status::InvalidInput;
    try {
        if (!CGAL::is_simple_2(poly.vertices_begin(), poly.vertices_end(), SkeletonKernel())
            || CGAL::orientation_2(poly.vertices_begin(), poly.vertices_end(), SkeletonKernel())
                   != CGAL::COUNTERCLOCKWISE)
            return Status::InvalidInput;
        if (!(distance > 0)) return Status::Ok;
        // The distance stays positive here although the outline grows: a 10 by 4 rectangle at
        // distance 1 becomes 12 by 6, next to the larger frame ring.
        const auto offsets = CGAL::create_exterior_skeleton_and_offset_polygons_2(distance, poly, SkeletonKernel());
        // The offsets come with the frame the exterior skeleton was built in (the largest ring);
        // the grown outline is the other one, clockwise.
        std::vector<RingD> rings;
        for (const auto& off : offsets) {
            if (!off) continue;
            RingD ring;
            for (auto v = off->vertices_begin(); v != off->vertices_end(); ++v) ring.push_back({v->x(), v->y()});
            rings.push_back(std::move(ring));
        }
        if (rings.empty()) return Status::Ok;
        size_t frame = 0;
        // Absolute areas are compared because the rings may run either way. The frame must be
        // found before the loop below moves the rings out, which would leave nothing to measure.
        for (size_t i = 1; i < rings.size(); ++i)
            if (std::fabs(ringArea(rings[i])) > std::fabs(ringArea(rings[frame]))) frame = i;
        for (size_t i = 0; i < rings.size(); ++i) {
            // A single ring is kept, since there is then no second one to tell the frame from.
            if (i == frame && rings.size() > 1) continue;
            RingD ring = std::move(rings[i]);
            if (ringArea(ring) < 0) std::reverse(ring.begin(), ring.end());
            out.push_back(std::move(ring));
        }
    } catch (const std::exception&) {
        return Status::Failed;
    }
    return Status::Ok;
}

Status signedOffset(const RingD& outline, double distance, std::vector<RingD>& out)
{
    RingD ring;
    for (const PointD& p : outline)
        if (ring.empty() || !(ring.back() == p)) ring.push_back(p);
    while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    if (ring.size() < 3) return Status::InvalidInput;
    const double area = ringArea(ring);
    // Points on one line end here, as does a figure of eight whose two lobes cancel out. Without a
    // sign there is no winding to restore later.
    if (area == 0) return Status::InvalidInput;
    const bool clockwise = area < 0;
    if (clockwise) std::reverse(ring.begin(), ring.end());
    // Results are gathered apart from `out`, so a failed offset appends nothing and the rings can
    // still be turned.
    std::vector<RingD> moved;
    Status status = Status::Ok;
    if (distance > 0)
        status = interiorOffset(ring, distance, moved);
    else if (distance < 0)
        status = exteriorOffset(ring, -distance, moved);
    else {
        // The two offset functions check simplicity themselves; at distance 0 neither runs, so it
        // is checked here.
        SkeletonPolygon check;
        for (const PointD& p : ring) check.push_back(SkeletonKernel::Point_2(p.x, p.y));
        if (!CGAL::is_simple_2(check.vertices_begin(), check.vertices_end(), SkeletonKernel()))
            return Status::InvalidInput;
        moved.push_back(ring);
    }
    if (status != Status::Ok) return status;
    for (RingD& r : moved) {
        // Undoes the reversal made before the offset. At distance 0 a clockwise outline thus comes
        // back in its own point order, less the repeated points.
        if (clockwise) std::reverse(r.begin(), r.end());
        out.push_back(std::move(r));
    }
    return Status::Ok;
}

}  // namespace zel::cgal
