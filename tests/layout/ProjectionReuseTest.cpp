// Bar group projections kept within one drawn view: a group projected again through the same view
// with the same options gets what the first projection gave, bit for bit; anything else is
// projected afresh.
#include <gtest/gtest.h>

#include <new>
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
        // A caller that changes what it was given changes nothing kept.
        HiddenLineMesh mesh;
        ProjectionResult taken = projectMeshView(mesh, *group, view, nullptr, nullptr, {});
        taken.segments->clear();
        if (taken.sections)
            taken.sections->circles.clear();
        EXPECT_EQ(projected(*group, view), plain[0]) << round;
    }
}

// One place in memory for a group at a time: a group made after another has gone takes its place,
// as a freed group's memory is handed out again.
alignas(64) unsigned char groupPlace[sizeof(RebarBatch)];

std::shared_ptr<RebarBatch> groupInThePlace()
{
    return std::shared_ptr<RebarBatch>(new (groupPlace) RebarBatch, [](RebarBatch* g) { g->~RebarBatch(); });
}

TEST(ProjectionReuse, GoneGroupsMeshesAndUnsharedGroupsAreProjectedAfresh)
{
    std::mt19937 random(4041);
    const Matrix4 view = seededView(random);
    ProjectionReuseScope scope;
    // Groups made one after another in one place, each gone before the next: none takes the
    // results of the one before it.
    const RebarBatch* place = nullptr;
    for (int i = 0; i < 6; ++i) {
        std::shared_ptr<RebarBatch> group = groupInThePlace();
        ASSERT_TRUE(place == nullptr || group.get() == place);
        place = group.get();
        for (int b = 0; b <= i % 3; ++b)
            addSeededBar(*group, random, Vector3(0.1f * float(b), 0, 0));
        ProjectionReuseScope::offOnThisThread = true;
        const std::string plain = projected(*group, view);
        ProjectionReuseScope::offOnThisThread = false;
        EXPECT_EQ(projected(*group, view), plain) << i;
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
