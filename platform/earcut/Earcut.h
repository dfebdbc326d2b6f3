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

// The triangles of triangulate, written over `out`. The point lists the clipping works on are
// kept per thread and taken up again by the thread's next call, so repeated calls on small rings
// allocate nothing once the lists and `out` have grown to size.
void triangulateInto(const std::vector<Ring>& rings, std::vector<uint32_t>& out);

// The same triangles through the earlier ear search of large rings, which walks their points
// along a Morton curve instead of a grid; kept to check the grid search against.
std::vector<uint32_t> triangulateAlongMortonCurve(const std::vector<Ring>& rings);

}  // namespace earcut
