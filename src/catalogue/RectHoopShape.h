// Closed rectangular hoops with their hooks, as the column and beam sections draw them and the hoop
// bars build them.
#pragma once

#include <cstdint>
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

// A point of a hoop outline: position in the hoop plane and the signed radius of the edge that
// ends at it.
struct HoopPoint {
    float x = 0, y = 0, z = 0, arc = 0;
};

// Outline of one hoop, centred on the origin; bend radius 0 means 3.5 x bar radius.
std::vector<HoopPoint> hoopOutline(float width, float height, float barRadius, int32_t type, float bendRadius,
                                   float notch1, float notch2, float notch3);

// The centre line of one hoop of that width and height around the origin in the XY plane, in the
// outline of the given hoop type (the hoop bar kind's outline; type 6 is the closed hoop with both
// 135-degree hooks at the top-left corner). A bend of 0 means 3.5 bar radii.
std::vector<HoopVertex> makeRectHoopShape(float width, float height, float barRadius, int hookType, float bend,
                                          float extra1 = -1.0f, float extra2 = -1.0f, float extra3 = -1.0f);

}  // namespace zel
