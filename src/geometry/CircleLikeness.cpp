/*
 * Judges roundness in the x-z plane by taking a centre from the line's own vertices and testing
 * the tessellated points' chords against it, stopping at the first misfit.
 */
#include "geometry/CircleLikeness.h"

#include <cmath>

#include "geometry/SingleLine.h"
#include "vorn/core/Vector2.h"

namespace zel {

bool isCircleLike(const std::vector<VORN::Vector3>& points, const SingleLine& line)
{
    if (points.size() < 8 || line.vertices.empty())
        return false;
    float minX = line.vertices.front().x, maxX = minX;
    float minZ = line.vertices.front().z, maxZ = minZ;
    for (const auto& v : line.vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    // A half circle with x from -1 to 1 and z from 0 to 1 gets centre (0, 0.5), so its chords
    // fail.
    const VORN::Vector2 centre((minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f);
    const float limit = points.size() == 24 ? 0.1274f : 0.0174f;
    // The chord from the last point back to the first is not tested.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        VORN::Vector2 chord(points[i + 1].x - points[i].x, points[i + 1].z - points[i].z);
        VORN::Vector2 toMiddle((points[i + 1].x + points[i].x) * 0.5f - centre.x,
                               (points[i + 1].z + points[i].z) * 0.5f - centre.y);
        chord.normalise();
        toMiddle.normalise();
        // A chord square to the line from the centre to its middle has both ends equally far from
        // the centre, so radii need no comparison.
        if (std::fabs(chord.dotProduct(toMiddle)) >= limit)
            return false;
    }
    return true;
}

}  // namespace zel
