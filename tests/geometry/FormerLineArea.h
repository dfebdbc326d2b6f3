// The area of a closed line as SingleLine::getArea first worked it out: the ring grown point by
// point and copied into the list of rings the triangulation takes. Kept as the reference the
// line's area is compared with.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/RingTriangulation.h"
#include "geometry/SingleLine.h"
#include "vorn/core/Quaternion.h"

namespace formerarea {

inline float lineArea(zel::SingleLine& line)
{
    using VORN::Vector3;
    if (!line.closed)
        return 0;
    line.buildArcCaches();
    const bool rotate = !(line.orientation == VORN::Quaternion::IDENTITY);
    earcut::Ring ring;
    auto add = [&](Vector3 p) {
        if (rotate)
            p = line.orientation * p;
        float x = std::fabs(p.x) < 1e-5f ? 0.0f : p.x;
        float y = std::fabs(p.y) < 1e-5f ? 0.0f : p.y;
        ring.push_back({double(x), double(y)});
    };
    for (size_t i = 0; i < line.vertices.size(); ++i) {
        if (line.vertices[i].arcValue != 0)
            for (const Vector3& p : line.getArcPoints(int(i), 24))
                add(p);
        add(line.vertices[i].position());
    }
    const std::vector<uint32_t> tris = zel::triangulateRings({ring});
    float area = 0;
    for (size_t k = 0; k + 2 < tris.size(); k += 3) {
        const float xa = float(ring[tris[k]][0]), ya = float(ring[tris[k]][1]);
        const float xb = float(ring[tris[k + 1]][0]), yb = float(ring[tris[k + 1]][1]);
        const float xc = float(ring[tris[k + 2]][0]), yc = float(ring[tris[k + 2]][1]);
        area += std::fabs((yc - ya) * (xb - xa) - (yb - ya) * (xc - xa)) / 2;
    }
    return area;
}

}  // namespace formerarea
