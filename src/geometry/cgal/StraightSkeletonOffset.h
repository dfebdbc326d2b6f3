// Inward offsets of a simple polygon through its interior straight skeleton.
#pragma once

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

// Every offset polygon at `distance` (> 0) inside the counter-clockwise outline, appended to
// `out`. Ok with nothing appended when the outline vanishes at that distance; InvalidInput for
// fewer than three points, a self-crossing or clockwise outline; Failed when no skeleton could be
// built.
Status interiorOffset(const RingD& outline, double distance, std::vector<RingD>& out);
// The counter-clockwise outline grown by `distance` (> 0) through its exterior straight
// skeleton (mitred corners), appended to `out` counter-clockwise. Statuses as above.
Status exteriorOffset(const RingD& outline, double distance, std::vector<RingD>& out);
// The outline (either way round) moved by `distance`: inward when positive, outward when
// negative, the points at 0; the result runs the way the outline ran. The outline is checked
// first (at least three distinct points, simple, with area): InvalidInput otherwise.
Status signedOffset(const RingD& outline, double distance, std::vector<RingD>& out);

}  // namespace zel::cgal
