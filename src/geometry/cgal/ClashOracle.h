// Exact references for the bar clash check: the distance of two 3D segments in exact arithmetic
// and the pairs of overlapping boxes from CGAL's box intersection, for the tests that referee
// our single-precision routines.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace zel::cgal {

using Point3D = std::array<double, 3>;

// Squared distance of the closed segments p0-p1 and q0-q1, computed exactly, rounded once.
double exactSegmentDistanceSquared(const Point3D& p0, const Point3D& p1, const Point3D& q0, const Point3D& q1);

// Where the closest points of two segments lie, decided exactly: inside a segment means nearer
// than both of its ends. `tie` when the closest points are not unique (parallel overlap) or a
// segment is a point.
struct SegmentRelation {
    double distanceSquared = 0;
    bool interiorP = false, interiorQ = false;
    bool tie = false;
};
SegmentRelation exactSegmentRelation(const Point3D& p0, const Point3D& p1, const Point3D& q0, const Point3D& q1);

struct Box3D {
    Point3D lo, hi;
};

// Every (i, j) with box a[i] meeting box b[j] (closed boxes), sorted.
std::vector<std::pair<uint32_t, uint32_t>> intersectingBoxPairs(const std::vector<Box3D>& a,
                                                               const std::vector<Box3D>& b);

}  // namespace zel::cgal
