/*
 * Sweeps sections into the faces of meshes and checks the polygons, vertices and volume that
 * result. A section and a path are built as lines, applied to a box or a stepped solid, and the
 * mesh is then examined; where a sweep must be refused, a snapshot taken beforehand shows that
 * nothing changed. The last test runs random sweeps through two implementations on equal copies of
 * a mesh and expects the same result from both.
 */
#include "geometry/FaceSweeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "MeshBits.h"
#include "MeshFixtures.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"

using namespace zel;
using zel::test::addBox;
using zel::test::addPolygon;
using zel::test::meshVolume;
using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Groove section drawn in the ground plane; its first point is (x1, -0.1).
MultiLine grooveSection(float x0 = -0.1f, float x1 = 0.1f)
{
    // The second coordinate of each point becomes z, so the section lies flat with y = 0.
    SingleLine line;
    for (const Vector2& p : {Vector2(x1, -0.1f), Vector2(x1, 0.1f), Vector2(x0, 0.1f), Vector2(x0, -0.1f)})
        line.addPoint({p.x, 0, p.y});
    line.closed = true;
    MultiLine m;
    m.addLine(line);
    return m;
}

// The line stays open, and a single point is allowed, which the tests use as a malformed path.
MultiLine sweepPath(std::initializer_list<Vector3> points)
{
    SingleLine line;
    for (const Vector3& p : points) line.addPoint(p);
    MultiLine m;
    m.addLine(line);
    return m;
}

// Box 0..2 x 0..1 x 0..2; its top face is polygon 3.
void box(MoveableMesh& mesh)
{
    addBox(mesh, {0, 0, 0}, {2, 1, 2});
    mesh.updatePolygonNormals();
}

// Holds copies of the positions and the polygon loops, so later changes to the mesh do not reach
// it. Normals and bounds are not part of the comparison.
struct Snapshot {
    std::vector<Vector3> positions;
    std::vector<std::vector<std::vector<int>>> loops;
    explicit Snapshot(const MoveableMesh& m) : positions(m.positions->begin(), m.positions->end())
    {
        for (const PolygonData& p : *m.polygons) {
            loops.emplace_back();
            for (const auto& l : p.loops) loops.back().emplace_back(l.begin(), l.end());
        }
    }
    bool operator==(const Snapshot&) const = default;
};

// Turns the faces outward before measuring, and so modifies the mesh; the tests call it last.
double closedVolume(MoveableMesh& mesh)
{
    mesh.updatePolygonNormals();
    mesh.orientPolygonsOutward();
    return meshVolume(mesh);
}

}  // namespace

TEST(FaceSweeps, GrooveFromTheMiddleOfTheTopFace)
{
    MoveableMesh mesh;
    box(mesh);
    MultiLine section = grooveSection();
    // The path starts on the top face at y = 1 and goes down 0.3 into the box.
    ASSERT_TRUE(mesh.sweepIntoFace({{0, &section}}, sweepPath({{1, 1, 1}, {1, 0.7f, 1}})));
    EXPECT_EQ(mesh.polygons->size(), 11u);  // six faces, four groove sides, the groove bottom
    size_t withHole = 0;
    for (const PolygonData& p : *mesh.polygons) {
        // Only the top face should have a second loop, the rim of the groove, whose points must
        // all lie at y = 1.
        if (p.loops.size() != 2) continue;
        ++withHole;
        for (int i : p.loops[1]) EXPECT_NEAR((*mesh.positions)[size_t(i)].y, 1, 1e-6);
    }
    EXPECT_EQ(withHole, 1u);
    // 8 box corners, 4 at the rim and 4 at the groove bottom. Rim points stored twice would raise
    // the count.
    EXPECT_EQ(mesh.positions->size(), 16u);  // welded and compacted
    EXPECT_NEAR(closedVolume(mesh), 4 - 0.2 * 0.2 * 0.3, 1e-4);
}

TEST(FaceSweeps, GrooveAtTheFaceEdgeChangesTheOutline)
{
    MoveableMesh mesh;
    box(mesh);
    // Around a path at x = 0.05 the section runs from x = -0.05 to 0.1.
    MultiLine section = grooveSection(-0.1f, 0.05f);  // reaches 5 cm past the face edge x = 0
    ASSERT_TRUE(mesh.sweepIntoFace({{0, &section}}, sweepPath({{0.05f, 1, 1}, {0.05f, 0.7f, 1}})));
    size_t topFaces = 0;
    for (const PolygonData& p : *mesh.polygons) {
        bool allTop = true;
        // The top face is recognised by its outline lying wholly at y = 1, as its index may have
        // changed.
        for (int i : p.loops[0]) allTop = allTop && std::fabs((*mesh.positions)[size_t(i)].y - 1) < 1e-6f;
        if (!allTop) continue;
        ++topFaces;
        EXPECT_EQ(p.loops.size(), 1u);
        // The 4 corners of the face, 2 points where the groove crosses the edge and 2 inside the
        // face.
        EXPECT_EQ(p.loops[0].size(), 8u);  // a notch in the outline
    }
    EXPECT_EQ(topFaces, 1u);
    // Counts vertices on the edge x = 0, y = 1 near the groove, which crosses it at z = 0.9 and z
    // = 1.1.
    size_t onEdge = 0;
    for (const Vector3& v : *mesh.positions)
        onEdge += std::fabs(v.x) < 1e-6f && std::fabs(v.y - 1) < 1e-6f && std::fabs(v.z - 1) < 0.11f;
    EXPECT_EQ(onEdge, 2u);  // the crossing points lie in the face's plane
}

TEST(FaceSweeps, ExistingHoleIsKept)
{
    MoveableMesh mesh;
    addBox(mesh, {0, 0, 0}, {2, 1, 2});
    // Index of the first of the four vertices added for the hole, which lies well away from the
    // groove.
    const int b = int(mesh.positions->size());
    for (const Vector3& v : {Vector3(0.2f, 1, 0.2f), Vector3(0.4f, 1, 0.2f), Vector3(0.4f, 1, 0.4f), Vector3(0.2f, 1, 0.4f)})
        mesh.positions->push_back(v);
    (*mesh.polygons)[3].loops.push_back({b, b + 1, b + 2, b + 3});
    mesh.updatePolygonNormals();
    MultiLine section = grooveSection();
    ASSERT_TRUE(mesh.sweepIntoFace({{0, &section}}, sweepPath({{1, 1, 1}, {1, 0.7f, 1}})));
    size_t holes = 0;
    // Each loop after the first is a hole, so this adds up holes over all faces: the old one and
    // the groove.
    for (const PolygonData& p : *mesh.polygons) holes += p.loops.size() - 1;
    EXPECT_EQ(holes, 2u);
}

TEST(FaceSweeps, PathOffEveryFace)
{
    MoveableMesh mesh;
    box(mesh);
    MultiLine section = grooveSection();
    // At x = 5 and z = 5 the path misses the box, which ends at 2 in both directions.
    const MultiLine p = sweepPath({{5, 1, 5}, {5, 0.7f, 5}});
    const Snapshot before(mesh);
    EXPECT_FALSE(mesh.sweepIntoFace({{0, &section}}, p));
    EXPECT_EQ(Snapshot(mesh), before);
    // Unlike sweepIntoFace, this still adds the swept body when no face is met: 6 + 4 sides + 2
    // caps = 12.
    ASSERT_TRUE(mesh.attachSweepAsHoles({{0, &section}}, p));
    EXPECT_EQ(mesh.polygons->size(), 12u);  // both caps as polygons of their own, four sides
}

TEST(FaceSweeps, MalformedPathsAndEmptySectionsChangeNothing)
{
    MoveableMesh mesh;
    box(mesh);
    MultiLine section = grooveSection();
    MultiLine twoLines = sweepPath({{1, 1, 1}, {1, 0.7f, 1}});
    twoLines.addLine(twoLines.lines[0]);
    // One snapshot serves all the calls below, since each of them must leave the mesh alone.
    const Snapshot before(mesh);
    for (const MultiLine* p : {&twoLines}) {
        EXPECT_FALSE(mesh.sweepIntoFace({{0, &section}}, *p));
        EXPECT_FALSE(mesh.attachSweepAsHoles({{0, &section}}, *p));
    }
    EXPECT_FALSE(mesh.sweepIntoFace({}, sweepPath({{1, 1, 1}, {1, 0.7f, 1}})));
    EXPECT_FALSE(mesh.attachSweepAsHoles({}, sweepPath({{1, 1, 1}, {1, 0.7f, 1}})));
    // A path of a single point has no direction to sweep along.
    EXPECT_FALSE(mesh.sweepIntoFace({{0, &section}}, sweepPath({{1, 1, 1}})));
    EXPECT_EQ(Snapshot(mesh), before);
}

TEST(FaceSweeps, ThroughHoleAttachedToBothFaces)
{
    MoveableMesh mesh;
    box(mesh);
    MultiLine section = grooveSection();
    // The path runs the full height of the box, so both ends of the sweep lie in faces and become
    // holes there; only the four sides are added to the six faces.
    ASSERT_TRUE(mesh.attachSweepAsHoles({{0, &section}}, sweepPath({{1, 1, 1}, {1, 0, 1}})));
    EXPECT_EQ(mesh.polygons->size(), 10u);
    EXPECT_EQ((*mesh.polygons)[3].loops.size(), 2u);  // top
    EXPECT_EQ((*mesh.polygons)[2].loops.size(), 2u);  // bottom
    // The sweep is joined to the faces by merging equal vertices before the volume is measured.
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    EXPECT_NEAR(closedVolume(mesh), 4 - 0.2 * 0.2 * 1, 1e-4);
}

TEST(FaceSweeps, FailedCutLeavesTheMeshUnchanged)
{
    // A self-crossing face: the polygon set refuses it.
    MoveableMesh mesh;
    // The two diagonals cross at (1, 1, 1), so the outline forms a bow tie.
    for (const Vector3& v : {Vector3(0, 1, 0), Vector3(2, 1, 2), Vector3(2, 1, 0), Vector3(0, 1, 2)})
        mesh.positions->push_back(v);
    addPolygon(mesh, {{0, 1, 2, 3}});
    mesh.updatePolygonNormals();
    MultiLine section = grooveSection(-0.1f, 0.05f);
    const MultiLine p = sweepPath({{1.65f, 1, 1.1f}, {1.65f, 0.7f, 1.1f}});
    // Makes sure a face is found under the first section point, at x = 1.65 + 0.05 and z = 1.1 -
    // 0.1. The refusal below then comes from the cut and not from a path that misses.
    ASSERT_GE(mesh.findPolygonContainingPoint({1.7f, 1, 1}, {0, -1, 0}, 0), 0);
    const Snapshot before(mesh);
    EXPECT_FALSE(mesh.sweepIntoFace({{0, &section}}, p));
    EXPECT_EQ(Snapshot(mesh), before);
}

TEST(FaceSweeps, PointCacheMatchesWithinTenthOfMillimetre)
{
    FacePointCache cache;
    cache.entries.push_back({1, 2, 7});
    cache.entries.push_back({1.00005, 2, 9});
    // Each coordinate is compared by itself, and the first entry that fits wins: the offsets
    // 0.00009 and 0.00005 both pass, although the second entry is nearer.
    EXPECT_EQ(cache.find(1.00009, 1.99995), 7);
    // 0.00014 from the first entry is too far, 0.00009 from the second is not.
    EXPECT_EQ(cache.find(1.00014, 2), 9);
    EXPECT_EQ(cache.find(1.0003, 2), -1);
}

namespace {

// A stepped profile in the x-y plane swept from z = 0 to z = width, as flights make theirs.
std::unique_ptr<MoveableMesh> steppedSolid(std::mt19937& rng, std::vector<Vector3>& profile, float& width)
{
    std::uniform_real_distribution<float> size(0.1f, 0.4f);
    const int steps = std::uniform_int_distribution<int>(1, 5)(rng);
    profile = {{0, -0.2f, 0}, {float(steps) * 0.3f, -0.2f, 0}};
    float x = float(steps) * 0.3f, y = 0;
    for (int k = 0; k < steps; ++k)
        y += size(rng);
    // Walks down the steps from the far end back to x = 0, two points for each. Two steps give x =
    // 0.6, 0.3, 0.3, 0 after the two base points, so a profile has 4 to 12 corners.
    for (int k = 0; k < steps; ++k) {
        profile.emplace_back(x, y, 0.0f);
        x -= 0.3f;
        profile.emplace_back(x, y, 0.0f);
        y -= size(rng) * 0.5f;
    }
    SingleLine line;
    for (const Vector3& p : profile)
        line.addPoint(p);
    line.closed = true;
    MultiLine section, along;
    section.addLine(line);
    width = std::uniform_real_distribution<float>(0.5f, 1.5f)(rng);
    along.addPoint({0, 0, 0});
    along.addPoint({0, 0, width});
    return buildSweptMesh({{0, &section}}, along, 3, true, 12);
}

// Lies in the x-y plane, like the end face of the stepped solid that it is meant for.
MultiLine closedSection(const std::vector<Vector3>& points)
{
    SingleLine line;
    for (const Vector3& p : points)
        line.addPoint({p.x, p.y, 0});
    line.closed = true;
    MultiLine m;
    m.addLine(line);
    return m;
}

// Returns whether the sweep was cut (both forms agreeing).
bool expectSameSweep(const MoveableMesh& source, const std::map<int, MultiLine*>& sections, const MultiLine& along,
                     const std::string& where)
{
    // Each form gets its own copy of the source, so neither sees what the other did.
    MoveableMesh inPlace, throughCopy;
    inPlace.assign(source);
    throughCopy.assign(source);
    const bool a = inPlace.sweepIntoFace(sections, along);
    const bool b = throughCopy.sweepIntoFaceThroughCopy(sections, along);
    EXPECT_EQ(a, b) << where;
    // Compared after a refusal as well, so both forms must also leave the same mesh when they do
    // not cut.
    zel::test::expectSameMesh(inPlace, throughCopy, where, true);
    EXPECT_TRUE(zel::test::sameBits(inPlace.bounds.getMinimum(), throughCopy.bounds.getMinimum())) << where;
    EXPECT_TRUE(zel::test::sameBits(inPlace.bounds.getMaximum(), throughCopy.bounds.getMaximum())) << where;
    return a;
}

}  // namespace

// The sweep cut in place against its first form, which cut a copy of the mesh: blocks fused onto
// the end face of stepped solids (their sections taken from the profile's own corners, at times
// with a second section), and grooves and random sections into the faces of boxes, on and off
// the faces and over their edges.
TEST(FaceSweeps, InPlaceCutMatchesTheCutThroughACopy)
{
    std::mt19937 rng(8128);
    std::uniform_real_distribution<float> unit(0, 1);
    // Indexed by the result of the comparison: 0 counts refused sweeps, 1 those that cut. Each
    // round adds two, 400 in all, and the limits at the end keep the random mix from drifting to
    // one outcome.
    int cut[2] = {0, 0};
    for (int round = 0; round < 200; ++round) {
        const std::string where = "round " + std::to_string(round);
        std::vector<Vector3> profile;
        float width = 0;
        std::unique_ptr<MoveableMesh> solid = steppedSolid(rng, profile, width);
        // A block over the first corners of the profile, or over the whole of it.
        std::vector<Vector3> block;
        // At least three corners, the fewest that enclose an area.
        const size_t corners = std::uniform_int_distribution<size_t>(3, profile.size())(rng);
        for (size_t k = 0; k < corners; ++k)
            block.push_back(profile[k]);
        // In about a quarter of the rounds the block moves 5 cm sideways, so its corners no longer
        // coincide with those of the profile.
        if (rng() % 4 == 0)
            for (Vector3& p : block)
                p.x += 0.05f;
        MultiLine first = closedSection(block);
        std::vector<Vector3> skewed = block;
        // Moves one corner by up to 0.1, so the second section nearly matches the first without
        // being equal to it.
        skewed[0].x -= 0.1f * unit(rng);
        MultiLine second = closedSection(skewed);
        // Holds pointers to the sections above, which must stay alive until the sweep is done.
        std::map<int, MultiLine*> sections{{0, &first}};
        if (rng() % 3 == 0)
            sections[1] = &second;
        // Between 0.05 and 0.35 in either direction: from the end face at z = width, positive
        // leads away from the solid and negative back into it.
        const float g = (rng() % 2 ? 1.0f : -1.0f) * (0.05f + unit(rng) * 0.3f);
        MultiLine along = sweepPath({{0, 0, width}, {0, 0, width + g}});
        ++cut[expectSameSweep(*solid, sections, along, where + " block")];
        // A fatal failure inside a helper only leaves that helper, so the loop has to be ended
        // here.
        if (HasFatalFailure())
            return;

        MoveableMesh boxMesh;
        box(boxMesh);
        MultiLine random = zel::test::randomSection(rng, 3 + int(rng() % 6), rng() % 3 == 0, rng() % 2 == 0);
        MultiLine groove = grooveSection(-0.1f - unit(rng), 0.1f + unit(rng));
        // On the plane of the top face, from -0.1 to 2.1 in x and z while the face spans 0 to 2,
        // so some paths start beside it.
        const Vector3 at(2.2f * unit(rng) - 0.1f, 1, 2.2f * unit(rng) - 0.1f);
        const float depth = 0.05f + 0.5f * unit(rng);
        MultiLine down = sweepPath({at, at - Vector3(0, depth, 0)});
        ++cut[expectSameSweep(boxMesh, {{0, rng() % 2 ? &random : &groove}}, down, where + " box")];
        if (HasFatalFailure())
            return;
    }
    // Both outcomes were met.
    EXPECT_GT(cut[0], 20);
    EXPECT_GT(cut[1], 100);
}
