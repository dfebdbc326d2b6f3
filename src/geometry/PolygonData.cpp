/*
 * Derives a polygon's normal, centroid, triangles and in-plane image from its index loops and the
 * positions passed in. The order of calls matters: update2DPoints, and triangulate for anything
 * but a single loop of three or four points, rotate by the stored normal, so
 * updateCentroidAndNormal must have run on the current positions first.
 */
#include "geometry/PolygonData.h"

#include "geometry/RingTriangulation.h"

namespace zel {

using VORN::FastArray;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

Vector3 PolygonData::computeLoopNormal(const FastArray<int>& loop, const Positions& positions)
{
    for (size_t k = 2; k < loop.size(); ++k) {
        const Vector3 t[3] = {positions[size_t(loop[k - 2])], positions[size_t(loop[k - 1])],
                              positions[size_t(loop[k])]};
        for (int j = 0; j < 3; ++j) {
            // Both edges leave corner j + 1, so a x b follows the winding: (0,0,0), (1,0,0),
            // (1,1,0) give +Z.
            Vector3 a = t[(j + 2) % 3] - t[(j + 1) % 3];
            Vector3 b = t[j] - t[(j + 1) % 3];
            const float la = a.normalise();
            const float lb = b.normalise();
            if (la > 0.001f && lb > 0.001f) {
                Vector3 n = a.crossProduct(b);
                // The cross product of two unit edges has the sine of their angle as its length,
                // so nearly collinear corners are passed over.
                if (n.normalise() > 1e-4f) return n;
            }
        }
    }
    return Vector3::ZERO;
}

void PolygonData::updateCentroidAndNormal(const Positions& positions)
{
    if (loops.empty() || loops[0].size() < 3) return;
    // The mean of the outer loop's points, not the centre of its area.
    Vector3 sum = Vector3::ZERO;
    for (int i : loops[0]) sum += positions[size_t(i)];
    centroid = sum / float(loops[0].size());
    normal = computeLoopNormal(loops[0], positions);
}

void PolygonData::triangulate(const Positions& positions)
{
    if (loops.size() == 1 && loops[0].size() == 3) {
        triangles = loops[0];
        return;
    }
    if (loops.size() == 1 && loops[0].size() == 4) {
        const FastArray<int>& l = loops[0];
        triangles = FastArray<int>{l[0], l[1], l[2], l[2], l[3], l[0]};
        return;
    }
    const Quaternion q = normal.getRotationTo(Vector3::UNIT_Y, Vector3::ZERO);
    std::vector<earcut::Ring> rings;
    std::vector<int> flat;
    rings.reserve(loops.size());
    for (const FastArray<int>& loop : loops) {
        earcut::Ring ring;
        ring.reserve(loop.size());
        for (int i : loop) {
            const Vector3 p = q * positions[size_t(i)];
            ring.push_back({double(p.x), double(p.z)});
            // Indices from triangulateRings count through the rings in turn, and flat maps them
            // back to positions: after an outer loop of 4, index 5 is the hole's second point.
            flat.push_back(i);
        }
        rings.push_back(std::move(ring));
    }
    const std::vector<uint32_t> idx = triangulateRings(rings);
    triangles.clear();
    triangles.reserve(idx.size());
    for (uint32_t k : idx) triangles.push_back(flat[k]);
}

void PolygonData::update2DPoints(const Positions& positions)
{
    if (loops.empty()) {
        points2D.reset();
        return;
    }
    // An existing image is refilled in place, so polygon copies sharing it see the change too.
    if (!points2D) points2D = std::make_shared<PointData2D>();
    PointData2D& d = *points2D;
    d.origin = centroid;
    d.toPlane = normal.getRotationTo(Vector3::UNIT_Z, Vector3::ZERO);
    d.fromPlane = d.toPlane.Inverse();
    d.loops2D.assign(loops.size(), FastArray<Vector2>());
    for (size_t l = 0; l < loops.size(); ++l) {
        d.loops2D[l].reserve(loops[l].size());
        for (int i : loops[l]) {
            const Vector3 p = d.toPlane * (positions[size_t(i)] - d.origin);
            d.loops2D[l].push_back(Vector2(p.x, p.y));
        }
    }
}

}  // namespace zel
