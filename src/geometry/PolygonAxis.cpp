/*
 * Projects the outline's x and z onto the direction of its longest edge and the perpendicular to
 * it, then reads the axis and the width off the extremes of those two coordinates. Heights play no
 * part, except that both ends take the first point's y.
 */
#include "geometry/PolygonAxis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zel {

PolygonAxis splitPolygonByLineXZ(const std::vector<VORN::Vector3>& pts)
{
    PolygonAxis axis;
    const size_t n = pts.size();
    if (n == 0)
        return axis;
    VORN::Vector3 d(1, 0, 0);
    float longest = -1.0f;
    for (size_t i = 0; i < n; ++i) {
        const VORN::Vector3 e = pts[(i + 1) % n] - pts[i];
        const float len = std::sqrt(e.x * e.x + e.z * e.z);
        // Strictly longer, so the first of equally long edges sets the direction; starting below
        // zero admits even a zero-length edge, which gives +X.
        if (len > longest) {
            longest = len;
            d = len > 0 ? VORN::Vector3(e.x / len, 0, e.z / len) : VORN::Vector3(1, 0, 0);
        }
    }
    const VORN::Vector3 across(-d.z, 0, d.x);
    std::vector<float> along(n);
    float minA = FLT_MAX, maxA = -FLT_MAX, minN = FLT_MAX, maxN = -FLT_MAX;
    for (size_t i = 0; i < n; ++i) {
        along[i] = pts[i].x * d.x + pts[i].z * d.z;
        const float c = pts[i].x * across.x + pts[i].z * across.z;
        minA = std::min(minA, along[i]);
        maxA = std::max(maxA, along[i]);
        minN = std::min(minN, c);
        maxN = std::max(maxN, c);
    }
    axis.width = maxN - minN;
    const float mid = (minN + maxN) / 2;
    const float y = pts[0].y;
    axis.start = VORN::Vector3(d.x * minA + across.x * mid, y, d.z * minA + across.z * mid);
    axis.end = VORN::Vector3(d.x * maxA + across.x * mid, y, d.z * maxA + across.z * mid);
    if (n == 4 && axis.width > 1e-6f) {
        // Sorted, the lowest two are the start's corners and the highest two the end's: 0, 1, 9,
        // 10 at width 2 give slants and factors of 1.
        std::sort(along.begin(), along.end());
        const float half = axis.width / 2;
        const float startSlant = along[1] - along[0], endSlant = along[3] - along[2];
        if (startSlant < axis.width)
            axis.startFactor = startSlant / half;
        if (endSlant < axis.width)
            axis.endFactor = endSlant / half;
    }
    return axis;
}

}  // namespace zel
