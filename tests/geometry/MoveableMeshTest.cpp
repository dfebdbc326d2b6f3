/*
 * Checks the mesh container on small shapes worked out by hand and, for edge sorting and welding,
 * on random data against a slower reference. The loops of the polygons are the source, from which
 * updatePolygonNormals derives normals, triangles, their owners and the edge list. Several cases
 * therefore call it first and read the derived arrays afterwards. Index lists are compared
 * exactly, since their order is part of what is promised. The random cases use fixed seeds, so a
 * failing round can be repeated.
 */
#include "geometry/MoveableMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "MeshFixtures.h"

using namespace zel;
using zel::test::addBox;
using zel::test::addPolygon;
using VORN::FastArray;
using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector3;

namespace {

std::vector<int> toVector(const FastArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }

// The tolerance applies to each component on its own, not to the distance between the points.
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(MoveableMesh, NewMeshIsEmptyWithNullBox)
{
    MoveableMesh mesh;
    EXPECT_TRUE(mesh.getBounds().isNull());
    EXPECT_TRUE(mesh.positions->empty());
    EXPECT_TRUE(mesh.polygons->empty());
    // Computing the box of no points must leave it null and not produce a box around the origin.
    mesh.computeBounds();
    EXPECT_TRUE(mesh.getBounds().isNull());
}

TEST(MoveableMesh, ArraysStaySharedAcrossClearAndAssign)
{
    MoveableMesh a, b;
    addBox(b, {0, 0, 0}, {1, 2, 3});
    // Pointers taken before the assignment: assign and clear have to refill the arrays behind
    // them, not replace the arrays. A holder then sees 8 points after assign and none after clear.
    const auto heldPositions = a.positions;
    const auto heldPolygons = a.polygons;
    a.assign(b);
    EXPECT_EQ(heldPositions.get(), a.positions.get());
    EXPECT_EQ(heldPositions->size(), 8u);
    EXPECT_EQ(heldPolygons->size(), 6u);
    EXPECT_EQ(a.getBounds(), b.getBounds());
    a.clear();
    EXPECT_TRUE(heldPositions->empty());
    EXPECT_TRUE(a.getBounds().isNull());
    // The contents were copied and not shared, so emptying a leaves b with its points.
    EXPECT_EQ(b.positions->size(), 8u);
}

TEST(MoveableMesh, LoopNormalFollowsFirstUsableCorner)
{
    FastArray<Vector3> p{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Counterclockwise seen from +z gives +z, and the reversed loop below gives -z.
    EXPECT_EQ(PolygonData::computeLoopNormal(FastArray<int>{0, 1, 2, 3}, p), Vector3(0, 0, 1));
    EXPECT_EQ(PolygonData::computeLoopNormal(FastArray<int>{3, 2, 1, 0}, p), Vector3(0, 0, -1));
    // A first triple on one line is passed over.
    FastArray<Vector3> q{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    // Corners 0, 1, 2 lie on the x axis and give no direction; the next triple, 1, 2, 3, turns
    // from +x to +y and gives +z.
    EXPECT_EQ(PolygonData::computeLoopNormal(FastArray<int>{0, 1, 2, 3}, q), Vector3(0, 0, 1));
    // All points within 1 mm: no normal.
    FastArray<Vector3> tiny{{0, 0, 0}, {0.0005f, 0, 0}, {0.0005f, 0.0005f, 0}};
    EXPECT_EQ(PolygonData::computeLoopNormal(FastArray<int>{0, 1, 2}, tiny), Vector3::ZERO);
}

TEST(MoveableMesh, QuadrilateralSplitsAlongFirstDiagonalEvenWhenConcave)
{
    // Concave at point 3: earcut would choose the other diagonal.
    FastArray<Vector3> p{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1.8f, 0.2f, 0}};
    PolygonData poly;
    poly.loops.push_back({0, 1, 2, 3});
    poly.updateCentroidAndNormal(p);
    poly.triangulate(p);
    // The split runs from 0 to 2 regardless of shape. Here the second triangle is wound the other
    // way and lies over the first: the signed areas 2 and -1.6 add up to the true 0.4.
    EXPECT_EQ(toVector(poly.triangles), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    // The centroid is the mean of the corners and not of the area: (0 + 2 + 2 + 1.8) / 4 = 1.45
    // and (0 + 0 + 2 + 0.2) / 4 = 0.55.
    expectNear(poly.centroid, Vector3(1.45f, 0.55f, 0));
}

TEST(MoveableMesh, SquareWithHoleTriangulatesTheRing)
{
    MoveableMesh mesh;
    for (const Vector3& v : {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(0, 0, 4),
                             Vector3(1, 0, 1), Vector3(1, 0, 3), Vector3(3, 0, 3), Vector3(3, 0, 1)})
        mesh.positions->push_back(v);
    // The first loop is the outline and the second the hole, wound the opposite way: 0, 3, 2 turns
    // from z to x and gives +y, while 4, 7, 6 turns from x to z.
    addPolygon(mesh, {{0, 3, 2, 1}, {4, 7, 6, 5}});
    mesh.updatePolygonNormals();
    ASSERT_EQ(mesh.polygonNormals->size(), 1u);
    expectNear((*mesh.polygonNormals)[0], Vector3(0, 1, 0));
    EXPECT_EQ(mesh.triangles->size(), mesh.trianglePolygons->size());
    for (int k : *mesh.trianglePolygons) EXPECT_EQ(k, 0);
    double area = 0;
    const auto& t = *mesh.triangles;
    const auto& p = *mesh.positions;
    // The shape lies in y = 0, so the y component of the cross product holds the whole area.
    // Absolute values are summed, so triangles that overlap or cover the hole would push the total
    // above 16 - 4 = 12.
    for (size_t k = 0; k < t.size(); k += 3)
        area += 0.5 * std::fabs((p[size_t(t[k + 1])] - p[size_t(t[k])]).crossProduct(p[size_t(t[k + 2])] - p[size_t(t[k])]).y);
    EXPECT_NEAR(area, 12.0, 1e-5);
    // Two indices per edge make 16; the diagonals that the triangulation adds inside the ring are
    // not edges.
    EXPECT_EQ(mesh.edges->size(), 16u);  // four outer, four inner edges
}

TEST(MoveableMesh, EdgeListOrderedByLargerThenSmallerIndex)
{
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {1, 1, 1});
    mesh.updatePolygonNormals();
    const auto& e = *mesh.edges;
    ASSERT_EQ(e.size(), 24u);  // twelve edges once each
    // The bound leaves room to read the following pair at k + 2 and k + 3.
    for (size_t k = 0; k + 2 < e.size(); k += 2) {
        EXPECT_LT(e[k], e[k + 1]);
        // The order is strict, so this also rules out an edge listed twice.
        EXPECT_TRUE(e[k + 1] < e[k + 3] || (e[k + 1] == e[k + 3] && e[k] < e[k + 2]));
    }
}

TEST(MoveableMesh, EdgeListHoldsIndicesAbove65535)
{
    MoveableMesh mesh;
    mesh.positions->resize(70000);
    (*mesh.positions)[0] = {0, 0, 0};
    (*mesh.positions)[65536] = {1, 0, 0};
    (*mesh.positions)[69999] = {0, 1, 0};
    addPolygon(mesh, {{0, 65536, 69999}});
    mesh.buildEdgeList();
    // Indices cut to 16 bits would turn 65536 into 0. The list also shows the order: larger index
    // first, then the smaller one, so 0-69999 comes before 65536-69999. It is built from the loops
    // alone, without updatePolygonNormals.
    EXPECT_EQ(toVector(*mesh.edges), (std::vector<int>{0, 65536, 0, 69999, 65536, 69999}));
}

// The edge list sorted byte by byte is the one std::sort gives, over random loops: none, empty
// loops, single points, repeated edges, few and many polygons, indices past 65535 and past
// 2^24, and negative ones.
TEST(MoveableMesh, EdgeListSortedByBytesIsTheSortedOne)
{
    std::mt19937 rng(2718);
    for (int round = 0; round < 3000; ++round) {
        // Small ranges make repeated edges likely, while 1 << 26 reaches indices that need the
        // fourth byte.
        const int range = std::vector<int>{4, 40, 1000, 70000, 1 << 26}[rng() % 5];
        MoveableMesh fast, slow;
        // One round in ten has no polygons; the others draw up to 7 or up to 119.
        const int polygons = rng() % 10 == 0 ? 0 : int(rng() % (rng() % 2 ? 8 : 120));
        for (int p = 0; p < polygons; ++p) {
            PolygonData poly;
            const int loops = int(rng() % 4);
            for (int l = 0; l < loops; ++l) {
                FastArray<int> loop;
                const int size = int(rng() % 9);
                for (int k = 0; k < size; ++k) {
                    int index = int(rng() % uint32_t(range));
                    if (rng() % 50 == 0) index = -1 - int(rng() % 3);
                    // Repeating the previous index makes an edge that starts and ends at the same
                    // point.
                    if (!loop.empty() && rng() % 6 == 0) index = loop.back();
                    loop.push_back(index);
                }
                poly.loops.push_back(std::move(loop));
            }
            fast.polygons->push_back(poly);
            slow.polygons->push_back(std::move(poly));
        }
        // Left from before: the list is replaced.
        fast.edges->push_back(7);
        slow.edges->push_back(7);
        fast.buildEdgeList();
        // The flag selects the std::sort path, which serves as the reference.
        slow.buildEdgeList(true);
        ASSERT_EQ(toVector(*fast.edges), toVector(*slow.edges)) << "round " << round;
    }
}

TEST(MoveableMesh, WeldMergesWithinTenthOfMillimetreKeepingEarlierIndex)
{
    // second is the place of vertex 3, next to vertex 1 at (1, 0, 0). An offset of 0.00005 on each
    // axis is joined, while 0.0002 on a single axis is not.
    struct Case {
        Vector3 second;
        bool welded;
    } cases[] = {
        {{1.00005f, 0.00005f, 0.00005f}, true},
        {{1.0002f, 0, 0}, false},
        {{1, 0, 0.0002f}, false},
    };
    for (const Case& c : cases) {
        MoveableMesh mesh;
        for (const Vector3& v : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), c.second, Vector3(2, 0, 0)})
            mesh.positions->push_back(v);
        addPolygon(mesh, {{0, 1, 2}});
        addPolygon(mesh, {{3, 4, 2}});
        mesh.updatePolygonNormals();
        mesh.weldVertices();
        // Welding redirects loop indices and leaves the positions standing; removing the unused
        // ones is a separate step.
        EXPECT_EQ(mesh.positions->size(), 5u);
        EXPECT_EQ((*mesh.polygons)[1].loops[0][0], c.welded ? 1 : 3);
        // A weld that joined something drops the edges and the polygon's triangles, which would
        // still name the old indices. They have to be rebuilt before use, whereas a weld that
        // joined nothing keeps them.
        EXPECT_EQ(mesh.edges->empty(), c.welded);
        EXPECT_EQ((*mesh.polygons)[1].triangles.empty(), c.welded);
    }
}

namespace {

// The weld as a scan of every representative in order: the oracle of the hashed weld. Returns
// the target of each position (-1: a representative).
std::vector<int> scanWeldTargets(const MoveableMesh::Positions& p)
{
    std::vector<int> representatives;
    std::vector<int> target(p.size(), -1);
    for (size_t i = 0; i < p.size(); ++i) {
        // A point is compared with representatives and not with points already joined, so chains
        // do not spread. With x at 0, 0.00008 and 0.00016 the second joins the first, but the
        // third is too far from the first and becomes a representative itself.
        for (int r : representatives) {
            const Vector3& q = p[size_t(r)];
            // The tolerance is per axis, a box and not a sphere. A NaN difference, which also
            // comes from infinity minus infinity, fails the comparison, so such points join
            // nothing.
            if (std::fabs(q.x - p[i].x) <= 1e-4f && std::fabs(q.y - p[i].y) <= 1e-4f &&
                std::fabs(q.z - p[i].z) <= 1e-4f) {
                target[i] = r;
                // Stopping at the first hit makes the lowest index the target.
                break;
            }
        }
        if (target[i] < 0) representatives.push_back(int(i));
    }
    return target;
}

}  // namespace

TEST(MoveableMesh, HashedWeldJoinsTheRepresentativesAScanJoins)
{
    // Clusters of points closer and farther than the tolerance, on and across the hash's cell
    // borders (multiples of 2.5e-4) and around zero, chains (a within tolerance of b, b of c,
    // not a of c), far coordinates where floats are coarser than the tolerance, and non-finite
    // ones.
    std::mt19937 rng(31);
    // The jitter reaches 1.6e-4, past the tolerance of 1e-4, so near points are sometimes joined
    // and sometimes just missed.
    std::uniform_real_distribution<float> coord(-0.01f, 0.01f), jitter(-1.6e-4f, 1.6e-4f), unit(0, 1);
    std::uniform_int_distribution<int> cellBorder(-40, 40);
    for (int round = 0; round < 20; ++round) {
        MoveableMesh mesh;
        auto& p = *mesh.positions;
        const int n = 3000;
        for (int i = 0; i < n; ++i) {
            const float pick = unit(rng);
            Vector3 v;
            // The empty test has to come first, because the next branch takes a remainder by the
            // number of points so far.
            if (p.empty() || pick < 0.2f) {
                v = Vector3(coord(rng), coord(rng), coord(rng));
            } else if (pick < 0.6f) {
                // Starting from an earlier point, which may itself be a shifted one, is what
                // builds the chains.
                v = p[size_t(rng() % p.size())] + Vector3(jitter(rng), jitter(rng), jitter(rng));
            } else if (pick < 0.8f) {
                // About half of these points sit exactly on the x border and the rest are shifted
                // off it, while y moves in steps as large as the tolerance.
                v = Vector3(2.5e-4f * float(cellBorder(rng)), 1e-4f * float(cellBorder(rng)), 0) +
                    Vector3(jitter(rng), 0, 0) * (unit(rng) < 0.5f ? 0.0f : 1.0f);
            } else if (pick < 0.95f) {
                // At 1e6 neighbouring floats are 0.0625 apart, so the four x values are direct
                // neighbours and still far beyond the tolerance: just equal points can join.
                v = Vector3(1e6f + float(rng() % 4) * 0.0625f, -3e7f, 1e12f * float(rng() % 2));
            } else {
                const float odd[] = {NAN, INFINITY, -INFINITY, 3e38f};
                v = Vector3(odd[rng() % 4], 0, odd[rng() % 4]);
            }
            p.push_back(v);
        }
        for (int i = 0; i + 2 < n; i += 3) addPolygon(mesh, {{i, i + 1, i + 2}});
        // p refers to the mesh's own positions, so the expected targets are worked out before the
        // weld runs.
        const std::vector<int> target = scanWeldTargets(p);
        std::vector<std::vector<int>> expected;
        for (const PolygonData& poly : *mesh.polygons) {
            std::vector<int> loop;
            for (int i : poly.loops[0]) loop.push_back(target[size_t(i)] >= 0 ? target[size_t(i)] : i);
            expected.push_back(loop);
        }
        mesh.weldVertices();
        size_t welded = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(toVector((*mesh.polygons)[k].loops[0]), expected[k]) << round << " " << k;
            // Polygon k was made from points 3k to 3k + 2, so a differing index means that the
            // corner was joined.
            for (size_t c = 0; c < 3; ++c) welded += expected[k][c] != int(3 * k + c) ? 1 : 0;
        }
        // More than 750 of the 3000 corners must have been joined; otherwise the comparison would
        // say little about welding.
        EXPECT_GT(welded, size_t(n / 4));
    }
}

TEST(MoveableMesh, RemoveUnusedMovesHighestIntoLowestFreeSlot)
{
    MoveableMesh mesh;
    // The square in y marks where a point came from: (6, 36) can only be old point 6.
    for (int i = 0; i < 7; ++i) mesh.positions->push_back({float(i), float(i * i), 0});
    addPolygon(mesh, {{0, 2, 6, 5}});  // 1, 3 and 4 unused
    mesh.removeUnusedVertices();
    ASSERT_EQ(mesh.positions->size(), 4u);
    // Four points stay, so slots 0 to 3 are kept. Point 6 moves into slot 1, then 5 into slot 3,
    // and the loop 0, 2, 6, 5 becomes 0, 2, 1, 3.
    EXPECT_EQ(toVector((*mesh.polygons)[0].loops[0]), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ((*mesh.positions)[1], Vector3(6, 36, 0));
    EXPECT_EQ((*mesh.positions)[3], Vector3(5, 25, 0));
}

TEST(MoveableMesh, AppendTranslatesPositionsAndBoxButNotNormals)
{
    MoveableMesh a, b;
    addBox(b, {0, 0, 0}, {1, 1, 1});
    b.updatePolygonNormals();
    addBox(a, {5, 5, 5}, {6, 6, 6});
    a.updatePolygonNormals();
    Matrix4 shift = Matrix4::IDENTITY;
    shift.setTrans({10, 0, 0});
    a.append(b, &shift);
    EXPECT_EQ(a.positions->size(), 16u);
    EXPECT_EQ(a.polygons->size(), 12u);
    expectNear((*a.positions)[8], Vector3(10, 0, 0));
    // The old box spans 5 to 6 on each axis and the shifted one 10 to 11 in x and 0 to 1 in y and
    // z, which together give (5, 0, 0) to (11, 6, 6).
    expectNear(a.getBounds().getMinimum(), Vector3(5, 0, 0));
    expectNear(a.getBounds().getMaximum(), Vector3(11, 6, 6));
    for (size_t k = 0; k < 6; ++k) expectNear((*a.polygonNormals)[6 + k], (*b.polygonNormals)[k]);
    // Everything appended is renumbered: polygon 5 of b becomes 6 + 5 = 11, its indices grow by
    // the 8 points of a, and its triangles start after the 6 * 2 * 3 = 36 indices already there.
    EXPECT_EQ((*a.trianglePolygons)[a.trianglePolygons->size() - 1], 11);
    EXPECT_EQ((*a.triangles)[36], (*b.triangles)[0] + 8);
    EXPECT_EQ((*a.polygons)[6].loops[0][0], (*b.polygons)[0].loops[0][0] + 8);
}

TEST(MoveableMesh, AppendRotatesNormalsWithRotation)
{
    MoveableMesh a, b;
    addBox(b, {0, 0, 0}, {1, 1, 1});
    b.updatePolygonNormals();
    Matrix4 turn(Quaternion(VORN::Radian(VORN::Math::HALF_PI), Vector3::UNIT_Y));
    a.append(b, &turn);
    for (size_t k = 0; k < 6; ++k) {
        const Vector3 expected = Quaternion(VORN::Radian(VORN::Math::HALF_PI), Vector3::UNIT_Y) * (*b.polygonNormals)[k];
        expectNear((*a.polygonNormals)[k], expected);
    }
    // A quarter turn about y takes (x, y, z) to (z, y, -x), so the z range becomes -1 to 0. The
    // target was empty, and its null box must add nothing.
    expectNear(a.getBounds().getMinimum(), Vector3(0, 0, -1));
    expectNear(a.getBounds().getMaximum(), Vector3(1, 1, 0));
}

TEST(MoveableMesh, AppendOfEmptyMeshChangesNothing)
{
    MoveableMesh a, b;
    addBox(a, {0, 0, 0}, {1, 1, 1});
    a.append(b);
    EXPECT_EQ(a.positions->size(), 8u);
}

TEST(MoveableMesh, PolygonsOnPlaneEitherOrientationWithinTenthOfMillimetre)
{
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {1, 1, 1});
    mesh.updatePolygonNormals();
    // Faces x = 0 (index 4) and x = 1 (index 5).
    EXPECT_EQ(mesh.findPolygonsOnPlane({0, 0.5f, 0.5f}, Vector3::UNIT_X, 0), (std::vector<int>{4}));
    EXPECT_EQ(mesh.findPolygonsOnPlane({0, 0.5f, 0.5f}, Vector3::NEGATIVE_UNIT_X, 0), (std::vector<int>{4}));
    EXPECT_EQ(mesh.findPolygonsOnPlane({0.00005f, 0.5f, 0.5f}, Vector3::UNIT_X, 0), (std::vector<int>{4}));
    EXPECT_TRUE(mesh.findPolygonsOnPlane({0.0002f, 0.5f, 0.5f}, Vector3::UNIT_X, 0).empty());
    // The last argument moves the plane along its normal: from x = 0 by 1 to x = 1, where the
    // opposite face lies.
    EXPECT_EQ(mesh.findPolygonsOnPlane({0, 0.5f, 0.5f}, Vector3::UNIT_X, 1), (std::vector<int>{5}));
}

TEST(MoveableMesh, PolygonContainingPoint)
{
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {1, 1, 1});
    mesh.updatePolygonNormals();
    EXPECT_EQ(mesh.findPolygonContainingPoint({1, 0.5f, 0.5f}, Vector3::UNIT_X, 0), 5);
    EXPECT_EQ(mesh.findPolygonContainingPoint({1, 1, 0.5f}, Vector3::UNIT_X, 0), 5);  // on the edge
    // The point lies in the plane of the face but beyond its outline, so no polygon is found.
    EXPECT_EQ(mesh.findPolygonContainingPoint({1, 2, 0.5f}, Vector3::UNIT_X, 0), -1);
    EXPECT_EQ(mesh.findPolygonContainingPoint({0.5f, 0.5f, 1}, Vector3::UNIT_Z, 0), 1);
}

TEST(MoveableMesh, TwoDPointsSharedByCopies)
{
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {2, 1, 1});
    mesh.updatePolygonNormals();
    // Polygon 3 is the face at y = 1, which measures 2 in x and 1 in z.
    PolygonData& top = (*mesh.polygons)[3];
    top.update2DPoints(*mesh.positions);
    PolygonData copy = top;
    ASSERT_TRUE(copy.points2D);
    EXPECT_EQ(copy.points2D.get(), top.points2D.get());
    ASSERT_EQ(top.points2D->loops2D.size(), 1u);
    for (const auto& p : top.points2D->loops2D[0]) {
        // About the centre the corners are at 1 and 0.5 in absolute value, so the sum is 1.5
        // whichever axis comes first and whatever its sign.
        EXPECT_NEAR(std::fabs(p.x) + std::fabs(p.y), 1.5f, 1e-5f);  // corners of 2 x 1 about the centre
    }
    top.loops.clear();
    // With no loops left the 2D points are dropped, not kept from the former outline.
    top.update2DPoints(*mesh.positions);
    EXPECT_FALSE(top.points2D);
}
