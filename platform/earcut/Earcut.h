// Triangulation of a polygon with holes by ear clipping. The rings are given as point lists
// (the first ring the outer boundary, the others holes, each in either winding, not repeated at
// the end); the result lists triangle corners, three per triangle, as indices into the rings
// taken one after another (ring 0's points first). Degenerate input yields fewer or no
// triangles, never an error; a ring with a non-finite coordinate yields none.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace earcut {

using Point = std::array<double, 2>;
using Ring = std::vector<Point>;

std::vector<uint32_t> triangulate(const std::vector<Ring>& rings);

// The same triangles through the earlier ear search of large rings, which walks their points
// along a Morton curve instead of a grid; kept to check the grid search against.
std::vector<uint32_t> triangulateAlongMortonCurve(const std::vector<Ring>& rings);

}  // namespace earcut
