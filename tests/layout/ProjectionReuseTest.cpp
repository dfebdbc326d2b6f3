// Bar group projections kept within one drawn view: a group projected again through the same view
// with the same options gets what the first projection gave, bit for bit; anything else is
// projected afresh.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ProjectionFixtures.h"
#include "TubeStageSeeds.h"
#include "layout/ProjectionReuseScope.h"

using namespace zel;
using namespace zel::tubetest;

namespace {

std::string projected(RebarBatch& group, const Matrix4& view, const MeshViewOptions& options = {})
{
    HiddenLineMesh mesh;
    return resultText(projectMeshView(mesh, group, view, nullptr, nullptr, options));
}

TEST(ProjectionReuse, SameGroupViewAndOptionsAreTakenAgainAndNothingElseIs)
{
    std::mt19937 random(4040);
    for (int round = 0; round < 6; ++round) {
        const std::shared_ptr<RebarBatch> group = seededGroup(random), other = seededGroup(random);
        const Matrix4 view = seededView(random), turned = seededView(random);
        MeshViewOptions first;
        first.barIndex = 0;
        MeshViewOptions clipped;
        clipped.clipAtViewPlane = true;
        // The plain results, outside every scope.
        const std::string plain[] = {projected(*group, view), projected(*group, turned), projected(*other, view),
                                     projected(*group, view, first), projected(*group, view, clipped)};
        ProjectionReuseScope scope;
        const std::string fresh[] = {projected(*group, view), projected(*group, turned), projected(*other, view),
                                     projected(*group, view, first), projected(*group, view, clipped)};
        EXPECT_EQ(scope.reused, 0u) << round;
        const std::string again[] = {projected(*group, view), projected(*group, turned), projected(*other, view),
                                     projected(*group, view, first), projected(*group, view, clipped)};
        EXPECT_EQ(scope.reused, 5u) << round;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(fresh[i], plain[i]) << round << ' ' << i;
            EXPECT_EQ(again[i], plain[i]) << round << ' ' << i;
        }
    }
}

TEST(ProjectionReuse, GoneGroupsMeshesAndUnsharedGroupsAreProjectedAfresh)
{
    std::mt19937 random(4041);
    const Matrix4 view = seededView(random);
    ProjectionReuseScope scope;
    // A group that has gone, and others made after it (one of them may take its place in memory).
    std::shared_ptr<RebarBatch> group = seededGroup(random);
    const RebarBatch* place = group.get();
    projected(*group, view);
    group.reset();
    for (int i = 0; i < 8; ++i) {
        std::shared_ptr<RebarBatch> next = seededGroup(random);
        ProjectionReuseScope::offOnThisThread = true;
        const std::string plain = projected(*next, view);
        ProjectionReuseScope::offOnThisThread = false;
        EXPECT_EQ(projected(*next, view), plain) << i << (next.get() == place ? " (in the gone group's place)" : "");
        place = next.get();
    }
    EXPECT_EQ(scope.reused, 0u);
    // A hiding mesh: projected afresh each time.
    const std::shared_ptr<RebarBatch> hidden = seededGroup(random);
    const test::BoxMesh body({-0.5f, -0.4f, -0.3f}, {0.5f, 0.45f, 0.05f});
    HiddenLineMesh mesh;
    for (int i = 0; i < 2; ++i)
        projectMeshView(mesh, *hidden, view, &body.points, &body.triangles, {});
    EXPECT_EQ(scope.reused, 0u);
    // A group on the stack, which no shared pointer holds.
    RebarBatch local;
    addSeededBar(local, random, Vector3::ZERO);
    const std::string first = projected(local, view);
    EXPECT_EQ(projected(local, view), first);
    EXPECT_EQ(scope.reused, 0u);
}

}  // namespace
