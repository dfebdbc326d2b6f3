// Groups of equal openings of a slab panel (subPlate::collectHoleGroups), for the hole legend of
// its sheet and its embedded-parts view.
#pragma once

#include <string>
#include <vector>

#include "geometry/SingleLine.h"
#include "vorn/core/Vector3.h"

namespace zel {

struct HoleGroup {
    std::string name;  // "圆洞" or "方洞" and the group's number
    int count = 0;
    VORN::Vector3 centre = VORN::Vector3::ZERO;    // box of the first opening's vertices
    VORN::Vector3 halfSize = VORN::Vector3::ZERO;
    SingleLine outline;  // the first opening moved so that its box centre is at the origin, closed
};

class HoleGroupCollector {
public:
    explicit HoleGroupCollector(std::vector<HoleGroup>& groups) : groups_(groups) {}
    // The opening joins the first group of the same circle flag, vertex count and X and Z box
    // sizes (within 0.00001), else starts a new group.
    void addOpening(SingleLine line, const VORN::Vector3& boxMin, const VORN::Vector3& boxMax);
    // Names the groups in list order: "圆洞1", "圆洞2", ... and "方洞1", ... counted apart.
    void nameGroups();

private:
    std::vector<HoleGroup>& groups_;
};

}  // namespace zel
