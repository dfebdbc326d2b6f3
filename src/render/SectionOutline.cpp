/*
 * Turns meshes into the line drawing of a horizontal cut. cutMeshAtHeight() works triangle by
 * triangle and appends to the caller's list, so several meshes can share one outline;
 * mergeCollinearSegments() then joins the many short pieces, including duplicates from edges that
 * two triangles share.
 */
#include "render/SectionOutline.h"

#include <algorithm>
#include <cmath>

namespace zel {

void cutMeshAtHeight(const VORN::Vector3* positions, size_t positionCount, const int32_t* triangleIndices,
                     size_t indexCount,
                     const VORN::Vector3& position, const VORN::Vector3& scale, const VORN::Quaternion& orientation,
                     float height, std::vector<Segment3>& out)
{
    auto world = [&](int32_t i) { return orientation * (positions[size_t(i)] * scale) + position; };
    // Leftover indices that do not make a full triangle are ignored.
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
        int32_t idx[3] = {triangleIndices[t], triangleIndices[t + 1], triangleIndices[t + 2]};
        bool valid = true;
        for (int32_t i : idx)
            valid = valid && i >= 0 && size_t(i) < positionCount;
        if (!valid)
            continue;
        const VORN::Vector3 p[3] = {world(idx[0]), world(idx[1]), world(idx[2])};
        const float d[3] = {p[0].y - height, p[1].y - height, p[2].y - height};
        VORN::Vector3 hits[3];
        int n = 0;
        // A corner on the plane is counted once, by the edge that starts there, and an edge counts
        // a crossing only if its ends lie strictly on opposite sides. Distances (0, 0, 1)
        // therefore give two hits, the edge lying in the plane, while (0, 1, 1) gives one and (0,
        // 0, 0) three.
        for (int e = 0; e < 3 && n < 3; ++e) {
            const int a = e, b = (e + 1) % 3;
            if (d[a] == 0.0f) {
                hits[n++] = p[a];
            } else if ((d[a] < 0.0f && d[b] > 0.0f) || (d[a] > 0.0f && d[b] < 0.0f)) {
                // The signs differ, so the divisor is not 0 and u lies between 0 and 1: distances
                // -1 and 3 give u = 0.25.
                const float u = d[a] / (d[a] - d[b]);
                hits[n++] = p[a] + (p[b] - p[a]) * u;
            }
        }
        if (n != 2)
            continue;  // touching at a point, lying in the plane, or missing it
        // Removes the rounding error that interpolation leaves in y.
        hits[0].y = hits[1].y = height;
        if (hits[0].squaredDistance(hits[1]) > 1e-12f)
            out.emplace_back(hits[0], hits[1]);
    }
}

std::vector<Segment3> mergeCollinearSegments(const std::vector<Segment3>& segments, float angleTolerance,
                                             float distanceTolerance)
{
    std::vector<Segment3> pieces;
    for (const auto& s : segments)
        if (s.first.distance(s.second) > 1e-6f)
            pieces.push_back(s);
    // The cross product of two unit vectors has the sine of their angle as its length, so segments
    // running in opposite directions also count as parallel.
    const float sinTolerance = std::sin(angleTolerance);
    bool merged = true;
    // Starts over after each join, because a longer piece may now reach one that was too far away
    // before. Each join removes a piece, so the loop ends.
    while (merged) {
        merged = false;
        for (size_t i = 0; i < pieces.size() && !merged; ++i) {
            const VORN::Vector3 a0 = pieces[i].first;
            VORN::Vector3 dir = pieces[i].second - a0;
            const float len = dir.length();
            dir = dir / len;
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                VORN::Vector3 other = pieces[j].second - pieces[j].first;
                other = other / other.length();
                if (dir.crossProduct(other).length() > sinTolerance)
                    continue;
                // Both ends of j within the tolerance of i's line.
                auto off = [&](const VORN::Vector3& q) { return (q - a0).crossProduct(dir).length(); };
                if (off(pieces[j].first) > distanceTolerance || off(pieces[j].second) > distanceTolerance)
                    continue;
                // Positions of j's ends along i, measured from a0. If i runs from 0 to 4 and j
                // from 3 to 6, the result runs from 0 to 6. With a tolerance of 0.1, a j from 5 to
                // 6 stays separate, as 5 exceeds 4.1.
                const float t0 = (pieces[j].first - a0).dotProduct(dir);
                const float t1 = (pieces[j].second - a0).dotProduct(dir);
                const float lo = std::min(t0, t1), hi = std::max(t0, t1);
                if (lo > len + distanceTolerance || hi < -distanceTolerance)
                    continue;  // apart along the line
                const float from = std::min(0.0f, lo), to = std::max(len, hi);
                // The joined piece stays on i's line, so j's small sideways offset is dropped and
                // the order of the input can slightly affect the result.
                pieces[i] = {a0 + dir * from, a0 + dir * to};
                pieces.erase(pieces.begin() + std::ptrdiff_t(j));
                merged = true;
                break;
            }
        }
    }
    return pieces;
}

}  // namespace zel
