#include "geometry/cgal/ConvexHull.h"

#include <CGAL/Convex_hull_traits_adapter_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/property_map.h>

#include <iterator>

namespace zel::cgal {

namespace {
using HullKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using HullPoint = HullKernel::Point_2;
using HullTraits = CGAL::Convex_hull_traits_adapter_2<HullKernel, CGAL::Pointer_property_map<HullPoint>::type>;
}  // namespace

std::vector<uint64_t> convexHull(const std::vector<PointD>& points, const std::vector<uint64_t>& candidates)
{
    std::vector<HullPoint> pts;
    pts.reserve(points.size());
    for (const PointD& p : points) pts.emplace_back(p.x, p.y);
    std::vector<std::size_t> idx;
    idx.reserve(candidates.size());
    for (uint64_t c : candidates) {
        if (c < points.size()) idx.push_back(std::size_t(c));
    }
    std::vector<std::size_t> hull;
    CGAL::convex_hull_2(idx.begin(), idx.end(), std::back_inserter(hull), HullTraits(CGAL::make_property_map(pts)));
    return {hull.begin(), hull.end()};
}

}  // namespace zel::cgal
