// A closed square outline in the plan (x-z) plane, corner at the origin.
#pragma once

#include "geometry/SingleLine.h"

namespace buildingtest {

inline zel::SingleLine square(float size)
{
    zel::SingleLine line;
    line.addPoint({0, 0, 0});
    line.addPoint({size, 0, 0});
    line.addPoint({size, 0, size});
    line.addPoint({0, 0, size});
    line.closed = true;
    return line;
}

}  // namespace buildingtest
