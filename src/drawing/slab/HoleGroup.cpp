/*
 * Sorts openings into groups by a linear search, each group keeping its first opening as the
 * pattern; names are given in a separate pass, after the last opening is added.
 */
#include "drawing/slab/HoleGroup.h"

#include <cmath>
#include <string>

namespace zel {

void HoleGroupCollector::addOpening(SingleLine line, const VORN::Vector3& boxMin, const VORN::Vector3& boxMax)
{
    const VORN::Vector3 half = (boxMax - boxMin) * 0.5f;
    for (HoleGroup& group : groups_) {
        // Y sizes are not compared, so openings differing only in height share a group.
        if (group.outline.isCircle == line.isCircle && group.outline.vertices.size() == line.vertices.size() &&
            std::fabs(group.halfSize.x * 2 - half.x * 2) <= 0.00001f &&
            std::fabs(group.halfSize.z * 2 - half.z * 2) <= 0.00001f) {
            ++group.count;
            return;
        }
    }
    HoleGroup group;
    group.count = 1;
    group.centre = (boxMin + boxMax) * 0.5f;
    group.halfSize = half;
    // With a box from 2 to 4 the centre is 3, and the vertices land at -1 and 1.
    for (auto& v : line.vertices) {
        v.x -= group.centre.x;
        v.y -= group.centre.y;
        v.z -= group.centre.z;
    }
    line.closed = true;
    group.outline = std::move(line);
    groups_.push_back(std::move(group));
}

void HoleGroupCollector::nameGroups()
{
    // The counters start anew on each call, so a repeated call renumbers from 1.
    int round = 0, square = 0;
    for (HoleGroup& group : groups_)
        group.name = group.outline.isCircle ? "圆洞" + std::to_string(++round) : "方洞" + std::to_string(++square);
}

}  // namespace zel
