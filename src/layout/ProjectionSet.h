// The tube records of one or more bars or plates for one view: bends, ring chains and the
// occluder quads of the drawn tube segments. Moved, not copied.
#pragma once

#include <vector>

#include "layout/ProjectionData_Arc.h"

namespace zel {

struct ProjectionSet {
    std::vector<ProjectionArcPtr> bends;
    std::vector<RingChain> chains;
    std::vector<VORN::Vector3> occluders;  // four points per drawn tube segment

    ProjectionSet() = default;
    ProjectionSet(ProjectionSet&&) = default;
    ProjectionSet& operator=(ProjectionSet&&) = default;
    ProjectionSet(const ProjectionSet&) = delete;
    ProjectionSet& operator=(const ProjectionSet&) = delete;

    // Sets the tag on every bend and every chain ring.
    void setTag(uint64_t tag);
    // Moves the other set's bends and chains to the end of this one.
    void append(ProjectionSet&& other);
};

}  // namespace zel
