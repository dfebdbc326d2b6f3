#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "MeshFixtures.h"
#include "ShapelyOracle.h"
#include "geometry/MoveableMesh.h"

using namespace zel;
using zel::test::addPolygon;
using VORN::FastArray;
using VORN::Quaternion;
using VORN::Vector3;

namespace {

// Unit grid points in the plane y = h (x, z).
int point(MoveableMesh& mesh, float x, float z, float h = 0)
{
    mesh.positions->push_back({x, h, z});
    return int(mesh.positions->size()) - 1;
}

// Quad in y = 0 from (x0, z0) to (x1, z1), wound with normal +Y.
void quad(MoveableMesh& mesh, float x0, float z0, float x1, float z1)
{
    const int a = point(mesh, x0, z0), b = point(mesh, x0, z1), c = point(mesh, x1, z1), d = point(mesh, x1, z0);
    PolygonData poly;
    poly.loops.push_back({a, b, c, d});
    mesh.polygons->push_back(std::move(poly));
}

double loopAreaXZ(const MoveableMesh& mesh, const FastArray<int>& loop)
{
    double a = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const Vector3& p = (*mesh.positions)[size_t(loop[i])];
        const Vector3& q = (*mesh.positions)[size_t(loop[(i + 1) % loop.size()])];
        a += double(p.x) * q.z - double(q.x) * p.z;
    }
    return a / 2;
}

double polygonArea(const MoveableMesh& mesh, const PolygonData& poly)
{
    double a = std::fabs(loopAreaXZ(mesh, poly.loops[0]));
    for (size_t l = 1; l < poly.loops.size(); ++l) a -= std::fabs(loopAreaXZ(mesh, poly.loops[l]));
    return a;
}

}  // namespace

TEST(MeshMerge, SideBySideSquaresUnionToFourPoints)
{
    MoveableMesh mesh;
    quad(mesh, 0, 0, 1, 1);
    quad(mesh, 1, 0, 2, 1);
    mesh.mergeCoplanarPolygons(0, uint32_t(-1));
    ASSERT_EQ(mesh.polygons->size(), 1u);
    const PolygonData& p = (*mesh.polygons)[0];
    ASSERT_EQ(p.loops.size(), 1u);
    EXPECT_EQ(p.loops[0].size(), 4u);
    EXPECT_NEAR(polygonArea(mesh, p), 2.0, 1e-6);
    EXPECT_EQ(mesh.positions->size(), 8u);  // every corner was an existing position
}

TEST(MeshMerge, SideBySideSquaresEdgeMergeKeepsSixPointsReversed)
{
    MoveableMesh mesh;
    quad(mesh, 0, 0, 1, 1);
    quad(mesh, 1, 0, 2, 1);
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    const double before = loopAreaXZ(mesh, (*mesh.polygons)[0].loops[0]);
    mesh.mergeCoplanarByEdges();
    ASSERT_EQ(mesh.polygons->size(), 1u);
    const FastArray<int>& loop = (*mesh.polygons)[0].loops[0];
    EXPECT_EQ(loop.size(), 6u);
    const double after = loopAreaXZ(mesh, loop);
    EXPECT_NEAR(std::fabs(after), 2.0, 1e-6);
    EXPECT_LT(before * after, 0);  // runs opposite to the squares
}

TEST(MeshMerge, SeparateSquaresStayApartInEveryMerge)
{
    for (int variant = 0; variant < 3; ++variant) {
        MoveableMesh mesh;
        quad(mesh, 0, 0, 1, 1);
        quad(mesh, 1.02f, 0, 2, 1);
        if (variant == 0) mesh.mergeCoplanarPolygons(0, uint32_t(-1));
        if (variant == 1) mesh.mergeCoplanarByEdges();
        if (variant == 2) mesh.mergeCoplanarByEdgesSplitOverlaps();
        EXPECT_EQ(mesh.polygons->size(), 2u) << variant;
    }
}

TEST(MeshMerge, GroupingThresholdsOfTheMerges)
{
    // A second unit square hinged on the first one's edge x = 0 and turned by the angle.
    struct Case {
        float degrees;
        bool unionGroups;
        bool edgeGroups;
    } cases[] = {{5, true, true}, {8, true, false}, {9, false, false}};
    for (const Case& c : cases) {
        const float a = c.degrees * float(M_PI) / 180;
        // Union merge: the hinge is lifted by 5e-5, so the plane constants differ by that much.
        MoveableMesh byUnion;
        quad(byUnion, -1, 0, 0, 1);
        const float dy = 5e-5f;
        const int p0 = point(byUnion, 0, 0, dy), p1 = point(byUnion, 0, 1, dy);
        const int p2 = point(byUnion, std::cos(a), 1, dy + std::sin(a)), p3 = point(byUnion, std::cos(a), 0, dy + std::sin(a));
        addPolygon(byUnion, {{p0, p1, p2, p3}});
        byUnion.mergeCoplanarPolygons(0, uint32_t(-1));
        EXPECT_EQ(byUnion.polygons->size(), c.unionGroups ? 1u : 2u) << c.degrees;

        // Edge merge: the hinge positions are shared, so a grouped pair loses its common edge.
        MoveableMesh byEdges;
        quad(byEdges, -1, 0, 0, 1);  // positions 0..3: (-1,0) (-1,1) (0,1) (0,0)
        const int q2 = point(byEdges, std::cos(a), 1, std::sin(a)), q3 = point(byEdges, std::cos(a), 0, std::sin(a));
        addPolygon(byEdges, {{3, 2, q2, q3}});
        byEdges.mergeCoplanarByEdges();
        ASSERT_EQ(byEdges.polygons->size(), c.edgeGroups ? 1u : 2u) << c.degrees;
        if (c.edgeGroups) {
            EXPECT_EQ((*byEdges.polygons)[0].loops[0].size(), 6u);
        }
    }
}

TEST(MeshMerge, TJunctionIsSplitByEdgeMerges)
{
    for (bool overlaps : {false, true}) {
        // A 2 x 1 rectangle below two unit squares that share its top edge's middle point.
        MoveableMesh mesh;
        const int a = point(mesh, 0, 0), b = point(mesh, 2, 0), c = point(mesh, 2, 1), d = point(mesh, 0, 1);
        const int m = point(mesh, 1, 1), e = point(mesh, 0, 2), f = point(mesh, 1, 2), g = point(mesh, 2, 2);
        addPolygon(mesh, {{a, d, c, b}});
        addPolygon(mesh, {{d, e, f, m}});
        addPolygon(mesh, {{m, f, g, c}});
        if (overlaps)
            mesh.mergeCoplanarByEdgesSplitOverlaps();
        else
            mesh.mergeCoplanarByEdges();
        ASSERT_EQ(mesh.polygons->size(), 1u);
        const FastArray<int>& loop = (*mesh.polygons)[0].loops[0];
        EXPECT_NEAR(std::fabs(loopAreaXZ(mesh, loop)), 4.0, 1e-6);
        EXPECT_EQ(std::set<int>(loop.begin(), loop.end()).count(m), 0u);
    }
}

TEST(MeshMerge, OverlappingCollinearEdgesResolvedOnlyBySplitOverlaps)
{
    // Two 1 x 1 squares offset by half along their shared line: no common end point.
    MoveableMesh plain, split;
    for (MoveableMesh* mesh : {&plain, &split}) {
        quad(*mesh, 0, 0, 1, 1);
        const int a = point(*mesh, 0.5f, 1), b = point(*mesh, 0.5f, 2), c = point(*mesh, 1.5f, 2), d = point(*mesh, 1.5f, 1);
        addPolygon(*mesh, {{a, b, c, d}});
        mesh->weldVertices();
        mesh->removeUnusedVertices();
    }
    plain.mergeCoplanarByEdges();
    split.mergeCoplanarByEdgesSplitOverlaps();
    EXPECT_EQ(plain.polygons->size(), 2u);
    ASSERT_EQ(split.polygons->size(), 1u);
    EXPECT_NEAR(std::fabs(loopAreaXZ(split, (*split.polygons)[0].loops[0])), 2.0, 1e-6);
}

TEST(MeshMerge, FrameOfFourQuadsGetsOneHole)
{
    for (int variant = 0; variant < 2; ++variant) {
        MoveableMesh mesh;
        quad(mesh, 0, 0, 3, 1);
        quad(mesh, 0, 2, 3, 3);
        quad(mesh, 0, 1, 1, 2);
        quad(mesh, 2, 1, 3, 2);
        mesh.weldVertices();
        mesh.removeUnusedVertices();
        if (variant == 0)
            mesh.mergeCoplanarPolygons(0, uint32_t(-1));
        else
            mesh.mergeCoplanarByEdges();
        ASSERT_EQ(mesh.polygons->size(), 1u) << variant;
        const PolygonData& p = (*mesh.polygons)[0];
        ASSERT_EQ(p.loops.size(), 2u) << variant;
        EXPECT_NEAR(std::fabs(loopAreaXZ(mesh, p.loops[0])), 9.0, 1e-5) << variant;
        EXPECT_NEAR(std::fabs(loopAreaXZ(mesh, p.loops[1])), 1.0, 1e-5) << variant;
    }
}

TEST(MeshMerge, RangeKeepsEarlierPolygons)
{
    MoveableMesh mesh;
    quad(mesh, 0, 0, 1, 1);
    quad(mesh, 1, 0, 2, 1);
    quad(mesh, 5, 0, 6, 1);
    quad(mesh, 6, 0, 7, 1);
    mesh.mergeCoplanarPolygons(2, 2);
    ASSERT_EQ(mesh.polygons->size(), 3u);
    EXPECT_EQ((*mesh.polygons)[0].loops[0].size(), 4u);
    EXPECT_EQ((*mesh.polygons)[1].loops[0][0], 4);
    EXPECT_NEAR(polygonArea(mesh, (*mesh.polygons)[2]), 2.0, 1e-6);
}

TEST(MeshMerge, UnionWorksFarOutsideTheOldKeyRange)
{
    // Coordinates of 80 m and -40 m: outside what a 16-bit millimetre key holds.
    for (float base : {80.0f, -40.0f, 2000.0f}) {
        MoveableMesh mesh;
        quad(mesh, base, base, base + 1, base + 1);
        quad(mesh, base + 1, base, base + 2, base + 1);
        mesh.mergeCoplanarPolygons(0, uint32_t(-1));
        ASSERT_EQ(mesh.polygons->size(), 1u) << base;
        EXPECT_EQ((*mesh.polygons)[0].loops[0].size(), 4u) << base;
        EXPECT_EQ(mesh.positions->size(), 8u) << base;  // corners matched to existing positions
    }
}

TEST(MeshMerge, SubtractHolesSplitsAtCrossingHole)
{
    MoveableMesh mesh;
    const int a = point(mesh, 0, 0), b = point(mesh, 0, 3), c = point(mesh, 3, 3), d = point(mesh, 3, 0);
    const int h0 = point(mesh, 1, -1), h1 = point(mesh, 2, -1), h2 = point(mesh, 2, 4), h3 = point(mesh, 1, 4);
    PolygonData poly;
    poly.loops.push_back({a, b, c, d});
    poly.loops.push_back({h0, h1, h2, h3});
    poly.updateCentroidAndNormal(*mesh.positions);
    const FastArray<PolygonData> more = poly.subtractHoles(*mesh.positions);
    ASSERT_EQ(more.size(), 1u);
    ASSERT_EQ(poly.loops.size(), 1u);
    EXPECT_EQ(mesh.positions->size(), 12u);  // four crossing points appended
    for (size_t i = 8; i < 12; ++i) {
        const Vector3& p = (*mesh.positions)[i];
        EXPECT_NEAR(p.y, 0, 1e-6);
        EXPECT_TRUE(std::fabs(p.x - 1) < 1e-5 || std::fabs(p.x - 2) < 1e-5);
        EXPECT_TRUE(std::fabs(p.z) < 1e-5 || std::fabs(p.z - 3) < 1e-5);
    }
    EXPECT_NEAR(std::fabs(loopAreaXZ(mesh, poly.loops[0])), 3.0, 1e-5);
    EXPECT_NEAR(std::fabs(loopAreaXZ(mesh, more[0].loops[0])), 3.0, 1e-5);
}

TEST(MeshMerge, SubtractHolesWithoutHolesChangesNothing)
{
    MoveableMesh mesh;
    quad(mesh, 0, 0, 1, 1);
    PolygonData& p = (*mesh.polygons)[0];
    EXPECT_TRUE(p.subtractHoles(*mesh.positions).empty());
    EXPECT_EQ(p.loops[0].size(), 4u);
}

TEST(MeshMerge, PolygonsTouchNeedsTwoContactPoints)
{
    MoveableMesh mesh;
    quad(mesh, 0, 0, 1, 1);
    quad(mesh, 1, 0.25f, 2, 0.75f);  // its left edge lies on the first square's right edge
    quad(mesh, 1, 1, 2, 2);          // only a corner in common
    const auto& p = *mesh.polygons;
    EXPECT_TRUE(polygonsTouch(mesh, p[0], p[1]));
    EXPECT_FALSE(polygonsTouch(mesh, p[0], p[2]));
    EXPECT_TRUE(pointOnOutline(mesh, p[0], {1, 0, 0.5f}));
    EXPECT_FALSE(pointOnOutline(mesh, p[0], {0.5f, 0, 0.5f}));
}

// Union and edge merges of random sets of abutting grid cells (faces of a mesh meet, they do not
// overlap) against the Shapely union: area and the number of holes.
TEST(MeshMerge, MergesMatchShapely)
{
    uint32_t seed = 12345;
    const auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    std::string input;
    std::vector<std::pair<double, size_t>> ours, oursByEdges;
    for (int trial = 0; trial < 40; ++trial) {
        MoveableMesh mesh;
        std::string row;
        const float cell = 0.25f + 0.25f * float(trial % 3);
        const float base = -3 + 0.5f * float(trial % 7);
        // Cells meeting only at a corner are left out: there a hole may be written as a
        // pinched outline or as a touching hole, and both are right.
        bool on[5][5];
        for (bool ok = false; !ok;) {
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) on[i][j] = !(i == 2 && j == 2 && trial % 2 == 0) && next() >= 0.3f;
            ok = true;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    if ((on[i][j] && on[i + 1][j + 1] && !on[i + 1][j] && !on[i][j + 1]) ||
                        (!on[i][j] && !on[i + 1][j + 1] && on[i + 1][j] && on[i][j + 1]))
                        ok = false;
        }
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                if (!on[i][j]) continue;
                const float x0 = base + cell * float(i), z0 = base + cell * float(j);
                quad(mesh, x0, z0, x0 + cell, z0 + cell);
                for (double v : {double(x0), double(z0), double(x0 + cell), double(z0 + cell)})
                    zel::test::putNumber(row, v);
            }
        input += row + "\n";
        mesh.weldVertices();
        mesh.removeUnusedVertices();
        MoveableMesh byEdges;
        byEdges.assign(mesh);
        mesh.mergeCoplanarPolygons(0, uint32_t(-1));
        byEdges.mergeCoplanarByEdges();
        const auto measure = [&](const MoveableMesh& m) {
            double area = 0;
            size_t holes = 0;
            for (const PolygonData& p : *m.polygons) {
                area += polygonArea(m, p);
                holes += p.loops.size() - 1;
            }
            return std::pair<double, size_t>{area, holes};
        };
        ours.push_back(measure(mesh));
        oursByEdges.push_back(measure(byEdges));
    }
    const auto answers = zel::test::runShapely(
        "from shapely.geometry import box\n"
        "for r in rows:\n"
        "    u = unary_union([box(r[i], r[i+1], r[i+2], r[i+3]) for i in range(0, len(r), 4)])\n"
        "    polys = [u] if u.geom_type == 'Polygon' else list(u.geoms)\n"
        "    print(u.area, sum(len(p.interiors) for p in polys))\n",
        input);
    ASSERT_EQ(answers.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(answers[i].size(), 2u);
        EXPECT_NEAR(ours[i].first, answers[i][0], 1e-4) << i;
        EXPECT_EQ(double(ours[i].second), answers[i][1]) << i;
        // The edge merge reaches the same regions by cancelling shared edges.
        EXPECT_NEAR(oursByEdges[i].first, answers[i][0], 1e-4) << i;
        EXPECT_EQ(double(oursByEdges[i].second), answers[i][1]) << i;
    }
}

TEST(MeshMerge, FrameHoleMatchesShapely)
{
    MoveableMesh mesh;
    quad(mesh, 0, 0, 3, 1);
    quad(mesh, 0, 2, 3, 3);
    quad(mesh, 0, 1, 1, 2);
    quad(mesh, 2, 1, 3, 2);
    mesh.mergeCoplanarPolygons(0, uint32_t(-1));
    const auto answers = zel::test::runShapely(
        "from shapely.geometry import box\n"
        "u = unary_union([box(0,0,3,1), box(0,2,3,3), box(0,1,1,2), box(2,1,3,2)])\n"
        "print(u.area, len(u.interiors))\n",
        "");
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(mesh.polygons->size(), 1u);
    EXPECT_NEAR(polygonArea(mesh, (*mesh.polygons)[0]), answers[0][0], 1e-5);
    EXPECT_EQ(double((*mesh.polygons)[0].loops.size() - 1), answers[0][1]);
}

namespace {

// The grouping as a scan of every later polygon for each group in turn: the oracle of the
// hashed grouping (planes taken as the merges take them, from already normalled polygons).
std::vector<CoplanarGroup> scanCoplanarGroups(const FastArray<PolygonData>& polys, const FastArray<Vector3>& positions,
                                              float c)
{
    struct Record {
        int polygon;
        Vector3 n;
        float d;
    };
    const auto coplanar = [c](const Vector3& np, float dp, const Vector3& nq, float dq) {
        if (std::fabs(std::fabs(dp) - std::fabs(dq)) > 1e-4f) return false;
        const float dot = np.dotProduct(nq);
        if (dot > c) return std::fabs(dp - dq) <= 1e-4f;
        if (dot < -c) return std::fabs(dp + dq) <= 1e-4f;
        return false;
    };
    std::vector<Record> records;
    for (size_t k = 0; k < polys.size(); ++k) {
        const PolygonData& poly = polys[k];
        if (poly.loops.empty() || poly.loops[0].empty()) continue;
        records.push_back({int(k), poly.normal, -poly.normal.dotProduct(positions[size_t(poly.loops[0][0])])});
    }
    std::vector<CoplanarGroup> groups;
    std::vector<bool> grouped(records.size(), false);
    for (size_t i = 0; i < records.size(); ++i) {
        if (grouped[i]) continue;
        grouped[i] = true;
        CoplanarGroup g{records[i].n, records[i].d, {records[i].polygon}};
        for (size_t j = i + 1; j < records.size(); ++j)
            if (!grouped[j] && coplanar(g.n, g.d, records[j].n, records[j].d)) {
                grouped[j] = true;
                g.members.push_back(records[j].polygon);
            }
        groups.push_back(std::move(g));
    }
    return groups;
}

// Three points of the plane n.x = d around a random spot, wound either way, as a triangle.
void addTriangleInPlane(MoveableMesh& mesh, const Vector3& n, float d, std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit(0, 1);
    const Vector3 u = n.perpendicular(), v = n.crossProduct(u);
    const Vector3 centre = n * d + u * (unit(rng) * 4) + v * (unit(rng) * 4);
    const int b = int(mesh.positions->size());
    mesh.positions->push_back(centre);
    mesh.positions->push_back(centre + u);
    mesh.positions->push_back(centre + v);
    PolygonData poly;
    poly.loops.push_back(unit(rng) < 0.5f ? FastArray<int>{b, b + 1, b + 2} : FastArray<int>{b, b + 2, b + 1});
    mesh.polygons->push_back(std::move(poly));
}

}  // namespace

TEST(MeshMerge, HashedGroupingMatchesTheScanOfEveryGroup)
{
    // Triangles in a few families of planes: offsets on and around the hash's cell borders
    // (multiples of 1e-3), within and beyond the 1e-4 tolerance of one another, normals within
    // and beyond both merges' cosines, either way round, planes through the origin (d near 0
    // of either sign), and chains where a later polygon matches a later group only.
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> unit(0, 1), tilt(-0.2f, 0.2f), offset(-1.5e-4f, 1.5e-4f);
    for (int round = 0; round < 10; ++round) {
        MoveableMesh mesh;
        for (int k = 0; k < 1500; ++k) {
            Vector3 n = Vector3(0, 1, 0);
            if (unit(rng) < 0.5f) n = Vector3(tilt(rng), 1, tilt(rng)).normalisedCopy();
            if (unit(rng) < 0.3f) n = Vector3(1, tilt(rng), 0).normalisedCopy();
            const float d = 1e-3f * float(rng() % 7) + (unit(rng) < 0.7f ? offset(rng) : 0.0f) +
                            (unit(rng) < 0.2f ? 2.5f : 0.0f);
            addTriangleInPlane(mesh, n, d, rng);
        }
        for (float c : {0.99f, 0.9912735f}) {
            FastArray<PolygonData> polys = *mesh.polygons;
            const std::vector<CoplanarGroup> groups = groupCoplanar(polys, *mesh.positions, 0, c);
            const std::vector<CoplanarGroup> expected = scanCoplanarGroups(polys, *mesh.positions, c);
            ASSERT_EQ(groups.size(), expected.size());
            // The groups with their members in one array: the same groups, runs and planes.
            CoplanarGroups flat;
            groupCoplanarFlat(polys, *mesh.positions, 0, c, flat);
            ASSERT_EQ(flat.groups.size(), expected.size());
            for (size_t g = 0; g < flat.groups.size(); ++g) {
                const CoplanarGroups::Group& run = flat.groups[g];
                ASSERT_LE(size_t(run.begin) + run.count, flat.members.size());
                EXPECT_EQ(std::vector<int>(flat.members.begin() + run.begin, flat.members.begin() + run.begin + run.count),
                          expected[g].members)
                    << round << " " << g;
                EXPECT_EQ(std::memcmp(&run.d, &expected[g].d, sizeof(float)), 0);
                EXPECT_EQ(std::memcmp(&run.n, &groups[g].n, sizeof(Vector3)), 0);
            }
            size_t shared = 0;
            for (size_t g = 0; g < groups.size(); ++g) {
                EXPECT_EQ(groups[g].members, expected[g].members) << round << " " << g;
                EXPECT_EQ(groups[g].d, expected[g].d);
                shared += groups[g].members.size() > 1 ? 1 : 0;
            }
            EXPECT_GT(shared, 5u);
            EXPECT_GT(groups.size(), 20u);
        }
    }
}

TEST(MeshMerge, HashedGroupingKeepsCellsOfOneTagApart)
{
    // Planes near the origin and planes over 4000 km out whose |d| cells share their low 32
    // bits (the hash's tag), in lists small enough for the table to stay in the cache and large
    // enough for it to be fetched ahead: the same groups as the scan, with and without tilted
    // normals, either winding, repeated planes and planes on cell borders.
    std::mt19937 rng(127);
    std::uniform_real_distribution<float> unit(0, 1), tilt(-0.2f, 0.2f);
    const float far[] = {4294967.5f, 4294968.0f, 4294968.5f, 4294969.0f};
    for (int count : {1, 2, 300, 6000}) {
        MoveableMesh mesh;
        for (int k = 0; k < count; ++k) {
            Vector3 n = Vector3(0, 1, 0);
            if (unit(rng) < 0.2f) n = Vector3(tilt(rng), 1, tilt(rng)).normalisedCopy();
            float d = 2.0f * unit(rng);
            if (unit(rng) < 0.3f) d = 1e-3f * float(rng() % 2000);
            if (unit(rng) < 0.4f) d = far[rng() % 4];
            if (unit(rng) < 0.5f) d = -d;
            addTriangleInPlane(mesh, n, d, rng);
        }
        for (float c : {0.99f, 0.9912735f}) {
            FastArray<PolygonData> polys = *mesh.polygons;
            const std::vector<CoplanarGroup> groups = groupCoplanar(polys, *mesh.positions, 0, c);
            const std::vector<CoplanarGroup> expected = scanCoplanarGroups(polys, *mesh.positions, c);
            ASSERT_EQ(groups.size(), expected.size()) << count;
            for (size_t g = 0; g < groups.size(); ++g) {
                EXPECT_EQ(groups[g].members, expected[g].members) << count << " " << g;
                EXPECT_EQ(std::memcmp(&groups[g].d, &expected[g].d, sizeof(float)), 0);
                EXPECT_EQ(std::memcmp(&groups[g].n, &expected[g].n, sizeof(Vector3)), 0);
            }
            CoplanarGroups flat;
            groupCoplanarFlat(polys, *mesh.positions, 0, c, flat);
            ASSERT_EQ(flat.groups.size(), expected.size()) << count;
            for (size_t g = 0; g < flat.groups.size(); ++g) {
                const CoplanarGroups::Group& run = flat.groups[g];
                EXPECT_EQ(std::vector<int>(flat.members.begin() + run.begin, flat.members.begin() + run.begin + run.count),
                          expected[g].members)
                    << count << " " << g;
            }
        }
    }
}
