// Stiffener and cable-box bars of a slab panel, and the crossings of a line with its outline.
#include <algorithm>
#include <cmath>

#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateTrussLayout.h"

namespace zel {

using VORN::Vector3;

namespace {

// Where the line through p along the unit direction d meets the segment a-b (plan; tolerance t
// along the segment).
bool lineHit(const Vector3& p, const Vector3& d, const Vector3& a, const Vector3& b, float t, Vector3& hit)
{
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float den = d.x * ez - d.z * ex;
    if (std::fabs(den) < 1e-12f)
        return false;
    const float wx = a.x - p.x, wz = a.z - p.z;
    const float u = (wx * ez - wz * ex) / den;
    const float s = (wx * d.z - wz * d.x) / den;
    const float len = std::sqrt(ex * ex + ez * ez);
    const float slack = len > 0 ? t / len : 0.0f;
    if (s < -slack || s > 1 + slack)
        return false;
    hit = Vector3(p.x + u * d.x, p.y, p.z + u * d.z);
    return true;
}

}  // namespace

std::vector<OutlineCrossing> outlineCrossings(const SingleLine& loop, const Vector3& a, const Vector3& b)
{
    std::vector<OutlineCrossing> out;
    Vector3 d = b - a;
    d.y = 0;
    if (d.normalise() <= 0)
        return out;
    const auto& v = loop.vertices;
    const size_t n = v.size();
    for (size_t i = 0; i < n && n > 1; ++i) {
        const auto& p = v[i];
        const auto& q = v[(i + 1) % n];
        Vector3 hit;
        if (lineHit(a, d, p.position(), q.position(), 0.001f, hit))
            out.push_back({hit, q});
    }
    return out;
}

std::vector<OutlineCrossing> outlineCrossingsSorted(const SingleLine& loop, const Vector3& a, const Vector3& b,
                                                    bool alongZ)
{
    std::vector<OutlineCrossing> c = outlineCrossings(loop, a, b);
    if (c.size() < 3)
        return c;
    std::stable_sort(c.begin(), c.end(), [&](const OutlineCrossing& l, const OutlineCrossing& r) {
        return alongZ ? l.point.z < r.point.z : l.point.x < r.point.x;
    });
    std::vector<OutlineCrossing> kept;
    for (size_t i = 0; i < c.size(); ++i)
        if (i == 0 || i + 1 == c.size() || !(c[i].vertex.edgeFlags & 0x400))
            kept.push_back(c[i]);
    return kept;
}

}  // namespace zel
