/*
 * Computes reference answers with CGAL's exact kernel, so that comparisons are decided without
 * rounding and only returned distances become doubles. The two segment functions build exact
 * points from the double input and treat zero-length segments apart. The box function works on
 * double boxes and returns index pairs in a fixed order, which makes results directly comparable.
 */
#include "geometry/cgal/ClashOracle.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/box_intersection_d.h>

#include <algorithm>

namespace zel::cgal {

namespace {
using OracleKernel = CGAL::Exact_predicates_exact_constructions_kernel;
}

double exactSegmentDistanceSquared(const Point3D& p0, const Point3D& p1, const Point3D& q0, const Point3D& q1)
{
    const OracleKernel::Segment_3 a(OracleKernel::Point_3(p0[0], p0[1], p0[2]),
                                    OracleKernel::Point_3(p1[0], p1[1], p1[2]));
    const OracleKernel::Segment_3 b(OracleKernel::Point_3(q0[0], q0[1], q0[2]),
                                    OracleKernel::Point_3(q1[0], q1[1], q1[2]));
    // A zero-length segment has no direction, so it is measured as a point.
    if (a.is_degenerate() && b.is_degenerate())
        return CGAL::to_double(CGAL::squared_distance(a.source(), b.source()));
    if (a.is_degenerate())
        return CGAL::to_double(CGAL::squared_distance(a.source(), b));
    if (b.is_degenerate())
        return CGAL::to_double(CGAL::squared_distance(b.source(), a));
    return CGAL::to_double(CGAL::squared_distance(a, b));
}

SegmentRelation exactSegmentRelation(const Point3D& p0, const Point3D& p1, const Point3D& q0, const Point3D& q1)
{
    SegmentRelation out;
    const OracleKernel::Point_3 a0(p0[0], p0[1], p0[2]), a1(p1[0], p1[1], p1[2]);
    const OracleKernel::Point_3 b0(q0[0], q0[1], q0[2]), b1(q1[0], q1[1], q1[2]);
    if (a0 == a1 || b0 == b1) {
        // Returns early with distanceSquared still 0 and both interior flags false, so read tie
        // first.
        out.tie = true;
        return out;
    }
    const OracleKernel::Segment_3 a(a0, a1), b(b0, b1);
    const OracleKernel::FT d = CGAL::squared_distance(a, b);
    out.distanceSquared = CGAL::to_double(d);
    // An end as near as the closest pair means that the minimum is reached at that end. For P
    // (0,0,0)-(2,0,0) and Q (1,1,0)-(1,3,0), d is 1, P's ends give 2 and 2, Q's give 1 and 9:
    // interiorP is true, interiorQ false.
    const OracleKernel::FT da0 = CGAL::squared_distance(a0, b), da1 = CGAL::squared_distance(a1, b);
    const OracleKernel::FT db0 = CGAL::squared_distance(b0, a), db1 = CGAL::squared_distance(b1, a);
    out.interiorP = d < da0 && d < da1;
    out.interiorQ = d < db0 && d < db1;
    // Parallel segments have many closest pairs; so do a point pair at equal distances.
    out.tie = CGAL::cross_product(a1 - a0, b1 - b0) == CGAL::NULL_VECTOR || (!out.interiorP && (da0 == da1)) ||
              (!out.interiorQ && (db0 == db1));
    return out;
}

std::vector<std::pair<uint32_t, uint32_t>> intersectingBoxPairs(const std::vector<Box3D>& a,
                                                               const std::vector<Box3D>& b)
{
    using Box = CGAL::Box_intersection_d::Box_with_info_d<double, 3, uint32_t>;
    // Each box carries its input index, because the intersection call reorders the boxes it is
    // given.
    auto make = [](const std::vector<Box3D>& in) {
        std::vector<Box> out;
        out.reserve(in.size());
        for (uint32_t i = 0; i < in.size(); ++i) {
            double lo[3] = {in[i].lo[0], in[i].lo[1], in[i].lo[2]};
            double hi[3] = {in[i].hi[0], in[i].hi[1], in[i].hi[2]};
            out.emplace_back(lo, hi, i);
        }
        return out;
    };
    std::vector<Box> ba = make(a), bb = make(b);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // CLOSED makes touching boxes count, such as [0,1] and [1,2] on an axis.
    CGAL::box_intersection_d(ba.begin(), ba.end(), bb.begin(), bb.end(),
                             [&](const Box& x, const Box& y) { pairs.emplace_back(x.info(), y.info()); },
                             std::ptrdiff_t(10), CGAL::Box_intersection_d::CLOSED);
    // Pairs arrive in no promised order; sorting fixes it and brings equal pairs together, which
    // unique needs.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

}  // namespace zel::cgal
