// Triangulation of a polygon with holes in its own plane, for every filled polygon of the
// program: ear clipping, or for large outlines with many reflex corners (where ear clipping
// slows down) CGAL's constrained Delaunay triangulation, with ear clipping again should that
// refuse the rings.
#pragma once

#include <cstdint>
#include <vector>

#include "earcut/Earcut.h"

namespace zel {

// Rings and result as for earcut::triangulate.
std::vector<uint32_t> triangulateRings(const std::vector<earcut::Ring>& rings);
// The same triangles written over `out`, the ear clipping's lists reused per thread.
void triangulateRingsInto(const std::vector<earcut::Ring>& rings, std::vector<uint32_t>& out);

// True when triangulateRings takes the constrained triangulation for these rings.
bool prefersConstrainedTriangulation(const std::vector<earcut::Ring>& rings);

}  // namespace zel
