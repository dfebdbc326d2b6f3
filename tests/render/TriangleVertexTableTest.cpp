// Triangle geometries numbered through the table of (position, normal) pairs are those the
// sorted pair list gives: same vertices in the same order, same index list, same layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <random>

#include "render/DynamicRenderable.h"
#include "render/SubDynamicRenderable.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Compares layout first and contents last. The byte comparison covers vertex order as well as
// values, so two geometries with the same triangles but differently numbered vertices still fail.
// The messages carry the seed, which names the failing round of the calling loop.
void expectSameGeometry(const GeometryBuffers& a, const GeometryBuffers& b, unsigned seed)
{
    EXPECT_EQ(a.vertexSize, b.vertexSize) << seed;
    EXPECT_EQ(a.vertexCount, b.vertexCount) << seed;
    EXPECT_EQ(a.indexCount, b.indexCount) << seed;
    EXPECT_EQ(a.index32, b.index32) << seed;
    EXPECT_EQ(a.primitive, b.primitive) << seed;
    // This one is an ASSERT because the loop below reads b.elements with a's length; going on with
    // a shorter list would read past its end. It leaves this helper, not the calling test.
    ASSERT_EQ(a.elements.size(), b.elements.size()) << seed;
    for (size_t k = 0; k < a.elements.size(); ++k) {
        EXPECT_EQ(a.elements[k].mType, b.elements[k].mType) << seed;
        EXPECT_EQ(a.elements[k].mSemantic, b.elements[k].mSemantic) << seed;
    }
    EXPECT_EQ(a.vertexBytes, b.vertexBytes) << seed;
    EXPECT_EQ(a.indices, b.indices) << seed;
}

// Writes the corners by the table (the first form) into table and by the word form into word:
// the same outcome and the same geometry.
void expectWordFormGivesTable(SubDynamicRenderable& word, SubDynamicRenderable& table, const Vector3Array& positions,
                              const Vector3Array& normals, const IndexArray& pi, const IndexArray& ni, unsigned seed)
{
    // The switch decides which form the same writeTriangles call runs, so the table object must be
    // written before it is turned off. It stays off when the helper returns.
    setRenderFirstFormsEnabled(true);
    const bool tableOk = table.writeTriangles(positions, normals, pi, ni);
    setRenderFirstFormsEnabled(false);
    ASSERT_EQ(word.writeTriangles(positions, normals, pi, ni), tableOk) << seed;
    // Both sides must hold buffers here, so callers pass indices that are in range; a write
    // refused on two fresh objects would fail at this line even though the outcomes agree.
    ASSERT_TRUE(word.buffers() && table.buffers()) << seed;
    expectSameGeometry(*word.buffers(), *table.buffers(), seed);
}

}  // namespace

TEST(TriangleVertexTable, SameGeometryAsTheSortedPairs)
{
    // The standard fixes the output of mt19937, and a plain modulo, unlike the library's
    // distributions, gives the same numbers everywhere. The rounds share one generator, so a
    // failing seed is reached by running those before it.
    std::mt19937 rng(11);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    DynamicRenderable* none = nullptr;
    for (unsigned seed = 0; seed < 3000; ++seed) {
        // Few pairs next to the corners (the table), many (the sort), empty and single-vertex
        // lists, repeated corners, degenerate triangles.
        const size_t n = seed % 7 == 0 ? 1 : 1 + pick(seed % 3 == 0 ? 400 : 12);
        // Seed 12, for example, allows up to 400 positions and 300 normals, 120000 possible pairs,
        // against at most 117 corners; seed 35 has one position and one normal, so a single pair.
        const size_t normalCount = seed % 5 == 0 ? 1 : 1 + pick(seed % 4 == 0 ? 300 : 6);
        Vector3Array positions, normals;
        for (size_t i = 0; i < n; ++i)
            positions.push_back(Vector3(float(pick(5)), float(pick(5)) * 0.5f, float(i)));
        // The last component grows with i here and in the positions, so no two entries are equal
        // and a vertex built from the wrong index changes the bytes.
        for (size_t i = 0; i < normalCount; ++i)
            normals.push_back(Vector3(float(pick(3)), 1.0f, float(i) * 0.25f));
        // With no corners both writers must still leave buffers, because the assertion after the
        // write covers that round too.
        const size_t m = 3 * (seed % 11 == 0 ? 0 : pick(40));
        IndexArray pi, ni;
        for (size_t k = 0; k < m; ++k) {
            // About one corner in four copies the one before it, which yields degenerate triangles
            // such as 4 4 7 and, with equal normals, repeated pairs.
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
        // The position indices and the corner count stay, but the number of distinct pairs may
        // grow or shrink, so this write also covers a change of vertex count on objects that
        // already hold buffers.
        ASSERT_EQ(table.writeTriangles(positions, normals, pi, ni), sorted.writeTrianglesBySort(positions, normals, pi, ni));
        expectSameGeometry(*table.buffers(), *sorted.buffers(), seed);
    }
}

TEST(TriangleVertexTable, BadIndicesAreRefusedAlike)
{
    DynamicRenderable* none = nullptr;
    Vector3Array positions{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    Vector3Array normals{Vector3(0, 0, 1)};
    // With three positions, 3 is the first index past the end and -1 the nearest below zero;
    // shortList has two entries where three corners are given.
    const IndexArray good{0, 1, 2}, past{0, 1, 3}, negative{0, -1, 2}, shortList{0, 0};
    const IndexArray zeros{0, 0, 0}, normalPast{0, 0, 1};
    for (const IndexArray* p : {&past, &negative}) {
        SubDynamicRenderable a(none), b(none);
        EXPECT_FALSE(a.writeTriangles(positions, normals, *p, zeros));
        EXPECT_FALSE(b.writeTrianglesBySort(positions, normals, *p, zeros));
        // A refused write on a fresh object leaves no buffers behind, so the indices have to be
        // checked before the object takes on any geometry.
        EXPECT_FALSE(a.buffers());
    }
    SubDynamicRenderable a(none), b(none);
    // The position indices are good here, so the refusal can only come from normal index 1, one
    // past the single normal.
    EXPECT_FALSE(a.writeTriangles(positions, normals, good, normalPast));
    EXPECT_FALSE(b.writeTrianglesBySort(positions, normals, good, normalPast));
    // Two normal indices for three corners: the mismatch in length is refused although both
    // entries are in range.
    EXPECT_FALSE(a.writeTriangles(positions, normals, good, shortList));
    EXPECT_FALSE(b.writeTrianglesBySort(positions, normals, good, shortList));
}

TEST(TriangleVertexTable, CornerNumbersWrittenInPlaceMatchTheCornerList)
{
    std::mt19937 rng(23);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    DynamicRenderable* none = nullptr;
    for (unsigned seed = 0; seed < 4000; ++seed) {
        // No positions, one, a few and many; one normal or several; corner lists empty, of a
        // single triangle or long, with repeated corners, and now and then an index past its
        // list or below zero.
        const size_t n = seed % 13 == 0 ? 0 : seed % 7 == 0 ? 1 : 1 + pick(seed % 3 == 0 ? 300 : 10);
        // Either list may be empty while corners still refer to it: seed 13 has no positions and
        // seed 17 no normals.
        const size_t normalCount = seed % 17 == 0 ? 0 : seed % 5 == 0 ? 1 : 1 + pick(seed % 4 == 0 ? 200 : 5);
        Vector3Array positions, normals;
        for (size_t i = 0; i < n; ++i)
            positions.push_back(Vector3(float(pick(4)), float(i) * 0.5f, float(pick(3))));
        for (size_t i = 0; i < normalCount; ++i)
            normals.push_back(Vector3(0.0f, float(pick(2)), float(i)));
        const size_t m = seed % 11 == 0 ? 0 : seed % 9 == 0 ? 3 : 3 * pick(50);
        auto corners = [&](IndexArray& pi, IndexArray& ni) {
            pi.clear();
            ni.clear();
            for (size_t k = 0; k < m; ++k) {
                const size_t repeat = pick(3);
                // For an empty list the modulus is raised to 1, since a remainder by 0 is
                // undefined; the index is then 0, which has no entry behind it, and both writers
                // have to agree on the outcome.
                pi.push_back(static_cast<int32_t>(repeat == 0 && k > 0 ? static_cast<size_t>(pi[k - 1])
                                                                        : pick(std::max<size_t>(n, 1))));
                ni.push_back(static_cast<int32_t>(pick(std::max<size_t>(normalCount, 1))));
            }
            // About one non-empty list in six gets a single bad entry at a random place, in the
            // positions or the normals, so a check that skips part of either list would be
            // noticed.
            if (m > 0 && pick(6) == 0) {
                IndexArray& bad = pick(2) == 0 ? pi : ni;
                // The limit must belong to the list that is spoiled. With 10 positions the bad
                // entry is 10 or 11, or one of -1, -2 and -3.
                const int32_t past = static_cast<int32_t>(&bad == &pi ? n : normalCount);
                bad[pick(m)] = pick(2) == 0 ? -1 - static_cast<int32_t>(pick(3)) : past + static_cast<int32_t>(pick(2));
            }
            if (m > 0 && pick(25) == 0)
                ni.pop_back();
        };
        IndexArray pi, ni;
        corners(pi, ni);
        SubDynamicRenderable now(none), first(none);
        // The results are compared with each other and not expected to be true, because refused
        // input is part of the rounds.
        ASSERT_EQ(now.writeTriangles(positions, normals, pi, ni), first.writeTrianglesByTable(positions, normals, pi, ni))
            << seed;
        ASSERT_EQ(bool(now.buffers()), bool(first.buffers())) << seed;
        if (now.buffers())
            expectSameGeometry(*now.buffers(), *first.buffers(), seed);
        // Written again over the first geometry (in place when the counts stay).
        corners(pi, ni);
        // The first write may have been refused and this one accepted, or the other way round.
        // After a refusal over existing geometry, whatever the buffers hold must still be the same
        // on both sides.
        ASSERT_EQ(now.writeTriangles(positions, normals, pi, ni), first.writeTrianglesByTable(positions, normals, pi, ni))
            << seed;
        ASSERT_EQ(bool(now.buffers()), bool(first.buffers())) << seed;
        if (now.buffers())
            expectSameGeometry(*now.buffers(), *first.buffers(), seed);
    }
}

TEST(TriangleVertexTable, IndexRangeCheckAgreesWithTheScan)
{
    std::mt19937 rng(5);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    // The large counts test the limits of 32-bit arithmetic: above INT32_MAX no non-negative index
    // can be out of range, and with a 64-bit size_t UINT32_MAX + 5 would shrink to 4 if it were
    // cut to 32 bits.
    const size_t counts[] = {0, 1, 2, 7, 8, 9, 100, 65536, size_t(INT32_MAX), size_t(INT32_MAX) + 1,
                             size_t(UINT32_MAX) + 5};
    for (unsigned seed = 0; seed < 6000; ++seed) {
        const size_t vertexCount = seed % 3 == 0 ? counts[pick(std::size(counts))] : pick(50);
        // Lengths around the eight-wide steps, and empty lists.
        const size_t m = seed % 10 == 0 ? 0 : pick(seed % 4 == 0 ? 70 : 20);
        IndexArray indices;
        for (size_t k = 0; k < m; ++k) {
            const size_t kind = pick(40);
            int32_t v;
            // Four kinds in forty are special: just below zero, the two int32 extremes, and the
            // count itself, the first index out of range, capped at INT32_MAX so that the cast
            // holds. The remaining indices stay under the count, except that a count of 0 yields
            // index 0, which is already too large.
            if (kind == 0)
                v = -1 - static_cast<int32_t>(pick(3));
            else if (kind == 1)
                v = INT32_MIN;
            else if (kind == 2)
                v = INT32_MAX;
            else if (kind == 3)
                v = static_cast<int32_t>(std::min<size_t>(vertexCount, size_t(INT32_MAX)));
            else
                v = static_cast<int32_t>(pick(std::max<size_t>(std::min<size_t>(vertexCount, 1000), 1)));
            indices.push_back(v);
        }
        EXPECT_EQ(indicesInRange(indices, vertexCount), indicesInRangeByScan(indices, vertexCount))
            << seed << " " << vertexCount << " " << m;
    }
}

TEST(TriangleVertexTable, PairsMarkedInOneWordGiveTheTableGeometry)
{
    std::mt19937 rng(41);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    DynamicRenderable* none = nullptr;
    for (unsigned seed = 0; seed < 4000; ++seed) {
        // Pair counts up to and just past 64 (64 = 64 x 1, 8 x 8, 1 x 64), one pair, one corner
        // pair used over and over, every pair used, repeated and degenerate corners.
        const size_t shapes[][2] = {{1, 1}, {64, 1}, {1, 64}, {8, 8}, {65, 1}, {13, 5}, {21, 3}, {4, 16}, {7, 9}};
        const bool shaped = seed % 3 == 0;
        const size_t n = shaped ? shapes[seed % std::size(shapes)][0] : 1 + pick(16);
        // The random shapes reach 16 x 6 = 96 pairs, so they fall on both sides of 64.
        const size_t normalCount = shaped ? shapes[seed % std::size(shapes)][1] : 1 + pick(6);
        Vector3Array positions, normals;
        for (size_t i = 0; i < n; ++i)
            positions.push_back(Vector3(float(pick(5)), float(i) * 0.5f, float(pick(3))));
        for (size_t i = 0; i < normalCount; ++i)
            normals.push_back(Vector3(float(pick(2)), 1.0f, float(i) * 0.25f));
        const size_t m = seed % 7 == 0 ? 3 : 3 * (1 + pick(seed % 5 == 0 ? 60 : 20));
        auto corners = [&](IndexArray& pi, IndexArray& ni) {
            pi.clear();
            ni.clear();
            const bool every = pick(6) == 0;
            for (size_t k = 0; k < m; ++k) {
                if (every) {
                    // Counts through the normals first and wraps round at the end: with 13
                    // positions and 5 normals, corner 7 takes position 1 and normal 2, and corner
                    // 65 is back at the first pair.
                    pi.push_back(static_cast<int32_t>((k / normalCount) % n));
                    ni.push_back(static_cast<int32_t>(k % normalCount));
                    continue;
                }
                pi.push_back(static_cast<int32_t>(pick(3) == 0 && k > 0 ? static_cast<size_t>(pi[k - 1]) : pick(n)));
                ni.push_back(static_cast<int32_t>(pick(3) == 0 ? normalCount - 1 : pick(normalCount)));
            }
        };
        IndexArray pi, ni;
        corners(pi, ni);
        SubDynamicRenderable word(none), table(none);
        // A failed ASSERT inside the helper only leaves the helper; this wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(expectWordFormGivesTable(word, table, positions, normals, pi, ni, seed));
        // Written again with other corners (in place when the counts stay).
        corners(pi, ni);
        ASSERT_NO_FATAL_FAILURE(expectWordFormGivesTable(word, table, positions, normals, pi, ni, seed));
    }
}

TEST(TriangleVertexTable, LongCornerListsMarkedInOneWordGiveTheTableGeometry)
{
    // Corner lists on both sides of the length up to which the word form keeps the corners'
    // pairs on the stack (512), odd lengths included.
    std::mt19937 rng(43);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    DynamicRenderable* none = nullptr;
    // Seven lengths over 140 seeds give twenty rounds each. Just 510 and 513 are whole triangles;
    // the helper demands buffers for the others too, so neither form may refuse a list for its
    // remainder.
    const size_t lengths[] = {510, 511, 512, 513, 514, 700, 1501};
    for (unsigned seed = 0; seed < 140; ++seed) {
        const size_t n = 1 + pick(16);
        // Keeps the pair count at 64 or less: 5 positions allow up to 64 / 5 = 12 normals, 60
        // pairs, and 16 positions allow 4, exactly 64.
        const size_t normalCount = 1 + pick(64 / n);
        Vector3Array positions, normals;
        for (size_t i = 0; i < n; ++i)
            positions.push_back(Vector3(float(pick(5)), float(i) * 0.5f, float(pick(3))));
        for (size_t i = 0; i < normalCount; ++i)
            normals.push_back(Vector3(float(pick(2)), 1.0f, float(i) * 0.25f));
        const size_t m = lengths[seed % std::size(lengths)];
        IndexArray pi, ni;
        for (size_t k = 0; k < m; ++k) {
            pi.push_back(static_cast<int32_t>(pick(n)));
            ni.push_back(static_cast<int32_t>(pick(normalCount)));
        }
        SubDynamicRenderable word(none), table(none);
        ASSERT_NO_FATAL_FAILURE(expectWordFormGivesTable(word, table, positions, normals, pi, ni, seed));
    }
}
