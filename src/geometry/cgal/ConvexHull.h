// 2D convex hull (Akl-Toussaint) of selected points.
#pragma once

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

// Indices of the hull vertices among the candidates, counter-clockwise. Candidates outside the
// point list are ignored. Fewer than three distinct points give those points.
std::vector<uint64_t> convexHull(const std::vector<PointD>& points, const std::vector<uint64_t>& candidates);

}  // namespace zel::cgal
