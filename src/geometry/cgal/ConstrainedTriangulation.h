// Triangulation of a polygon with holes by CGAL's constrained Delaunay triangulation: the rings'
// edges are constraints and the faces at odd nesting depth (one constraint crossed from outside
// into the outline, two into a hole, ...) are kept. For large outlines with many reflex corners,
// where ear clipping slows down.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zel::cgal {

// Rings and result as earcut::triangulate takes and gives them: the first ring the outline, the
// others holes, either winding, not repeated at the end; triangle corners (three per triangle,
// counter-clockwise) as indices into the rings taken one after another. False, with `out`
// empty, when a ring has fewer than three points, the rings cross or touch one another or
// themselves (the triangulation would need corners the rings do not have) or the kernel gives
// up.
bool constrainedTriangulation(const std::vector<std::vector<std::array<double, 2>>>& rings,
                              std::vector<uint32_t>& out);

}  // namespace zel::cgal
