/*
 * Turns box faces outward, classifies points as inside or outside, and cuts closed meshes with one
 * another, checking the results by signed volume, normals and index lists. Most cases add
 * polygons, call updatePolygonNormals to fill the triangle lists, and then run the operation under
 * test. A positive volume stands for faces that look outward, a negative one for faces that look
 * inward. The cases in which a cut fails also capture stderr, because a failure has to be reported
 * there as well as in the ok flag.
 */
#include "geometry/MeshSolids.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MeshFixtures.h"

using namespace zel;
using zel::test::addBox;
using zel::test::addPolygon;
using zel::test::meshVolume;
using VORN::FastArray;
using VORN::Vector3;

namespace {

// Outward box normals in face order of addBox.
const Vector3 kOutward[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

}  // namespace

TEST(MeshSolids, InwardCubeIsTurnedOutward)
{
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {1, 1, 1}, true);
    mesh.updatePolygonNormals();
    // Held by value: the orientation rewrites the loop in place, and the old order is needed for
    // the comparison further down.
    const FastArray<int> loop0 = (*mesh.polygons)[0].loops[0];
    // The negative volume proves that the box really starts inward, so the +1 afterwards is the
    // work of the orientation.
    EXPECT_NEAR(meshVolume(mesh), -1, 1e-6);
    mesh.orientPolygonsOutward();
    // The query built for the orientation must not stay behind on the mesh.
    EXPECT_EQ(mesh.solidQuery, nullptr);
    EXPECT_NEAR(meshVolume(mesh), 1, 1e-6);
    for (size_t k = 0; k < 6; ++k) {
        // The normal is stored twice, in the polygon and in the mesh-wide array, and both copies
        // have to turn together.
        EXPECT_EQ((*mesh.polygons)[k].normal, kOutward[k]);
        EXPECT_EQ((*mesh.polygonNormals)[k], kOutward[k]);
    }
    // Loops reversed in place, and each polygon's own triangles too.
    const FastArray<int>& now = (*mesh.polygons)[0].loops[0];
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(now[i], loop0[3 - i]);
    const PolygonData& p = (*mesh.polygons)[0];
    // Crossing the edges from the middle corner to the last and to the first gives the winding
    // normal. For (0,0,0), (1,0,0), (0,1,0) that is (-1,1,0) x (-1,0,0) = (0,0,1). Its length does
    // not matter, as the check uses the sign alone.
    const Vector3 n = ((*mesh.positions)[size_t(p.triangles[2])] - (*mesh.positions)[size_t(p.triangles[1])])
                          .crossProduct((*mesh.positions)[size_t(p.triangles[0])] - (*mesh.positions)[size_t(p.triangles[1])]);
    EXPECT_GT(n.dotProduct(kOutward[0]), 0);
}

TEST(MeshSolids, OutwardCubeIsKept)
{
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {2, 1, 3});
    mesh.updatePolygonNormals();
    // Comparing the whole index list is stricter than the volume: a rebuilt or reordered list
    // would give the same 6 = 2 * 1 * 3 and still fail here.
    const std::vector<int> before(mesh.triangles->begin(), mesh.triangles->end());
    mesh.orientPolygonsOutward();
    EXPECT_EQ(std::vector<int>(mesh.triangles->begin(), mesh.triangles->end()), before);
    EXPECT_NEAR(meshVolume(mesh), 6, 1e-5);
}

TEST(MeshSolids, SliverTriangleDecidesNothing)
{
    // The bottom face of an inward box is split into a sliver first and then its real halves.
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {1, 1, 1}, true);
    mesh.updatePolygonNormals();
    const int a = (*mesh.triangles)[0], b = (*mesh.triangles)[1];
    // Corner a appears twice, so the triangle has no area and no direction. trianglePolygons runs
    // parallel to triangles with one entry per index, which is why three owners go in with three
    // corners.
    const int sliver[3] = {a, b, a}, owner[3] = {0, 0, 0};
    // Inserted at the front, the sliver is the first triangle met for polygon 0, ahead of the ones
    // that can decide its side.
    mesh.triangles->insert(mesh.triangles->begin(), sliver, sliver + 3);
    mesh.trianglePolygons->insert(mesh.trianglePolygons->begin(), owner, owner + 3);
    mesh.orientPolygonsOutward();
    EXPECT_EQ((*mesh.polygons)[0].normal, kOutward[0]);
}

TEST(MeshSolids, WithoutTrianglesNothingChanges)
{
    MoveableMesh mesh;
    // updatePolygonNormals is not called here, so the orientation has no triangles to work from
    // and must leave even these inward loops alone.
    addBox(mesh, {0, 0, 0}, {1, 1, 1}, true);
    const FastArray<int> loop = (*mesh.polygons)[0].loops[0];
    mesh.orientPolygonsOutward();
    EXPECT_EQ(std::vector<int>((*mesh.polygons)[0].loops[0].begin(), (*mesh.polygons)[0].loops[0].end()),
              std::vector<int>(loop.begin(), loop.end()));
}

TEST(MeshSolids, PointClassification)
{
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {1, 1, 1});
    mesh.updatePolygonNormals();
    EXPECT_EQ(mesh.classifyPoint({0.5f, 0.5f, 0.5f}), -1);  // no cache yet
    // Before this call even the centre yields -1, the same value as a point outside, so a caller
    // cannot tell a missing query from an outside point.
    mesh.buildSolidQuery();
    EXPECT_EQ(mesh.classifyPoint({0.5f, 0.5f, 0.5f}), 1);
    EXPECT_EQ(mesh.classifyPoint({1.5f, 0.5f, 0.5f}), -1);
    // x = 1 lies in the face itself, which is reported as 0 and not as either side.
    EXPECT_EQ(mesh.classifyPoint({1, 0.5f, 0.5f}), 0);
    mesh.releaseSolidQuery();
    EXPECT_EQ(mesh.solidQuery, nullptr);
}

TEST(MeshSolids, TrianglesWithoutAreaDoNotStopThePointClassification)
{
    // A box and, across the rays a point inside would cast, triangles whose corners lie on one line.
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {1, 1, 1});
    for (const Vector3& axis : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}) {
        // Taken before the three points are added, so b is the index of the first of them.
        const int b = int(mesh.positions->size());
        // t is the coordinate along the axis: for the x axis and t = 0.6 the corner is (0.6, 0.5,
        // 0.5). The triangles thus lie on the lines that leave the centre in the three positive
        // axis directions.
        for (float t : {0.6f, 0.7f, 0.8f})
            mesh.positions->push_back(Vector3(0.5f, 0.5f, 0.5f) + axis * (t - 0.5f));
        addPolygon(mesh, {{b, b + 1, b + 2}});
    }
    mesh.updatePolygonNormals();
    mesh.buildSolidQuery();
    EXPECT_EQ(mesh.classifyPoint({0.5f, 0.5f, 0.5f}), 1);
    // This point is still on the z line, just before the triangle that starts at 0.6.
    EXPECT_EQ(mesh.classifyPoint({0.5f, 0.5f, 0.55f}), 1);
    EXPECT_EQ(mesh.classifyPoint({1.5f, 0.5f, 0.5f}), -1);
}

TEST(MeshSolids, TrianglePolygonEntersSoupAsItsLoop)
{
    MoveableMesh mesh;
    for (const Vector3& v : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)})
        mesh.positions->push_back(v);
    addPolygon(mesh, {{0, 2, 1}});
    addPolygon(mesh, {{0, 1, 3}});
    addPolygon(mesh, {{0, 3, 2}});
    addPolygon(mesh, {{1, 2, 3}});
    mesh.updatePolygonNormals();
    (*mesh.polygons)[3].triangles = FastArray<int>{3, 1, 2};  // a rotated triangle list
    // The triangle list was replaced after updatePolygonNormals, which would otherwise have
    // rebuilt it. The soup must show the loop order 1, 2, 3 and not the rotated 3, 1, 2.
    const cgal::Soup soup = toSurfaceMeshSoup(mesh);
    ASSERT_EQ(soup.polygons.size(), 4u);
    EXPECT_EQ(soup.polygons[3], (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(soup.points.size(), 4u);
}

TEST(MeshSolids, OverlappingCubesIntersectIntoABox)
{
    MoveableMesh a, b;
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1, 1}, {3, 3, 3}, true);  // inward: oriented before the cut
    a.updatePolygonNormals();
    b.updatePolygonNormals();
    const MeshIntersection cut = intersectMeshes(a, b);
    ASSERT_TRUE(cut.ok);
    MoveableMesh& m = *cut.mesh;
    for (const PolygonData& p : *m.polygons) EXPECT_EQ(p.loops.size(), 1u);
    // The cubes span 0 to 2 and 1 to 3 on each axis, so the common part spans 1 to 2 and has
    // volume 1.
    EXPECT_NEAR(m.getBounds().getMinimum().x, 1, 1e-6);
    EXPECT_NEAR(m.getBounds().getMaximum().z, 2, 1e-6);
    m.updatePolygonNormals();
    EXPECT_NEAR(meshVolume(m), 1, 1e-5);
    // The caller's clean-up brings back six faces.
    m.weldVertices();
    m.removeUnusedVertices();
    m.mergeCoplanarByEdges();
    m.updatePolygonNormals();
    EXPECT_EQ(m.polygons->size(), 6u);
    // The magnitude alone is checked, so the facing after the merge is left open.
    EXPECT_NEAR(std::fabs(meshVolume(m)), 1, 1e-5);
}

TEST(MeshSolids, DisjointCubesGiveEmptySuccess)
{
    MoveableMesh a, b;
    addBox(a, {0, 0, 0}, {1, 1, 1});
    addBox(b, {5, 5, 5}, {6, 6, 6});
    a.updatePolygonNormals();
    b.updatePolygonNormals();
    const MeshIntersection cut = intersectMeshes(a, b);
    // No overlap is a valid answer: ok stays true and the mesh exists but is empty, unlike the
    // failure of an open body.
    EXPECT_TRUE(cut.ok);
    EXPECT_TRUE(cut.mesh->positions->empty());
    EXPECT_TRUE(cut.mesh->polygons->empty());
}

TEST(MeshSolids, OpenBodyIsAFailureNotAnEmptyResult)
{
    MoveableMesh a, b;
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1, 1}, {3, 3, 3});
    // This removes the last face, the one at +x, and has to happen before updatePolygonNormals so
    // that the triangles match the five remaining faces.
    b.polygons->pop_back();  // open box
    a.updatePolygonNormals();
    b.updatePolygonNormals();
    testing::internal::CaptureStderr();
    const MeshIntersection cut = intersectMeshes(a, b);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(cut.ok);
    // Even a failed cut hands back a mesh object, so the result can be dereferenced before ok is
    // looked at.
    ASSERT_TRUE(cut.mesh);
    EXPECT_TRUE(cut.mesh->polygons->empty());
    EXPECT_NE(warning.find("intersection failed"), std::string::npos);
    EXPECT_EQ(a.positions->size(), 8u);  // the body itself is untouched apart from orientation
}

TEST(MeshSolids, ToolsAreCutOutInTurnAndAFailedToolIsLeftOut)
{
    // A 4 × 1 × 1 bar; tools: a box through it near each end, and an open box between them.
    auto tools = [](bool openMiddle) {
        std::vector<MoveableMesh> out(3);
        // Inside the bar this box takes 0.5 * 1 * 0.5 = 0.25; in y it reaches past both sides.
        addBox(out[0], {0.5f, -1, 0.25f}, {1.0f, 2, 0.75f});
        addBox(out[1], {1.75f, -1, -1}, {2.25f, 2, 2});
        addBox(out[2], {3.0f, -1, 0.25f}, {3.5f, 2, 0.75f}, true);  // inward: turned before the cut
        if (openMiddle)
            out[1].polygons->pop_back();
        for (MoveableMesh& m : out)
            m.updatePolygonNormals();
        return out;
    };
    // The cut list tells per tool whether it took effect. With the open middle box left out, 4 -
    // 0.25 - 0.25 = 3.5 remains.
    const struct {
        bool openMiddle;
        double volume;
        std::vector<bool> cut;
    } cases[] = {
        // The middle box cuts the bar in two: 4 - 0.25 - 0.5 - 0.25.
        {false, 3.0, {true, true, true}},
        {true, 3.5, {true, false, true}},
    };
    for (const auto& c : cases) {
        MoveableMesh bar;
        addBox(bar, {0, 0, 0}, {4, 1, 1});
        bar.updatePolygonNormals();
        std::vector<MoveableMesh> t = tools(c.openMiddle);
        std::vector<bool> cut;
        testing::internal::CaptureStderr();
        const MeshIntersection result = subtractMeshesInTurn(bar, t, cut);
        const std::string warning = testing::internal::GetCapturedStderr();
        // One failed tool does not fail the whole subtraction: ok holds in both cases, and the
        // lost tool shows in the cut list and the warning.
        ASSERT_TRUE(result.ok) << c.openMiddle;
        EXPECT_EQ(cut, c.cut) << c.openMiddle;
        EXPECT_EQ(warning.empty(), !c.openMiddle) << warning;
        MoveableMesh& m = *result.mesh;
        m.updatePolygonNormals();
        EXPECT_NEAR(meshVolume(m), c.volume, 1e-5) << c.openMiddle;
    }

    // No tool can be cut: not ok, an empty mesh and a warning; no tools at all: the body as a mesh.
    MoveableMesh bar;
    addBox(bar, {0, 0, 0}, {4, 1, 1});
    bar.updatePolygonNormals();
    std::vector<MoveableMesh> open(1);
    addBox(open[0], {1, -1, -1}, {2, 2, 2});
    open[0].polygons->pop_back();
    open[0].updatePolygonNormals();
    std::vector<bool> cut;
    testing::internal::CaptureStderr();
    const MeshIntersection none = subtractMeshesInTurn(bar, open, cut);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("difference failed"), std::string::npos);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.mesh->polygons->empty());
    // The list starts out empty, so the single false entry was written by the failed call.
    EXPECT_EQ(cut, std::vector<bool>{false});
}

TEST(MeshSolids, FarBoxIsOrientedInBoundedWork)
{
    // A box so far along x that its x-faces' probes stay in their own plane: no ray decides them,
    // they count as outside and the faces are kept as they are.
    MoveableMesh mesh;
    // Near 1.2e20 neighbouring floats are 2^43, about 8.8e12, apart, and the two x values are
    // exactly one such step from each other. A small offset added to x is rounded away.
    addBox(mesh, {1.2089845469759826e20f, -0.18f, 0}, {1.2089846349369128e20f, 0, 0.705f}, true);
    mesh.updatePolygonNormals();
    std::vector<uint8_t> outcome;
    orientPolygonsOutwardTelling(mesh, &outcome);
    ASSERT_EQ(outcome.size(), 6u);
    // Entries 4 and 5 are the faces at the smaller and larger x, in the face order of addBox.
    EXPECT_EQ(outcome[4], PolygonTurn::Kept);
    EXPECT_EQ(outcome[5], PolygonTurn::Kept);
    EXPECT_EQ(mesh.solidQuery, nullptr);
}
