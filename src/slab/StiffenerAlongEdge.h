// The pieces of laying a stiffener beside a picked straight edge of a slab panel (or a side of a
// round hole's bounding square): which side of the line the panel lies on, and the parallel bars
// already inside the band of four spacings that the new stiffener must keep clear of.
#pragma once

#include <cstdint>
#include <map>

#include "vorn/core/Vector3.h"

namespace zel {

class MultiLine;
class RebarBatch;

struct StiffenerSideFinder {
    // The picked line (panel coordinates), the axis index it runs across (0 x, 2 z: the
    // coordinate in which its ends agree) and the spacing.
    VORN::Vector3 p1, p2;
    int axis = 0;
    float spacing = 0;
    // Results: the line's midpoint and the unit inward direction.
    VORN::Vector3 middle{0, 0, 0};
    VORN::Vector3 inward{0, 0, 0};
    // False when neither side one spacing off the line lies inside the outline.
    bool findInwardSide(const MultiLine& outline);
};

struct StiffenerPositionCollector {
    // Band of the search along the axis: strictly between from and to (either order).
    int axis = 0;
    float from = 0, to = 0;
    // Coordinate along the axis -> 0 bottom bar, 1 stiffener.
    std::map<float, int> occupied;
    // Adds the parallel bars of the group lying strictly inside the band; bottom bars (kind 0)
    // by their offset, stiffeners (kind 1) by their first vertex plus offset and only when they
    // run along the line.
    void collect(const RebarBatch* group, int kind, bool lineAlongZ);
};

}  // namespace zel
