// The projected geometry of a member or bar group in a drawing view: tagged 2D segments and the
// section arcs, circles and ellipses. Coordinates in metres; each set bit of a tag stands for
// one source (a bar, a truss bar, a plate, a part of the member).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/SectionData.h"
#include "vorn/core/Vector2.h"

namespace zel {

struct TaggedPoint {
    uint64_t tag = 0;
    VORN::Vector2 point;
};

// Passed by value; both parts are shared with the producer. Two consecutive points of `segments`
// form one segment and carry its tag. A returned `sections` has no lines left in it unless the
// producer hands 3D lines on through it.
struct ProjectionResult {
    std::shared_ptr<std::vector<TaggedPoint>> segments;
    std::shared_ptr<SectionData> sections;  // may be null
};

}  // namespace zel
