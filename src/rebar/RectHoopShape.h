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

// The centre line of a closed rectangular hoop of that width and height around the origin in the
// XY plane: the four straight sides, closing on the top-left corner, with a 135-degree hook of
// 10 bar radii leaving each end into the section. The hook type, bend value and the three further
// values are taken for the hook forms the bar kinds ask for; -1 keeps the defaults.
std::vector<HoopVertex> makeRectHoopShape(float width, float height, float barRadius, int hookType, float bend,
                                          float extra1 = -1.0f, float extra2 = -1.0f, float extra3 = -1.0f);

}  // namespace zel
