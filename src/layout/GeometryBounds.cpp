/*
 * Folds points into a rectangle that starts inverted, so the first point sets all four sides and
 * merging the rectangle of an empty line changes nothing. The version for several lines asks the
 * cyclic-range version for each line's whole ring and unites the results.
 */
#include "layout/GeometryBounds.h"

#include <algorithm>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"

namespace zel {

namespace {

void widen(PlanRect& r, float x, float v)
{
    r.minX = std::min(r.minX, x);
    r.maxX = std::max(r.maxX, x);
    r.minV = std::min(r.minV, v);
    r.maxV = std::max(r.maxV, v);
}

void widen(PlanRect& r, const PlanRect& other)
{
    r.minX = std::min(r.minX, other.minX);
    r.maxX = std::max(r.maxX, other.maxX);
    r.minV = std::min(r.minV, other.minV);
    r.maxV = std::max(r.maxV, other.maxV);
}

}  // namespace

PlanRect boundsOfPointsXZ(const SingleLine& line, bool useZ)
{
    PlanRect r;
    for (const SingleLine::Vertex& v : line.vertices)
        widen(r, v.x, useZ ? v.z : v.y);
    return r;
}

PlanRect boundsOfPointRangeXZ(const SingleLine& line, int first, int last)
{
    PlanRect r;
    const int count = int(line.vertices.size());
    if (count == 0)
        return r;
    first = first < 0 ? 0 : first % count;
    last = last < 0 ? count : last % count;
    // A last equal to the count has become 0 by now: with 5 vertices, (3, 5) gives n = 0 + 5 - 3 =
    // 2, vertices 3 and 4.
    const int n = first < last ? last - first : last + count - first;
    for (int i = 0; i < n; ++i) {
        const SingleLine::Vertex& v = line.vertices[size_t((first + i) % count)];
        widen(r, v.x, v.z);
    }
    return r;
}

PlanRect boundsOfMeshPartsXZ(const MultiLine& lines)
{
    PlanRect r;
    for (const SingleLine& line : lines.lines)
        widen(r, boundsOfPointRangeXZ(line, -1, -1));
    return r;
}

}  // namespace zel
