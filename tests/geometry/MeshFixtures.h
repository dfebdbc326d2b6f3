// Small meshes for the mesh tests: boxes of six quadrilaterals and single polygons.
#pragma once

#include <initializer_list>
#include <vector>

#include "geometry/MoveableMesh.h"

namespace zel::test {

inline void addPolygon(MoveableMesh& mesh, std::initializer_list<std::initializer_list<int>> loops)
{
    PolygonData poly;
    for (const auto& l : loops) poly.loops.emplace_back(l);
    mesh.polygons->push_back(std::move(poly));
}

// Axis-aligned box from lo to hi; faces wound outward, or all inward.
inline void addBox(MoveableMesh& mesh, const VORN::Vector3& lo, const VORN::Vector3& hi, bool inward = false)
{
    const int b = int(mesh.positions->size());
    for (int i = 0; i < 8; ++i)
        mesh.positions->push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        PolygonData poly;
        VORN::FastArray<int> loop;
        for (int k = 0; k < 4; ++k) loop.push_back(b + f[inward ? 3 - k : k]);
        poly.loops.push_back(std::move(loop));
        mesh.polygons->push_back(std::move(poly));
    }
    mesh.computeBounds();
}

// Signed volume of a closed, consistently wound triangle list (positive when outward).
inline double meshVolume(const MoveableMesh& mesh)
{
    double v = 0;
    const auto& t = *mesh.triangles;
    const auto& p = *mesh.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const auto& a = p[size_t(t[k])];
        const auto& b = p[size_t(t[k + 1])];
        const auto& c = p[size_t(t[k + 2])];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
    }
    return v;
}

}  // namespace zel::test
