// Small SingleLines for the line tests, and their points read back.
#pragma once

#include <initializer_list>
#include <vector>

#include "geometry/SingleLine.h"

namespace zel::test {

// A closed rectangle in the plan, w along x and d along z from the corner (x0, z0).
inline SingleLine rectangle(float x0, float z0, float w, float d)
{
    SingleLine line;
    line.addPoint({x0, 0, z0});
    line.addPoint({x0 + w, 0, z0});
    line.addPoint({x0 + w, 0, z0 + d});
    line.addPoint({x0, 0, z0 + d});
    line.closed = true;
    return line;
}

inline SingleLine fromPoints(std::initializer_list<VORN::Vector3> pts, bool closed = false)
{
    SingleLine line;
    for (const VORN::Vector3& p : pts)
        line.addPoint(p);
    line.closed = closed;
    return line;
}

inline std::vector<VORN::Vector3> positions(const SingleLine& line)
{
    std::vector<VORN::Vector3> out;
    for (const auto& v : line.vertices)
        out.push_back(v.position());
    return out;
}

}  // namespace zel::test
