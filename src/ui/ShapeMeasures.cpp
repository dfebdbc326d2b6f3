/*
 * Measures outlines and number lists. circleOfOutline reads centre and diameter off a circle-like
 * outline, and findNearestCircle applies it to the outline lines of the given shapes to pick the
 * closest one within its limits. dominantClusterMean stands apart and averages the most crowded
 * group of a list of numbers.
 */
#include "ui/ShapeMeasures.h"

#include <algorithm>
#include <cmath>

#include "geometry/CircleLikeness.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "vorn/core/Matrix4.h"

namespace zel {

// line is a copy, so building its arc caches does not touch the caller's outline.
CircleRecord circleOfOutline(SingleLine line)
{
    CircleRecord circle;
    if (line.vertices.empty())
        return circle;
    line.buildArcCaches();
    const std::vector<VORN::Vector3> points = line.getTessellatedPoints(-1);
    if (!isCircleLike(points, line))
        return circle;
    float minX = line.vertices.front().x, maxX = minX;
    float minY = line.vertices.front().y, maxY = minY;
    float minZ = line.vertices.front().z, maxZ = minZ;
    for (const auto& v : line.vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    circle.centre = VORN::Vector3((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (minZ + maxZ) * 0.5f);
    // The wider of the x and z extents; y does not count. x from 0 to 4 and z from 1 to 4 give 4.
    circle.diameter = 2.0 * std::max(static_cast<double>(maxX - minX) * 0.5, static_cast<double>(maxZ - minZ) * 0.5);
    return circle;
}

CircleRecord findNearestCircle(const VORN::Vector3& point, double referenceLength,
                               const std::vector<std::shared_ptr<Shape3D>>& entities, const VORN::Matrix4& transform,
                               double factor)
{
    CircleRecord result;
    double best = 1000000.0;
    for (const auto& entity : entities) {
        if (!entity || !entity->outline)
            continue;
        const MultiLine outline(*entity->outline);
        for (const SingleLine& line : outline.lines) {
            const CircleRecord c = circleOfOutline(line);
            if (c.diameter < 0)
                continue;
            const VORN::Vector3 centre = transform * c.centre;
            const double d = static_cast<double>(point.distance(centre));
            // With factor 1, a circle of diameter 2 must be nearer than 4, and referenceLength
            // must be above 0.4.
            if (d < 2 * factor * c.diameter && c.diameter < 5 * factor * referenceLength && d < best) {
                best = d;
                // The distance is measured to the transformed centre, but the record returned
                // keeps the untransformed one.
                result = c;
            }
        }
    }
    return result;
}

// values must not be empty. {1, 1.1, 1.2, 5} has step 1, giving groups {1, 1.1, 1.2} and {5}, so
// the answer is 1.1.
float dominantClusterMean(std::vector<float> values)
{
    if (values.size() < 3)
        return values.front();
    std::sort(values.begin(), values.end());
    const float step = std::fabs(values.back() - values.front()) / static_cast<float>(values.size());
    size_t bestStart = 0, bestCount = 0;
    size_t start = 0;
    for (size_t i = 0; i <= values.size(); ++i) {
        // i runs one past the end to close the last group. Membership is measured from the group's
        // first value, and on a tie the lower group wins.
        if (i == values.size() || (i > start && std::fabs(values[i] - values[start]) >= step)) {
            if (i - start > bestCount) {
                bestCount = i - start;
                bestStart = start;
            }
            start = i;
        }
    }
    double sum = 0;
    for (size_t i = bestStart; i < bestStart + bestCount; ++i)
        sum += static_cast<double>(values[i]);
    return static_cast<float>(sum / static_cast<double>(bestCount));
}

}  // namespace zel
