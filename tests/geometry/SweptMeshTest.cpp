#include "geometry/SweptMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MeshBits.h"
#include "MeshFixtures.h"

using namespace zel;
using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

MultiLine rectangle(float w, float h, bool inXZ = false)
{
    SingleLine line;
    for (const Vector2& p : {Vector2(-w / 2, -h / 2), Vector2(w / 2, -h / 2), Vector2(w / 2, h / 2), Vector2(-w / 2, h / 2)})
        line.addPoint(inXZ ? Vector3(p.x, 0, p.y) : Vector3(p.x, p.y, 0));
    line.closed = true;
    MultiLine m;
    m.addLine(line);
    return m;
}

MultiLine path(std::initializer_list<Vector3> points, bool closed = false)
{
    SingleLine line;
    for (const Vector3& p : points) line.addPoint(p);
    line.closed = closed;
    MultiLine m;
    m.addLine(line);
    return m;
}

size_t singleLoopQuads(const MoveableMesh& mesh)
{
    size_t n = 0;
    for (const PolygonData& p : *mesh.polygons) n += p.loops.size() == 1 && p.loops[0].size() == 4;
    return n;
}

}  // namespace

TEST(SweptMesh, StraightRectangleSweepWithCaps)
{
    MultiLine section = rectangle(0.4f, 0.2f);
    const MultiLine p = path({{0, 0, 0}, {0, 0, 3}});
    auto mesh = buildExtrudedMesh(&section, p, 3, true, 12);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->positions->size(), 8u);
    ASSERT_EQ(mesh->polygons->size(), 6u);
    EXPECT_EQ(singleLoopQuads(*mesh), 6u);
    // The caps come first and list the ring in section order.
    EXPECT_EQ(std::vector<int>((*mesh->polygons)[0].loops[0].begin(), (*mesh->polygons)[0].loops[0].end()),
              (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>((*mesh->polygons)[1].loops[0].begin(), (*mesh->polygons)[1].loops[0].end()),
              (std::vector<int>{4, 5, 6, 7}));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*mesh->positions)[size_t(i)].z, 0, 1e-6);
    for (int i = 4; i < 8; ++i) EXPECT_NEAR((*mesh->positions)[size_t(i)].z, 3, 1e-6);
    EXPECT_NEAR(mesh->getBounds().getSize().z, 3, 1e-5);
    EXPECT_EQ(mesh->triangles->size(), 36u);
}

TEST(SweptMesh, CapFlagsAndClosedPaths)
{
    MultiLine section = rectangle(0.4f, 0.2f);
    EXPECT_EQ(buildExtrudedMesh(&section, path({{0, 0, 0}, {0, 0, 3}}), 0, false, 12)->polygons->size(), 4u);
    EXPECT_EQ(buildExtrudedMesh(&section, path({{0, 0, 0}, {0, 0, 3}}), 1, false, 12)->polygons->size(), 5u);
    // A closed square path in the ground plane: no caps; the top and bottom faces of the four
    // segments merge into two frames with a hole each.
    auto ring = buildExtrudedMesh(&section, path({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true), 3, true, 12);
    EXPECT_EQ(ring->positions->size(), 16u);
    size_t frames = 0;
    for (const PolygonData& poly : *ring->polygons) frames += poly.loops.size() == 2;
    EXPECT_EQ(frames, 2u);
    EXPECT_EQ(ring->polygons->size(), 10u);
}

TEST(SweptMesh, NullOrEmptySections)
{
    const MultiLine p = path({{0, 0, 0}, {0, 0, 1}});
    EXPECT_FALSE(buildExtrudedMesh(static_cast<MultiLine*>(nullptr), p, 3, false, 12));
    auto empty = buildSweptMesh({}, p, 3, false, 12);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->positions->empty());
    MultiLine nothing;
    EXPECT_TRUE(buildSweptMesh({{0, &nothing}}, p, 3, false, 12)->positions->empty());
    MultiLine section = rectangle(1, 1);
    EXPECT_TRUE(buildSweptMesh({{0, &section}}, path({{0, 0, 0}}), 3, false, 12)->positions->empty());
}

TEST(SweptMesh, SectionDrawnInGroundPlaneStandsAcrossThePath)
{
    MultiLine section = rectangle(0.4f, 0.2f, true);
    auto mesh = buildExtrudedMesh(&section, path({{0, 0, 0}, {0, 0, 2}}), 3, false, 12);
    ASSERT_EQ(mesh->positions->size(), 8u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*mesh->positions)[size_t(i)].z, 0, 1e-6);
    EXPECT_NEAR(mesh->getBounds().getSize().x * mesh->getBounds().getSize().y, 0.08f, 1e-5);
}

TEST(SweptMesh, SectionChangeAtOnePlaceGivesOneStepPolygon)
{
    MultiLine large = rectangle(1, 1), small = rectangle(0.5f, 0.5f);
    const MultiLine p = path({{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 2}});
    auto mesh = buildSweptMesh({{1, &large}, {2, &small}}, p, 3, true, 12);
    EXPECT_EQ(mesh->positions->size(), 16u);
    EXPECT_EQ(mesh->polygons->size(), 11u);  // two caps, 4 + 4 sides, one step
    size_t steps = 0;
    for (const PolygonData& poly : *mesh->polygons) {
        if (poly.loops.size() != 2) continue;
        ++steps;
        // The larger section's loop is the outer loop.
        EXPECT_EQ(std::set<int>(poly.loops[0].begin(), poly.loops[0].end()), (std::set<int>{4, 5, 6, 7}));
        EXPECT_EQ(std::set<int>(poly.loops[1].begin(), poly.loops[1].end()), (std::set<int>{8, 9, 10, 11}));
        EXPECT_NEAR(std::fabs(poly.normal.z), 1, 1e-6);
    }
    EXPECT_EQ(steps, 1u);
}

TEST(SweptMesh, SectionMapEntryInForceFromItsVertex)
{
    MultiLine a = rectangle(1, 1), b = rectangle(0.5f, 0.5f);
    auto mesh = buildSweptMesh({{0, &a}, {1, &b}}, path({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}), 0, false, 12);
    ASSERT_EQ(mesh->positions->size(), 12u);
    EXPECT_NEAR(std::fabs((*mesh->positions)[0].x), 0.5f, 1e-6);   // ring 0: A
    EXPECT_NEAR(std::fabs((*mesh->positions)[4].x), 0.25f, 1e-6);  // ring 1 (vertex 1): B
    EXPECT_NEAR(std::fabs((*mesh->positions)[8].x), 0.25f, 1e-6);
}

TEST(SweptMesh, MatchLoopPointsIdentityAndCoverage)
{
    const std::vector<Vector2> square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const auto same = matchLoopPoints(square, square);
    ASSERT_EQ(same.size(), 4u);
    for (const auto& [k, list] : same) EXPECT_EQ(list, std::vector<int>{k});

    // A square with its edge midpoints: every S point in exactly one list, lists ascending.
    const std::vector<Vector2> eight{{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    const auto m = matchLoopPoints(square, eight);
    std::multiset<int> seen;
    for (const auto& [k, list] : m) {
        for (size_t j = 1; j < list.size(); ++j) EXPECT_EQ(list[j], (list[j - 1] + 1) % 8);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 4);
        seen.insert(list.begin(), list.end());
    }
    EXPECT_EQ(seen, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(SweptMesh, TaperFromFourToEightPointsClosesTheSides)
{
    // Octagons starting at 0 and at 22.5 degrees: in the first, one square corner takes the
    // octagon points 7 and 0, a list that runs over the octagon's index 0.
    for (float offset : {0.0f, float(M_PI) / 8}) {
        SingleLine oct;
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * float(M_PI) / 4 + offset;
            oct.addPoint({0.5f * std::cos(a), 0.5f * std::sin(a), 0});
        }
        oct.closed = true;
        MultiLine eight;
        eight.addLine(oct);
        MultiLine four = rectangle(0.6f, 0.6f);
        auto mesh = buildSweptMesh({{0, &four}, {1, &eight}}, path({{0, 0, 0}, {0, 0, 1}}), 3, false, 12);
        mesh->weldVertices();
        mesh->removeUnusedVertices();
        mesh->updatePolygonNormals();
        // Closed and consistently wound: every directed triangle edge once, its reverse once.
        std::map<std::pair<int, int>, int> directed;
        const auto& t = *mesh->triangles;
        for (size_t k = 0; k < t.size(); k += 3)
            for (size_t j = 0; j < 3; ++j) ++directed[{t[k + j], t[k + (j + 1) % 3]}];
        // Caps run the same way round at both ends, so one of them is reversed against the sides
        // until the mesh is turned outward; the side faces alone must agree with each other.
        size_t bad = 0;
        for (const auto& [edge, count] : directed) {
            const auto back = directed.find({edge.second, edge.first});
            if (count != 1 || back == directed.end() || back->second != 1) ++bad;
        }
        const size_t capEdges = 4 + 8;  // both caps' outlines, counted from either side
        EXPECT_LE(bad, 2 * capEdges) << offset;
        mesh->orientPolygonsOutward();
        directed.clear();
        for (size_t k = 0; k < t.size(); k += 3)
            for (size_t j = 0; j < 3; ++j) ++directed[{t[k + j], t[k + (j + 1) % 3]}];
        for (const auto& [edge, count] : directed) {
            EXPECT_EQ(count, 1) << offset;
            EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << offset;
        }
    }
}

using zel::test::expectSameMesh;
using zel::test::randomSection;

TEST(SweptMesh, PolygonsFinishedSegmentBySegmentMatchOnePassAfterAllSides)
{
    // Random sections (3 to 40 corners, some with a hole) changing at random path vertices,
    // along zigzags, straight runs with repeated points (coincident rings give step polygons)
    // and closed paths, with either cap: the same mesh to the bit every way.
    std::mt19937 rng(63);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 80; ++round) {
        std::vector<MultiLine> sections;
        const int count = 1 + int(rng() % 3);
        const bool hole = rng() % 4 == 0;
        for (int s = 0; s < count; ++s) sections.push_back(randomSection(rng, 3 + int(rng() % 38), hole));
        for (MultiLine& s : sections)
            for (SingleLine& line : s.lines) line.updateOrientation();
        SingleLine line;
        const int n = 2 + int(rng() % 60);
        Vector3 at(0, 0, 0);
        for (int k = 0; k < n; ++k) {
            line.addPoint(at);
            if (rng() % 9 != 0) at += Vector3(0.2f + unit(rng), 0.5f * (unit(rng) - 0.5f), (round % 3) * unit(rng));
        }
        line.closed = round % 5 == 0 && n > 3;
        SectionMap map;
        map[0] = &sections[0];
        for (int s = 1; s < count; ++s) map[1 + int(rng() % size_t(n))] = &sections[size_t(s)];
        const int caps = int(rng() % 4);
        MoveableMesh segmentwise, afterAll, throughMatch, planesInMerge, planesAfterAll;
        sweepPathLine(segmentwise, map, line, caps, 12);
        sweepPathLine(afterAll, map, line, caps, 12, true);
        // Equal loops joined through matchLoopPoints' identity map (the first form).
        sweepPathLine(throughMatch, map, line, caps, 12, false, true);
        // The merge reading the polygons' planes itself (the first form), after either way of
        // finishing the polygons.
        sweepPathLine(planesInMerge, map, line, caps, 12, false, false, true);
        sweepPathLine(planesAfterAll, map, line, caps, 12, true, false, true);
        expectSameMesh(segmentwise, afterAll, "round " + std::to_string(round));
        expectSameMesh(segmentwise, throughMatch, "round " + std::to_string(round) + ", through the match");
        expectSameMesh(segmentwise, planesInMerge, "round " + std::to_string(round) + ", planes in the merge");
        expectSameMesh(afterAll, planesAfterAll, "round " + std::to_string(round) + ", planes after all sides");
        EXPECT_FALSE(segmentwise.polygons->empty());
    }
}

TEST(SweptMesh, MergeOfTheWholeListMatchesTheMergeAfterAKeptPolygon)
{
    // The merge of every polygon hands its result list over whole; behind a polygon it keeps,
    // it copies the result after it (the first form): the same polygons to the bit.
    std::mt19937 rng(64);
    for (int round = 0; round < 12; ++round) {
        MultiLine section = randomSection(rng, 3 + int(rng() % 30), round % 3 == 0);
        for (SingleLine& l : section.lines) l.updateOrientation();
        SingleLine line;
        for (int k = 0; k < 3 + round; ++k) line.addPoint({float(k), 0.3f * float(k % 2), 0});
        // Unmerged sides: a polygon list with coplanar neighbours to merge.
        auto swept = buildExtrudedMesh(&section, [&] {
            MultiLine m;
            m.addLine(line);
            return m;
        }(), 3, false, 12);
        MoveableMesh whole, behind, lists;
        whole.positions->append(swept->positions->begin(), swept->positions->end());
        behind.positions->append(swept->positions->begin(), swept->positions->end());
        lists.positions->append(swept->positions->begin(), swept->positions->end());
        // Split the swept polygons into triangles so that the merge has work in every group.
        for (const PolygonData& p : *swept->polygons) {
            const FastArray<int>& t = p.triangles;
            for (size_t k = 0; k + 2 < t.size(); k += 3) {
                PolygonData tri;
                tri.loops.push_back(FastArray<int>{t[k], t[k + 1], t[k + 2]});
                whole.polygons->push_back(tri);
            }
        }
        PolygonData kept;
        kept.loops.push_back(FastArray<int>{0, 1, 2});
        behind.polygons->push_back(kept);
        for (const PolygonData& p : *whole.polygons) behind.polygons->push_back(p);
        for (const PolygonData& p : *whole.polygons) lists.polygons->push_back(p);
        const size_t triangles = whole.polygons->size();
        whole.mergeCoplanarPolygons(0, uint32_t(-1));
        // Grouped through a list per group (the first form): the same polygons to the bit.
        lists.mergeCoplanarPolygons(0, uint32_t(-1), true);
        expectSameMesh(whole, lists, "round " + std::to_string(round) + ", member lists");
        behind.mergeCoplanarPolygons(1, uint32_t(-1));
        MoveableMesh tail;
        tail.positions->append(behind.positions->begin(), behind.positions->end());
        for (size_t k = 1; k < behind.polygons->size(); ++k) tail.polygons->push_back((*behind.polygons)[k]);
        expectSameMesh(whole, tail, "round " + std::to_string(round));
        EXPECT_LT(whole.polygons->size(), triangles);
    }
}

TEST(SweptMesh, MergeWithEveryPolygonAloneKeepsTheListAsMovingItThroughANewList)
{
    // A range in which no two polygons share a plane stays where it is; moved through a new list
    // (the first form) it must come out the same, and so must ranges that do have work (a copy
    // of a polygon, a polygon without loops) and ranges behind kept polygons.
    std::mt19937 rng(125);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 60; ++round) {
        MultiLine section = randomSection(rng, 3 + int(rng() % 30), round % 4 == 0);
        for (SingleLine& l : section.lines) l.updateOrientation();
        SingleLine line;
        const int points = round % 7 == 0 ? 2 : 2 + int(rng() % 12);
        for (int k = 0; k < points; ++k)
            line.addPoint({float(k) + 0.2f * unit(rng), 0.3f * float(k % 2) + 0.1f * unit(rng), 0.05f * unit(rng)});
        MultiLine pathLine;
        pathLine.addLine(line);
        const auto swept = buildExtrudedMesh(&section, pathLine, round % 3 == 0 ? 0 : 3, false, 12);
        MoveableMesh source;
        source.assign(*swept);
        switch (round % 6) {
        case 1: source.polygons->push_back((*source.polygons)[rng() % source.polygons->size()]); break;
        case 2: source.polygons->push_back(PolygonData()); break;
        case 3: {
            PolygonData emptyLoop;
            emptyLoop.loops.emplace_back();
            source.polygons->insert(source.polygons->begin() + std::ptrdiff_t(rng() % source.polygons->size()),
                                    emptyLoop);
            break;
        }
        case 4: source.polygons->resize(1); break;
        default: break;
        }
        for (PolygonData& p : *source.polygons) p.triangles.clear();
        const uint32_t first = round % 5 == 0 ? 0u : uint32_t(rng() % (source.polygons->size() + 1));
        MoveableMesh kept, moved;
        kept.assign(source);
        moved.assign(source);
        kept.mergeCoplanarPolygons(first, uint32_t(-1));
        moved.mergeCoplanarPolygons(first, uint32_t(-1), false, true);
        expectSameMesh(kept, moved, "round " + std::to_string(round));
    }
    // Empty and single-polygon lists.
    for (int polygons = 0; polygons < 2; ++polygons) {
        MoveableMesh kept, moved;
        for (MoveableMesh* m : {&kept, &moved}) {
            for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}) m->positions->push_back(p);
            if (polygons) {
                PolygonData tri;
                tri.loops.push_back(FastArray<int>{0, 1, 2});
                m->polygons->push_back(tri);
            }
        }
        kept.mergeCoplanarPolygons(0, uint32_t(-1));
        moved.mergeCoplanarPolygons(0, uint32_t(-1), false, true);
        expectSameMesh(kept, moved, "polygons " + std::to_string(polygons));
    }
}

TEST(SweptMesh, PlanesHandedToTheMergeMatchTheMergeReadingThemOverEdgeCases)
{
    // Sweeps behind polygons already in the mesh, with degenerate sections (a repeated corner,
    // collinear points), one-segment, coincident and closed paths, and a long bent rod whose
    // merge finds every side alone: the same mesh as the merge reading the planes itself.
    std::mt19937 rng(127);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        MultiLine section = randomSection(rng, 3 + int(rng() % 24), round % 5 == 0, round % 3 == 0);
        if (round % 4 == 1) {
            SingleLine& outline = section.lines[0];
            outline.addPoint(outline.vertices.back().position());
        }
        for (SingleLine& l : section.lines) l.updateOrientation();
        SingleLine line;
        const int n = round % 6 == 0 ? 2 : round == 7 ? 400 : 2 + int(rng() % 30);
        for (int k = 0; k < n; ++k) {
            const bool repeat = round % 5 == 2 && k > 0 && rng() % 4 == 0;
            line.addPoint(repeat ? line.vertices.back().position()
                                 : Vector3(float(k), 0.3f * float(k % 2) + 0.05f * unit(rng), 0.02f * unit(rng)));
        }
        line.closed = round % 7 == 3 && n > 3;
        SectionMap map;
        map[0] = &section;
        MoveableMesh given, read;
        for (MoveableMesh* m : {&given, &read}) {
            if (round % 2 == 1) {
                // A polygon before the sweep, in the plane of none of its sides.
                for (const Vector3& p : {Vector3(0, 0, -5), Vector3(1, 0, -5), Vector3(0, 1, -5)})
                    m->positions->push_back(p);
                PolygonData tri;
                tri.loops.push_back(FastArray<int>{0, 1, 2});
                m->polygons->push_back(tri);
            }
        }
        const int caps = int(rng() % 4);
        sweepPathLine(given, map, line, caps, 12);
        sweepPathLine(read, map, line, caps, 12, false, false, true);
        expectSameMesh(given, read, "round " + std::to_string(round));
    }
}
