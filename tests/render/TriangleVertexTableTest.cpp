// Triangle geometries numbered through the table of (position, normal) pairs are those the
// sorted pair list gives: same vertices in the same order, same index list, same layout.
#include <gtest/gtest.h>

#include <random>

#include "render/DynamicRenderable.h"
#include "render/SubDynamicRenderable.h"

using namespace zel;
using VORN::Vector3;

namespace {

void expectSameGeometry(const GeometryBuffers& a, const GeometryBuffers& b, unsigned seed)
{
    EXPECT_EQ(a.vertexSize, b.vertexSize) << seed;
    EXPECT_EQ(a.vertexCount, b.vertexCount) << seed;
    EXPECT_EQ(a.indexCount, b.indexCount) << seed;
    EXPECT_EQ(a.index32, b.index32) << seed;
    EXPECT_EQ(a.primitive, b.primitive) << seed;
    ASSERT_EQ(a.elements.size(), b.elements.size()) << seed;
    for (size_t k = 0; k < a.elements.size(); ++k) {
        EXPECT_EQ(a.elements[k].mType, b.elements[k].mType) << seed;
        EXPECT_EQ(a.elements[k].mSemantic, b.elements[k].mSemantic) << seed;
    }
    EXPECT_EQ(a.vertexBytes, b.vertexBytes) << seed;
    EXPECT_EQ(a.indices, b.indices) << seed;
}

}  // namespace

TEST(TriangleVertexTable, SameGeometryAsTheSortedPairs)
{
    std::mt19937 rng(11);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    DynamicRenderable* none = nullptr;
    for (unsigned seed = 0; seed < 3000; ++seed) {
        // Few pairs next to the corners (the table), many (the sort), empty and single-vertex
        // lists, repeated corners, degenerate triangles.
        const size_t n = seed % 7 == 0 ? 1 : 1 + pick(seed % 3 == 0 ? 400 : 12);
        const size_t normalCount = seed % 5 == 0 ? 1 : 1 + pick(seed % 4 == 0 ? 300 : 6);
        Vector3Array positions, normals;
        for (size_t i = 0; i < n; ++i)
            positions.push_back(Vector3(float(pick(5)), float(pick(5)) * 0.5f, float(i)));
        for (size_t i = 0; i < normalCount; ++i)
            normals.push_back(Vector3(float(pick(3)), 1.0f, float(i) * 0.25f));
        const size_t m = 3 * (seed % 11 == 0 ? 0 : pick(40));
        IndexArray pi, ni;
        for (size_t k = 0; k < m; ++k) {
            pi.push_back(static_cast<int32_t>(pick(4) == 0 && k > 0 ? static_cast<size_t>(pi[k - 1]) : pick(n)));
            ni.push_back(static_cast<int32_t>(pick(normalCount)));
        }
        SubDynamicRenderable table(none), sorted(none);
        ASSERT_EQ(table.writeTriangles(positions, normals, pi, ni), sorted.writeTrianglesBySort(positions, normals, pi, ni));
        ASSERT_TRUE(table.buffers() && sorted.buffers()) << seed;
        expectSameGeometry(*table.buffers(), *sorted.buffers(), seed);
        // Rewritten in place with other corners of the same counts.
        for (size_t k = 0; k < m; ++k)
            ni[k] = static_cast<int32_t>(pick(normalCount));
        ASSERT_EQ(table.writeTriangles(positions, normals, pi, ni), sorted.writeTrianglesBySort(positions, normals, pi, ni));
        expectSameGeometry(*table.buffers(), *sorted.buffers(), seed);
    }
}

TEST(TriangleVertexTable, BadIndicesAreRefusedAlike)
{
    DynamicRenderable* none = nullptr;
    Vector3Array positions{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    Vector3Array normals{Vector3(0, 0, 1)};
    const IndexArray good{0, 1, 2}, past{0, 1, 3}, negative{0, -1, 2}, shortList{0, 0};
    const IndexArray zeros{0, 0, 0}, normalPast{0, 0, 1};
    for (const IndexArray* p : {&past, &negative}) {
        SubDynamicRenderable a(none), b(none);
        EXPECT_FALSE(a.writeTriangles(positions, normals, *p, zeros));
        EXPECT_FALSE(b.writeTrianglesBySort(positions, normals, *p, zeros));
        EXPECT_FALSE(a.buffers());
    }
    SubDynamicRenderable a(none), b(none);
    EXPECT_FALSE(a.writeTriangles(positions, normals, good, normalPast));
    EXPECT_FALSE(b.writeTrianglesBySort(positions, normals, good, normalPast));
    EXPECT_FALSE(a.writeTriangles(positions, normals, good, shortList));
    EXPECT_FALSE(b.writeTrianglesBySort(positions, normals, good, shortList));
}
