// Meshes compared to the bit, and random sweep sections, for the equivalence tests of the mesh
// paths against their first forms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"

namespace zel::test {

inline bool sameBits(const VORN::Vector3& a, const VORN::Vector3& b)
{
    return std::memcmp(&a, &b, sizeof(VORN::Vector3)) == 0;
}

template <typename T>
bool sameItems(const VORN::FastArray<T>& a, const VORN::FastArray<T>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Positions and polygons (loops, triangles, normal, centroid) the same to the bit; with
// derivedArrays also the mesh's normal, triangle, triangle-polygon and edge arrays.
inline void expectSameMesh(const MoveableMesh& a, const MoveableMesh& b, const std::string& where,
                           bool derivedArrays = false)
{
    ASSERT_EQ(a.positions->size(), b.positions->size()) << where;
    for (size_t k = 0; k < a.positions->size(); ++k)
        ASSERT_TRUE(sameBits((*a.positions)[k], (*b.positions)[k])) << where << " position " << k;
    ASSERT_EQ(a.polygons->size(), b.polygons->size()) << where;
    for (size_t k = 0; k < a.polygons->size(); ++k) {
        const PolygonData& p = (*a.polygons)[k];
        const PolygonData& q = (*b.polygons)[k];
        ASSERT_EQ(p.loops.size(), q.loops.size()) << where << " polygon " << k;
        for (size_t l = 0; l < p.loops.size(); ++l)
            ASSERT_TRUE(sameItems(p.loops[l], q.loops[l])) << where << " polygon " << k << " loop " << l;
        ASSERT_TRUE(sameItems(p.triangles, q.triangles)) << where << " polygon " << k;
        ASSERT_TRUE(sameBits(p.normal, q.normal)) << where << " polygon " << k;
        ASSERT_TRUE(sameBits(p.centroid, q.centroid)) << where << " polygon " << k;
    }
    if (!derivedArrays)
        return;
    ASSERT_EQ(a.polygonNormals->size(), b.polygonNormals->size()) << where;
    for (size_t k = 0; k < a.polygonNormals->size(); ++k)
        ASSERT_TRUE(sameBits((*a.polygonNormals)[k], (*b.polygonNormals)[k])) << where << " normal " << k;
    ASSERT_TRUE(sameItems(*a.triangles, *b.triangles)) << where;
    ASSERT_TRUE(sameItems(*a.trianglePolygons, *b.trianglePolygons)) << where;
    ASSERT_TRUE(sameItems(*a.edges, *b.edges)) << where;
}

// A closed section of `points` corners on a wobbly circle, at times with a square hole; with
// dents, about one corner in four is pushed in (reflex corners, and loops that start at one).
inline MultiLine randomSection(std::mt19937& rng, int points, bool hole, bool dents = false)
{
    std::uniform_real_distribution<float> unit(0, 1);
    SingleLine outer;
    const float r = 0.05f + 0.3f * unit(rng);
    for (int k = 0; k < points; ++k) {
        const float a = 6.2831853f * float(k) / float(points);
        const float rk = dents && rng() % 4 == 0 ? r * 0.55f : r * (1 + 0.2f * unit(rng));
        outer.addPoint({rk * std::cos(a), rk * std::sin(a), 0});
    }
    outer.closed = true;
    MultiLine m;
    m.addLine(outer);
    if (hole) {
        const float h = 0.3f * r;
        SingleLine inner;
        for (const VORN::Vector2& p : {VORN::Vector2(-h, -h), VORN::Vector2(-h, h), VORN::Vector2(h, h), VORN::Vector2(h, -h)})
            inner.addPoint({p.x, p.y, 0});
        inner.closed = true;
        m.addLine(inner);
    }
    return m;
}

}  // namespace zel::test
