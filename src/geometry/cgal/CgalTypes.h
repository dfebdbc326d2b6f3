// Plain value types at the boundary of the CGAL folder: double points, rings (closed
// implicitly), polygons with holes and the status every operation reports.
#pragma once

#include <cstdint>
#include <vector>

namespace zel::cgal {

struct PointD {
    double x = 0;
    double y = 0;
    bool operator==(const PointD&) const = default;
};

using RingD = std::vector<PointD>;

struct PolygonWithHolesD {
    RingD outer;               // counter-clockwise
    std::vector<RingD> holes;  // clockwise
};

enum class Status : int {
    Ok = 0,            // done; an empty result means there is nothing (e.g. fully covered)
    InvalidInput = 1,  // a polygon that crosses itself or runs the wrong way round
    Failed = 2,        // the kernel gave up (exception or no skeleton)
};

}  // namespace zel::cgal
