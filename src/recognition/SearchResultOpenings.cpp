// A slab region result's openings: the shown outline moved inwards, the edge-cut marks of the
// linked openings, the water-stop and cable-box link lists and the stiffener lines.
#include <cmath>

#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "recognition/SearchResult.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

float signedAreaXZ(const FastArray<Vector3>& pts)
{
    float a = 0;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const Vector3& p = pts[i];
        const Vector3& q = pts[(i + 1) % n];
        a += p.x * q.z - q.x * p.z;
    }
    return a / 2;
}

// The outline moved inwards by d (outwards for negative d); the outline itself when d is 0 or
// the offset has no polygon.
FastArray<Vector3> offsetOutline(const FastArray<Vector3>& outline, float d)
{
    if (d == 0 || outline.size() < 3) return outline;
    FastArray<Vector2> ring;
    const bool ccw = signedAreaXZ(outline) > 0;
    for (size_t i = 0, n = outline.size(); i < n; ++i) {
        const Vector3& p = outline[ccw ? i : n - 1 - i];
        ring.push_back(Vector2(p.x, p.z));
    }
    FastArray<Vector2> moved = offsetPolyline2D(ring, -d);
    if (moved.size() < 3 && d < 0) {
        // Growing: a straight-skeleton offset only shrinks, so grow the reversed ring instead.
        moved.clear();
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            const Vector2& p = ring[i];
            const Vector2& prev = ring[(i + n - 1) % n];
            const Vector2& next = ring[(i + 1) % n];
            // Mitre of the two edge normals (outward is to the right of a counter-clockwise edge).
            Vector2 e0 = p - prev, e1 = next - p;
            const float l0 = e0.length(), l1 = e1.length();
            if (l0 <= 0 || l1 <= 0) {
                moved.push_back(p);
                continue;
            }
            const Vector2 n0(e0.y / l0, -e0.x / l0), n1(e1.y / l1, -e1.x / l1);
            Vector2 m = n0 + n1;
            const float c = m.dotProduct(n0);
            m = (c > 1e-6f) ? m * (-d / c) : n0 * (-d);
            moved.push_back(p + m);
        }
    }
    if (moved.size() < 3) return outline;
    FastArray<Vector3> out;
    for (const Vector2& p : moved)
        out.push_back(Vector3(p.x, 0, p.y));
    return out;
}

}  // namespace

void SearchResult::setDisplayOffset(float value)
{
    if (value == displayOffset && !displayOutline.empty()) return;
    displayOffset = value;
    displayOutline = offsetOutline(outline(), value);
    const float tol = 1e-5f;
    for (const auto& r : allLinkedResults()) {
        bool over = false;
        for (const Vector3& p : r->outline())
            if (pointInPolygon2D(Vector2(p.x, p.z), displayOutline, 1, &tol) != 1) {
                over = true;
                break;
            }
        r->edgeState = over ? 2 : 0;
    }
}

void SearchResult::resetDisplayOffset()
{
    editedOutline.clear();
    displayOutline.clear();
    displayOffset = 0.0f;
    setDisplayOffset(0.0f);
}

bool SearchResult::assignStiffenerLines(const std::vector<std::pair<Vector2, Vector2>>& segments)
{
    stiffenerLines.clear();
    const FastArray<Vector3> grown = offsetOutline(outline(), -0.026f);
    if (grown.size() < 3) return false;
    const float tol = 1e-5f;
    auto inside = [&](const Vector2& p) { return pointInPolygon2D(p, grown, 1, &tol) >= 0; };
    for (const auto& [a, b] : segments) {
        if ((b - a).length() < 0.2999f) continue;
        if (inside(a) && inside(b)) stiffenerLines.push_back({a, b});
    }
    return !stiffenerLines.empty();
}

}  // namespace zel
