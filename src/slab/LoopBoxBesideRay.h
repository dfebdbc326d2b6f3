// Whether the line of a plan ray passes the box of a panel loop so far off that no edge cast of
// the bar-end queries (raySegment: ends 1e-5 of the edge's length beyond its points) hits any
// edge of the loop.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "vorn/core/Vector2.h"

namespace zel {

// The terms of LoopBoxBesideRay's test that come from the ray alone, worked out once for all the
// loops one ray is tested against.
struct RayLineTerms {
    VORN::Vector2 o, d;
    float big = 0;
    bool unit = false;
    RayLineTerms(const VORN::Vector2& origin, const VORN::Vector2& direction)
        : o(origin), d(direction), big(std::max(std::fabs(origin.x), std::fabs(origin.y)))
    {
        const float length2 = d.x * d.x + d.y * d.y;
        unit = length2 > 0.99f && length2 < 1.01f;
    }
};

// A loop's box with the box's terms of the test, worked out with it.
struct LoopBoxBesideRay {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    float boxBig = 0, spanMargin = 0;

    void take(const std::vector<VORN::Vector2>& loop)
    {
        minX = minY = FLT_MAX;
        maxX = maxY = -FLT_MAX;
        for (const VORN::Vector2& p : loop) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        boxBig = std::max(std::max(std::fabs(minX), std::fabs(maxX)), std::max(std::fabs(minY), std::fabs(maxY)));
        spanMargin = 2e-5f * ((maxX - minX) + (maxY - minY));
    }

    // Whether the line of the ray (o, d), d of unit length, passes the box so far off that
    // raySegment finds no edge of the loop: every corner farther than the margin on one side.
    // The margin holds the edges' end tolerance (1e-5 of an edge's length, at most the box's
    // width plus height) and the rounding of coordinates this large; not-finite values and
    // coordinates too large to bound never count as beside. Every term is worked out here.
    bool besideRay(const VORN::Vector2& o, const VORN::Vector2& d) const
    {
        const float big = std::max(std::max(std::max(std::fabs(minX), std::fabs(maxX)),
                                            std::max(std::fabs(minY), std::fabs(maxY))),
                                   std::max(std::fabs(o.x), std::fabs(o.y)));
        const float length2 = d.x * d.x + d.y * d.y;
        if (!(big < 1e15f) || !(minX <= maxX) || !(length2 > 0.99f && length2 < 1.01f))
            return false;
        const float margin = 1e-4f + 2e-5f * ((maxX - minX) + (maxY - minY)) + 1e-5f * big;
        return cornersBeside(o, d, margin);
    }

    // The same test with the ray's terms and the box's taken as they were worked out: the same
    // values, so the same answer.
    bool besideRay(const RayLineTerms& ray) const
    {
        const float big = std::max(boxBig, ray.big);
        if (!(big < 1e15f) || !(minX <= maxX) || !ray.unit)
            return false;
        const float margin = 1e-4f + spanMargin + 1e-5f * big;
        return cornersBeside(ray.o, ray.d, margin);
    }

private:
    bool cornersBeside(const VORN::Vector2& o, const VORN::Vector2& d, float margin) const
    {
        const auto side = [&](float x, float y) { return (x - o.x) * d.y - (y - o.y) * d.x; };
        const float c0 = side(minX, minY), c1 = side(maxX, minY), c2 = side(maxX, maxY), c3 = side(minX, maxY);
        return (c0 > margin && c1 > margin && c2 > margin && c3 > margin) ||
               (c0 < -margin && c1 < -margin && c2 < -margin && c3 < -margin);
    }
};

}  // namespace zel
