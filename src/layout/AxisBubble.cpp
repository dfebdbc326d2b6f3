/*
 * Sizes polylines that are full circles and picks the axis bubble nearest to a point.
 * findAxisBubble walks the outlines of the Shape3D objects, has circleOfLine measure their
 * polylines and keeps the nearest circle that passes both limits. A negative diameter means "no
 * circle" in both functions.
 */
#include "layout/AxisBubble.h"

#include <algorithm>
#include <cfloat>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"

namespace zel {

using VORN::Vector3;

std::pair<Vector3, double> circleOfLine(const SingleLine& line)
{
    if (!line.isCircle || line.vertices.size() < 2)
        return {Vector3::ZERO, -1.0};
    SingleLine copy(line);
    // The caches are built on a copy because the caller's line is const.
    copy.buildArcCaches();
    Vector3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const Vector3& p : copy.getTessellatedPoints(-1)) {
        lo.makeFloor(p);
        hi.makeCeil(p);
    }
    // No point came back, so lo still holds its starting maximum.
    if (lo.x > hi.x)
        return {Vector3::ZERO, -1.0};
    const Vector3 centre = (lo + hi) * 0.5f;
    const double half = std::max(hi.x - lo.x, hi.y - lo.y) / 2.0;
    return {centre, 2.0 * half};
}

std::pair<Vector3, double> findAxisBubble(const Vector3& point, float labelSize,
                                          const std::vector<std::shared_ptr<BaseObject>>& axisObjects,
                                          const VORN::Matrix4& transform, float factor)
{
    std::pair<Vector3, double> best{Vector3::ZERO, -1.0};
    double bestDistance = 1000000.0;
    for (const auto& object : axisObjects) {
        const auto* shape = dynamic_cast<const Shape3D*>(object.get());
        if (!shape || !shape->outline)
            continue;
        const MultiLine outline(*shape->outline);
        for (const SingleLine& line : outline.lines) {
            const auto [centre, diameter] = circleOfLine(line);
            if (diameter < 0)
                continue;
            const Vector3 c = transform * centre;
            const double d = (c - point).length();
            // With factor 1 and labelSize 3, a circle of diameter 10 must lie closer than 20 and
            // meets the size limit of 15; at equal distances the first one found stays.
            if (d < factor * 2.0 * diameter && diameter < factor * 5.0 * labelSize && d < bestDistance) {
                bestDistance = d;
                best = {c, diameter};
            }
        }
    }
    return best;
}

}  // namespace zel
