// Plan rays against the outlines of a result's linked results.
#include <algorithm>
#include <cmath>
#include <limits>

#include "recognition/SearchResult.h"

namespace zel {

namespace {

// Ray parameters where the ray crosses the closed outline (x, z); empty when it misses.
std::vector<float> crossings(const VORN::FastArray<VORN::Vector3>& outline, const VORN::Vector2& p,
                             const VORN::Vector2& d)
{
    std::vector<float> ts;
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const VORN::Vector3& a3 = outline[i];
        const VORN::Vector3& b3 = outline[(i + 1) % n];
        const VORN::Vector2 a(a3.x, a3.z), e(b3.x - a3.x, b3.z - a3.z);
        const float denom = d.x * e.y - d.y * e.x;
        if (std::fabs(denom) < 1e-12f) continue;
        const VORN::Vector2 w(a.x - p.x, a.y - p.y);
        const float t = (w.x * e.y - w.y * e.x) / denom;
        const float s = (w.x * d.y - w.y * d.x) / denom;
        if (t >= 0 && s >= 0 && s <= 1) ts.push_back(t);
    }
    return ts;
}

}  // namespace

std::optional<SearchResult::RayHit> SearchResult::findNeighbourResultAlongRay(const std::vector<int32_t>& kinds,
                                                                              const VORN::Vector2& point,
                                                                              const VORN::Vector2& direction) const
{
    const auto linked = linkedResults();
    for (int32_t kind : kinds) {
        std::optional<RayHit> best;
        for (const auto& other : linked) {
            if (other->kind != kind) continue;
            const auto& outline = other->outline();
            if (outline.size() < 3) continue;
            std::vector<float> ts = crossings(outline, point, direction);
            if (ts.empty()) continue;
            const auto [lo, hi] = std::minmax_element(ts.begin(), ts.end());
            // An odd number of crossings: the ray starts inside the outline.
            const float enter = ts.size() % 2 == 1 ? 0.0f : *lo;
            if (!best || enter < best->enter) best = RayHit{other, enter, *hi};
        }
        if (best) return best;
    }
    return std::nullopt;
}

}  // namespace zel
