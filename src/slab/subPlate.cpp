#include "slab/subPlate.h"

#include <cmath>
#include <limits>

#include "model/BaseObject.h"
#include "rebar/RebarBatch.h"

namespace zel {

using VORN::Vector3;

float subPlate::outlineDistance(const Vector3& point, const Vector3& direction) const
{
    const MultiLine& outline = activeOutline();
    if (outline.lines.empty()) return 0;
    const auto& v = outline.lines[0].vertices;
    const size_t n = v.size();
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % n];
        // Ray p + t d against the segment a + s (b - a) in XZ.
        const float ex = b.x - a.x, ez = b.z - a.z;
        const float den = direction.x * ez - direction.z * ex;
        if (std::fabs(den) < 1e-9f) continue;
        const float wx = a.x - point.x, wz = a.z - point.z;
        const float t = (wx * ez - wz * ex) / den;
        const float s = (wx * direction.z - wz * direction.x) / den;
        if (t >= -1e-5f && s >= -1e-5f && s <= 1 + 1e-5f) best = std::min(best, std::max(0.0f, t));
    }
    return best == std::numeric_limits<float>::max() ? 0.0f : best;
}

void subPlate::ensureBarGroup(int32_t slot)
{
    (void)slot;
    if (endBarGroup) return;
    endBarGroup = makeObject<RebarBatch>();
    addChild(endBarGroup);
}

}  // namespace zel
