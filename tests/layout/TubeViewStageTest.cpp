// Bars as tubes: the ring and bend structure of the tube model, and the view stage that moves a
// tube set into the view, cuts it at the hidden-line mesh and clips it at the view plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/BarTubeModel.h"
#include "layout/HiddenLineMesh.h"
#include "layout/TubeSilhouettes.h"
#include "rebar/RebarData.h"
#include "vorn/core/Math.h"
#include "ProjectionFixtures.h"

using namespace zel;
using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector3;

namespace {

MultiLine shapeOf(std::initializer_list<std::pair<Vector3, float>> vertices)
{
    MultiLine shape;
    SingleLine line;
    for (const auto& [p, arc] : vertices)
        line.addPoint(p, arc);
    shape.lines.push_back(line);
    return shape;
}

ProjectionSet tubeOf(const MultiLine& shape, float radius = 0.01f)
{
    return buildBarTubeSet(shape, Vector3::ZERO, radius, Vector3::UNIT_Z, std::nullopt, std::nullopt);
}

size_t occluderQuadCount(const ProjectionSet& set) { return set.occluders.size() / 4; }

void expectNear(const Vector3& got, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, expected.x, tolerance);
    EXPECT_NEAR(got.y, expected.y, tolerance);
    EXPECT_NEAR(got.z, expected.z, tolerance);
}

}  // namespace

TEST(BarTubeModel, StraightBarHasTwoSquareCaps)
{
    ProjectionSet set = tubeOf(shapeOf({{{0, 0, 0}, 0}, {{2, 0, 0}, 0}}));
    ASSERT_EQ(set.chains.size(), 1u);
    ASSERT_EQ(set.chains[0].size(), 2u);
    EXPECT_TRUE(set.bends.empty());
    for (const ProjectionArcPtr& r : set.chains[0]) {
        EXPECT_TRUE(r->flags & ProjectionData_Arc::kEndCap);
        EXPECT_NEAR(std::abs(r->normal.x), 1.0f, 1e-6f);
        EXPECT_NEAR(r->radius, 0.01f, 1e-7f);
    }
}

TEST(BarTubeModel, VertexRules)
{
    struct Case {
        const char* name;
        MultiLine shape;
        size_t rings;
    };
    const float t5 = std::tan(5 * VORN::Math::PI / 180), t10 = std::tan(10 * VORN::Math::PI / 180);
    for (const Case& c : {Case{"0.2 mm from its predecessor", shapeOf({{{0, 0, 0}, 0}, {{0.0002f, 0, 0}, 0}, {{1, 0, 0}, 0}}), 2},
                          Case{"turns by 5 degrees", shapeOf({{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{2, t5, 0}, 0}}), 2},
                          Case{"turns by 10 degrees", shapeOf({{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{2, t10, 0}, 0}}), 3},
                          Case{"arc value under half the chord",
                               shapeOf({{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{2, 1, 0}, 0.3f}, {{2, 2, 0}, 0}}), 4}}) {
        SCOPED_TRACE(c.name);
        ProjectionSet set = tubeOf(c.shape);
        ASSERT_EQ(set.chains.size(), 1u);
        EXPECT_EQ(set.chains[0].size(), c.rings);
        EXPECT_TRUE(set.bends.empty());
    }
}

TEST(BarTubeModel, LBarRingAndBendStructure)
{
    // 90 degree left turn of radius 0.05 between two straight legs; its centre at (0.95, 0.05).
    const float r = 0.05f;
    ProjectionSet set =
        tubeOf(shapeOf({{{0, 0, 0}, 0}, {{1 - r, 0, 0}, 0}, {{1, r, 0}, -r}, {{1, 1, 0}, 0}}), 0.006f);
    ASSERT_EQ(set.chains.size(), 1u);
    const RingChain& chain = set.chains[0];
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0]->flags & 0xC0, ProjectionData_Arc::kEndCap);
    EXPECT_EQ(chain[1]->flags & 0xC0, ProjectionData_Arc::kJoin);
    EXPECT_EQ(chain[2]->flags & 0xC0, ProjectionData_Arc::kJoin);
    EXPECT_EQ(chain[3]->flags & 0xC0, ProjectionData_Arc::kEndCap);
    ASSERT_EQ(set.bends.size(), 1u);
    const ProjectionData_Arc& bend = *set.bends[0];
    expectNear(bend.position, {1 - r, r, 0});
    EXPECT_EQ(bend.radius, -r);
    EXPECT_EQ(bend.tubeRadius, 0.006f);
    // Start ring, the interior points of the arc at 32 per circle (about 8 over a quarter turn), end ring.
    std::vector<Vector3> interior;
    const Vector3 S(1 - r, 0, 0), E(1, r, 0);
    tessellateArcByRadius(S, (E - S).normalisedCopy(), bend.normal, (E - S).length(), -r, 32, interior);
    EXPECT_GE(interior.size(), 7u);
    ASSERT_EQ(bend.rings.size(), interior.size() + 2);
    EXPECT_EQ(bend.rings.front(), chain[1]);
    EXPECT_EQ(bend.rings.back(), chain[2]);
    for (size_t i = 1; i + 1 < bend.rings.size(); ++i) {
        EXPECT_NEAR((bend.rings[i]->position - bend.position).length(), r, 1e-5f);
        EXPECT_FALSE(bend.rings[i]->flags & ProjectionData_Arc::kDrawn);
        EXPECT_TRUE(bend.rings[i]->flags & ProjectionData_Arc::kJoin);
    }
}

TEST(BarTubeModel, LBarFaceOnDrawsNoChordAcrossTheBend)
{
    const float r = 0.05f, tube = 0.006f;
    ProjectionSet set = tubeOf(shapeOf({{{0, 0, 0}, 0}, {{1 - r, 0, 0}, 0}, {{1, r, 0}, -r}, {{1, 1, 0}, 0}}), tube);
    HiddenLineMesh none;
    none.placeTubeInView(set, Matrix4::IDENTITY, Quaternion::IDENTITY, Matrix4::IDENTITY, Quaternion::IDENTITY,
                         Vector3::UNIT_Z, false, false);
    SegmentsByTag segments;
    SectionData section;
    buildSilhouettesAndSections(set, segments, section);
    // Two straight legs, two silhouettes each, plus the two end caps seen edge-on.
    ASSERT_EQ(segments.size(), 1u);
    const std::vector<Vector3>& lines = segments.begin()->second;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const Vector3 mid = (lines[i] + lines[i + 1]) * 0.5f;
        // Nothing cuts the corner: every line lies along a leg or across an end.
        const bool alongBottom = std::abs(mid.y) <= tube + 1e-4f && mid.x <= 1 - r + 1e-4f;
        const bool alongSide = std::abs(mid.x - 1) <= tube + 1e-4f && mid.y >= r - 1e-4f;
        EXPECT_TRUE(alongBottom || alongSide) << mid.x << " " << mid.y;
    }
    EXPECT_EQ(occluderQuadCount(set), 2u);
    // The bend seen face-on: arcs of radius |R| - tube and |R| + tube about its centre.
    ASSERT_EQ(section.arcs.size(), 2u);
    std::vector<float> radii{section.arcs[0].radius, section.arcs[1].radius};
    std::sort(radii.begin(), radii.end());
    EXPECT_NEAR(radii[0], r - tube, 1e-6f);
    EXPECT_NEAR(radii[1], r + tube, 1e-6f);
    for (const SectionData::Arc& arc : section.arcs) {
        expectNear(arc.centre, {1 - r, r, 0});
        float span = arc.endAngle - arc.startAngle;
        if (span < 0)
            span += 2 * VORN::Math::PI;
        EXPECT_NEAR(span, VORN::Math::PI / 2, 1e-4f);
    }
}

TEST(TubeViewStage, StraightBarThroughABox)
{
    test::BoxMesh box;
    HiddenLineMesh mesh;
    mesh.setMesh(&box.points, &box.triangles);
    RebarData bar;
    bar.assignRadius(0.01f);
    bar.getShape() = shapeOf({{{-1, 0.5f, 0.5f}, 0}, {{2, 0.5f, 0.5f}, 0}});
    TubeViewInput input;
    ProjectionSet set = projectBarTube(mesh, bar, input);
    ASSERT_EQ(set.chains.size(), 2u);
    ASSERT_EQ(set.chains[0].size(), 2u);
    ASSERT_EQ(set.chains[1].size(), 2u);
    const ProjectionData_Arc& leftCap = *set.chains[0].back();
    const ProjectionData_Arc& rightCap = *set.chains[1].front();
    expectNear(leftCap.position, {0, 0.5f, 0.5f});
    expectNear(rightCap.position, {1, 0.5f, 0.5f});
    for (const ProjectionData_Arc* cap : {&leftCap, &rightCap}) {
        EXPECT_TRUE(cap->flags & ProjectionData_Arc::kEndCap);
        // In the face's plane, which the view sees edge-on.
        EXPECT_NEAR(std::abs(cap->normal.x), 1.0f, 1e-5f);
        EXPECT_TRUE(cap->flags & ProjectionData_Arc::kEdgeOnCut);
    }

    // Ending exactly on a face: the end ring becomes the cap, no ring is added.
    bar.getShape() = shapeOf({{{-1, 0.5f, 0.5f}, 0}, {{0, 0.5f, 0.5f}, 0}});
    ProjectionSet ending = projectBarTube(mesh, bar, input);
    ASSERT_EQ(ending.chains.size(), 1u);
    ASSERT_EQ(ending.chains[0].size(), 2u);
    EXPECT_TRUE(ending.chains[0].back()->flags & ProjectionData_Arc::kEndCap);

    // Seen along the bar (depth axis x), the cut faces face the viewer: no edge-on mark.
    bar.getShape() = shapeOf({{{-1, 0.5f, 0.5f}, 0}, {{2, 0.5f, 0.5f}, 0}});
    TubeViewInput alongX;
    alongX.viewOrientation = Quaternion(VORN::Radian(VORN::Math::PI / 2), Vector3::UNIT_Y);
    alongX.viewMatrix.makeTransform(Vector3::ZERO, Vector3(1, 1, 1), alongX.viewOrientation);
    alongX.depthAxis = alongX.viewOrientation.Inverse() * Vector3::UNIT_Z;
    ProjectionSet seen = projectBarTube(mesh, bar, alongX);
    ASSERT_EQ(seen.chains.size(), 2u);
    EXPECT_FALSE(seen.chains[0].back()->flags & ProjectionData_Arc::kEdgeOnCut);
}

TEST(TubeViewStage, RotatedMemberCapsUseTheWorldDepthAxis)
{
    // The member is turned a quarter about y: its local z runs along world x through the box.
    test::BoxMesh box;
    HiddenLineMesh mesh;
    mesh.setMesh(&box.points, &box.triangles);
    RebarData bar;
    bar.assignRadius(0.01f);
    bar.getShape() = shapeOf({{{-0.5f, 0.5f, -1}, 0}, {{-0.5f, 0.5f, 2}, 0}});
    TubeViewInput input;
    input.objectOrientation = Quaternion(VORN::Radian(VORN::Math::PI / 2), Vector3::UNIT_Y);
    input.objectMatrix.makeTransform(Vector3::ZERO, Vector3(1, 1, 1), input.objectOrientation);
    // The view's depth axis in the member's own coordinates (world z is local -x or +x).
    input.depthAxis = input.objectOrientation.Inverse() * Vector3::UNIT_Z;
    ProjectionSet set = projectBarTube(mesh, bar, input);
    ASSERT_EQ(set.chains.size(), 2u);
    const ProjectionData_Arc& cap = *set.chains[0].back();
    expectNear(cap.position, {0, 0.5f, 0.5f});
    // The box face x = 0 is seen edge-on in this view.
    EXPECT_TRUE(cap.flags & ProjectionData_Arc::kEdgeOnCut);
    EXPECT_NEAR(std::abs(cap.normal.x), 1.0f, 1e-5f);
    // Its semi-axes lie in the face.
    EXPECT_NEAR(cap.firstAxis.x, 0.0f, 1e-5f);
    EXPECT_NEAR(cap.secondAxis.x, 0.0f, 1e-5f);
}

TEST(TubeViewStage, ClipKeepsOneSide)
{
    // A U-bar whose legs cross the view plane: behind it, its rings form one chain.
    RebarData bar;
    bar.getShape() = shapeOf({{{0, 0, 1}, 0}, {{0, 0, -1}, 0}, {{1, 0, -1}, 0}, {{1, 0, 1}, 0}});
    HiddenLineMesh none;
    TubeViewInput input;
    input.clipAtViewPlane = true;
    ProjectionSet behind = projectBarTube(none, bar, input);
    ASSERT_EQ(behind.chains.size(), 1u);
    EXPECT_EQ(behind.chains[0].size(), 2u);
    input.keepFront = true;
    ProjectionSet front = projectBarTube(none, bar, input);
    ASSERT_EQ(front.chains.size(), 1u);
    EXPECT_EQ(front.chains[0].size(), 2u);
    // A bar wholly in front disappears without keepFront.
    bar.getShape() = shapeOf({{{0, 0, 1}, 0}, {{1, 0, 1}, 0}});
    input.keepFront = false;
    EXPECT_TRUE(projectBarTube(none, bar, input).chains.empty());
}

TEST(TubeViewStage, EdgeOnBendGetsACapAtItsOutermostPoint)
{
    // Down along -y, then a quarter bend (radius 0.1) in the plane x = 0 into the depth (-z).
    const float r = 0.1f;
    RebarData bar;
    bar.getShape() = shapeOf({{{0, 1, 0}, 0}, {{0, r, 0}, 0}, {{0, 0, -r}, -r}, {{0, 0, -1}, 0}});
    HiddenLineMesh none;
    TubeViewInput input;
    ProjectionSet set = projectBarTube(none, bar, input);
    ASSERT_EQ(set.bends.size(), 1u);
    const ProjectionData_Arc& bend = *set.bends[0];
    expectNear(bend.position, {0, r, -r});
    ASSERT_NE(bend.edgeOnSilhouettePoint, nullptr);
    ASSERT_EQ(set.chains.size(), 2u);
    const RingChain& extra = set.chains[1];
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_TRUE(extra[0]->flags & ProjectionData_Arc::kEndCap);
    expectNear(extra[0]->normal, Vector3::UNIT_Z);
    expectNear(*bend.edgeOnSilhouettePoint, extra[0]->position);
    // The outermost point of the bend in the view lies on the bend circle, lowest in y.
    EXPECT_NEAR((extra[0]->position - bend.position).length(), r, 1e-5f);
    EXPECT_NEAR(extra[0]->position.y, 0.0f, 1e-5f);
}

TEST(TubeViewStage, NearlyStraightEdgeOnBendWithOnlyItsEndRings)
{
    // A bend of a few hundredths of a degree in the plane x = 0 whose chord runs in depth, with
    // no interior rings: the middle of its arc decides where the extra cap goes.
    ProjectionSet set;
    auto bend = std::make_shared<ProjectionData_Arc>();
    bend->flags |= ProjectionData_Arc::kBend;
    bend->normal = Vector3::UNIT_X;
    bend->radius = 1;
    bend->tubeRadius = 0.01f;
    bend->startDirection = Vector3(0, -1, -5e-5f).normalisedCopy();
    bend->endDirection = Vector3(0, -1, 5e-5f).normalisedCopy();
    for (const Vector3& d : {bend->startDirection, bend->endDirection}) {
        auto ring = std::make_shared<ProjectionData_Arc>();
        ring->position = d;
        bend->rings.push_back(ring);
    }
    set.bends.push_back(bend);
    HiddenLineMesh none;
    none.placeTubeInView(set, Matrix4::IDENTITY, Quaternion::IDENTITY, Matrix4::IDENTITY, Quaternion::IDENTITY,
                         Vector3::UNIT_Z, false, false);
    ASSERT_EQ(set.chains.size(), 1u);
    ASSERT_EQ(set.chains[0].size(), 1u);
    expectNear(set.chains[0][0]->position, {0, -1, 0});
    ASSERT_NE(bend->edgeOnSilhouettePoint, nullptr);
}
