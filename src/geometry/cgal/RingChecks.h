// Exact checks of rings before they go to the polygon set or the skeleton: simplicity and
// winding, with exact predicates on the double points. A ring with a point that is not finite
// (read from damaged data) is never simple, has no winding (0) and is not taken for one without
// area: callers refuse it as invalid.
#pragma once

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

// No two non-adjacent edges meet, and adjacent edges share only their common point. The ring
// must be free of repeated consecutive points. Linear for rings that wind once round the centre
// of their box, turning the same way at it edge by edge (convex outlines and most star-shaped
// ones: a certificate of simplicity); otherwise isSimpleRingOnGrid's answer.
bool isSimpleRing(const RingD& ring);
// The same answer without the certificate: near-linear for outlines whose edges are short
// against their extent (a grid over the ring's box), n log n at worst (CGAL's sweep, taken at
// once when the grid would visit too many pairs). (isSimpleRing's form before the certificate,
// kept as the oracle of its randomized test.)
bool isSimpleRingOnGrid(const RingD& ring);
// The same answer through a scan of every pair of edges sharing a grid cell (the first form of
// isSimpleRing, kept as the oracle of its randomized test).
bool isSimpleRingScanningCellPairs(const RingD& ring);

// isSimpleRing's answer for rings of at most kFewRingPoints points from every pair of edges, with
// no grid and nothing allocated; longer rings (and rings with a point not finite) go to
// isSimpleRing itself.
constexpr size_t kFewRingPoints = 8;
bool isSimpleFewPointRing(const RingD& ring);

// All points on one line (or fewer than three): the ring encloses nothing.
bool ringHasNoArea(const RingD& ring);

// +1 counter-clockwise, -1 clockwise, 0 no area, from the lowest-leftmost corner's turn; the
// ring must be simple.
int ringOrientation(const RingD& ring);

}  // namespace zel::cgal
