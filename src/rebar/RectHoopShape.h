// Closed rectangular hoops with their hooks, as the column and beam sections draw and build them.
#pragma once

#include <vector>

namespace zel {

// A vertex of a bar polyline: position and the signed radius of the edge that ends at it (0 for
// a straight edge; negative for an arc turning counter-clockwise).
struct HoopVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float arc = 0.0f;
};

// The centre line of one hoop of that width and height around the origin in the XY plane, in the
// outline of the given hoop type (the hoop bar kind's outline; type 6 is the closed hoop with both
// 135-degree hooks at the top-left corner). A bend of 0 means 3.5 bar radii.
std::vector<HoopVertex> makeRectHoopShape(float width, float height, float barRadius, int hookType, float bend,
                                          float extra1 = -1.0f, float extra2 = -1.0f, float extra3 = -1.0f);

}  // namespace zel
