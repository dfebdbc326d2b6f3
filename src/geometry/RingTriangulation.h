// Triangulation of a polygon with holes in its own plane, for every filled polygon of the
// program: ear clipping, or for large outlines with many reflex corners (where ear clipping
// slows down) CGAL's constrained Delaunay triangulation, with ear clipping again should that
// refuse the rings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "earcut/Earcut.h"

namespace zel {

// Rings and result as for earcut::triangulate.
std::vector<uint32_t> triangulateRings(const std::vector<earcut::Ring>& rings);
// The same triangles written over `out`, the ear clipping's lists reused per thread.
void triangulateRingsInto(const std::vector<earcut::Ring>& rings, std::vector<uint32_t>& out);

// The triangles triangulateRings gives one ring of at most kSmallRingPoints points (no holes),
// found without the general ear clipper's lists when its first pass over the ring clips it
// whole, as most small outlines are: written to `out` (room for 3 * (kSmallRingPoints - 2)
// corners) with their corner count in `corners`. False when the first pass stops short (the
// clipper's later passes then take the ring).
constexpr size_t kSmallRingPoints = 16;
bool smallRingTriangles(const earcut::Ring& ring, uint32_t* out, size_t& corners);

// True when triangulateRings takes the constrained triangulation for these rings.
bool prefersConstrainedTriangulation(const std::vector<earcut::Ring>& rings);

}  // namespace zel
