// The point of the cursor on a wall face: ray and plane hits at several wall turns seen from both
// faces, the outer layers of the -z face, the plan rule, and the member mode's points on beams.
#include "WallCommandFixture.h"

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "command/CommandManager.h"
#include "commands/Command_Wall3D_AddDoor.h"

using namespace zel;
using walltest::V;
using walltest::WallCommandTest;

namespace {

std::shared_ptr<Wall_prefab3D> bareWall(float length, float height, float thickness)
{
    auto w = makeObject<Wall_prefab3D>();
    w->setSize(V(length, height, thickness), true, 0);
    return w;
}

MemberFrame turned(float degrees, const V& position = V(0, 0, 0))
{
    MemberFrame f;
    f.position = position;
    f.orientation = VORN::Quaternion(VORN::Radian(degrees * 3.14159265f / 180.0f), VORN::Vector3::UNIT_Y);
    return f;
}

// The pick of a camera 5 m in front of the local point along the local view direction.
ViewPick pickAt(const MemberFrame& f, const V& localPoint, const V& localView)
{
    ViewPick pick;
    pick.cursor = f.toWorld(localPoint);
    pick.direction = (f.orientation * localView).normalisedCopy();
    pick.origin = pick.cursor - pick.direction * 5.0f;
    pick.planView = isPlanViewDirection(pick.direction);
    return pick;
}

}  // namespace

TEST(PointOnWallFaceTest, RayHitsTheFaceTowardsOrAwayFromTheCameraAtAnyTurn)
{
    auto wall = bareWall(3.0f, 2.9f, 0.2f);
    struct Case {
        float degrees;
        float viewZ;  // the local view direction's z: -1 looks at the +z face
        int side;
        float faceZ;
    };
    const Case cases[] = {
        {0, -1, 0, 0.1f}, {0, -1, 1, -0.1f}, {0, 1, 0, -0.1f}, {0, 1, 1, 0.1f},
        {30, -1, 0, 0.1f}, {30, 1, 1, 0.1f}, {90, -1, 0, 0.1f}, {90, 1, 0, -0.1f},
        {180, -1, 1, -0.1f}, {180, 1, 0, -0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " view " + std::to_string(c.viewZ) + " side " + std::to_string(c.side));
        const MemberFrame f = turned(c.degrees, V(2, -2.9f, 1));
        // A slightly slanted view keeps the ray off the face normal.
        const ViewPick pick = pickAt(f, V(1.2f, 1.5f, 0), V(0.2f, -0.1f, c.viewZ));
        const MemberFaceHit hit = hitWallFace(pick, *wall, f, c.side, 0);
        ASSERT_TRUE(hit.hit);
        EXPECT_TRUE(hit.inside);
        EXPECT_NEAR(hit.point.z, c.faceZ, 1e-5f);
        EXPECT_NEAR(hit.point.x, 1.2f + 0.2f * (c.faceZ / c.viewZ), 1e-4f);
        EXPECT_GT(hit.distance, 0.0f);
    }
}

TEST(PointOnWallFaceTest, OuterLayersStandOutOfTheMinusZFace)
{
    auto wall = bareWall(3.0f, 2.9f, 0.2f);
    wall->mainSetting->haveWarmComponent = 1;
    wall->mainSetting->warmComponentWidth = 0.05f;
    wall->mainSetting->haveOutsideComponent = 1;
    wall->mainSetting->outsideComponentWidth = 0.06f;
    const MemberFrame f = turned(0);
    // Seen from +z, side 1 is the -z face with both layers; seen from -z, side 0 is.
    EXPECT_NEAR(hitWallFace(pickAt(f, V(1, 1, 0), V(0, 0, -1)), *wall, f, 1, 0).point.z, -0.21f, 1e-5f);
    EXPECT_NEAR(hitWallFace(pickAt(f, V(1, 1, 0), V(0, 0, 1)), *wall, f, 0, 0).point.z, -0.21f, 1e-5f);
    EXPECT_NEAR(hitWallFace(pickAt(f, V(1, 1, 0), V(0, 0, 1)), *wall, f, 1, 0).point.z, 0.1f, 1e-5f);
}

TEST(PointOnWallFaceTest, RayAlongTheFaceAndPointsBesideTheWall)
{
    auto wall = bareWall(3.0f, 2.9f, 0.2f);
    const MemberFrame f = turned(0);
    // |dz| below 0.1: looking along the face.
    EXPECT_FALSE(hitWallFace(pickAt(f, V(1, 1, 0), V(1, 0, -0.09f)), *wall, f, 0, 0).hit);
    EXPECT_TRUE(hitWallFace(pickAt(f, V(1, 1, 0), V(1, 0, -0.11f)), *wall, f, 0, 0).hit);
    // Past the end and above the top the ray still meets the plane, but not inside the face.
    const MemberFaceHit past = hitWallFace(pickAt(f, V(3.2f, 1, 0), V(0, 0, -1)), *wall, f, 0, 0);
    EXPECT_TRUE(past.hit);
    EXPECT_FALSE(past.inside);
    EXPECT_FALSE(hitWallFace(pickAt(f, V(1, 3.0f, 0), V(0, 0, -1)), *wall, f, 0, 0).inside);
}

TEST(PointOnWallFaceTest, PlanViewTakesTheCursorOverTheAxisAtThePlanHeight)
{
    auto wall = bareWall(3.0f, 2.9f, 0.2f);
    const MemberFrame f = turned(90, V(1, 0, 1));
    const MemberFaceHit beside = hitWallFace(pickAt(f, V(1.5f, 0.7f, 0.1f), V(0, -1, 0)), *wall, f, 0, 300);
    ASSERT_TRUE(beside.hit);
    EXPECT_NEAR(beside.point.x, 1.5f, 1e-5f);
    EXPECT_NEAR(beside.point.y, 0.3f, 1e-6f);
    EXPECT_EQ(beside.point.z, 0.0f);
    EXPECT_NEAR(beside.distance, 0.1f, 1e-5f);
    EXPECT_FALSE(hitWallFace(pickAt(f, V(-0.01f, 0, 0.1f), V(0, -1, 0)), *wall, f, 0, 300).hit);
    EXPECT_FALSE(hitWallFace(pickAt(f, V(3.01f, 0, 0.1f), V(0, -1, 0)), *wall, f, 0, 300).hit);
}

TEST(PointOnWallFaceTest, PlanViewSwitchesAbovePointNineNine)
{
    EXPECT_FALSE(isPlanViewDirection(V(std::sqrt(1 - 0.99f * 0.99f), -0.99f, 0)));
    EXPECT_TRUE(isPlanViewDirection(V(std::sqrt(1 - 0.991f * 0.991f), -0.991f, 0)));
    EXPECT_TRUE(isPlanViewDirection(V(0, 1, 0)));
}

TEST_F(WallCommandTest, NearestOfTwoWallsIsPickedAndHighlightedAndItsMarkRestored)
{
    auto second = addWall(V(0, 0, 1), V(3, 0, 1));
    select({wall, second});
    wall->setMarkedAndRefresh(true);
    type("wa");
    auto& command = *dynamic_cast<Command_Wall3D_AddDoor*>(manager->activeCommand());
    EXPECT_FALSE(command.pickedWall);
    lookDown();
    // A plan click 0.1 m beside the first wall's axis, 0.9 m from the second's.
    const V p = frame().toWorld(V(1.0f, 0, 0.1f));
    host.cursor = p;
    const auto hit = command.pointOnWall(0);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(command.pickedWall, wall);
    EXPECT_NEAR(hit.point.y, 0.9f, 1e-6f);
    EXPECT_TRUE(command.restoreMarkFlag);
    EXPECT_FALSE(wall->isMarked());
    manager->cancelAll();
    EXPECT_TRUE(wall->isMarked());
    EXPECT_FALSE(command.pickedWall);
}

TEST_F(WallCommandTest, AnOpeningIsNoHitWhenSearchingButAPointOfThePickedWall)
{
    Wall_prefab3D::Opening door = wall->clampOpening({1.0f, 2.1f, 1.9f, 0.0f, 0}, 0);
    wall->addOpening(door);
    wall->rebuildParts(false);
    select({wall, addWall(V(10, 0, 0), V(13, 0, 0))});
    type("wa");
    auto& command = *dynamic_cast<Command_Wall3D_AddDoor*>(manager->activeCommand());
    const V p = facePoint(1.4f, 1.0f);
    host.cursor = p;
    EXPECT_FALSE(command.pointOnWall(0).found);
    command.pickedWall = wall;
    const auto hit = command.pointOnWall(0);
    ASSERT_TRUE(hit.found);
    EXPECT_NEAR(hit.point.x, 1.4f, 1e-4f);
}

// ---- Member mode -----------------------------------------------------------------------------------

namespace {

class MemberPick final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    MemberPick()
    {
        keyword = "MemberPickProbe";
        prompts = {"a", "b"};
        pickWalls = false;
        planHeight = 300;
    }
    void onClick() override {}
    bool beamItemSize(V& size, int32_t& type) const override
    {
        size = itemSize;
        type = itemType;
        return true;
    }
    V itemSize{0.1f, 0.1f, 0.1f};
    int32_t itemType = 1;
};

}  // namespace

TEST_F(WallCommandTest, BeamNotchPointBoundsAndPlanHeight)
{
    auto beam = makeObject<Beam2>();
    floor->addChild(beam);
    beam->length = 4.0f;
    beam->width = 0.3f;
    beam->precastHeight = 0.5f;
    beam->setting = std::make_shared<beamSetting2>();
    beam->setting->mKeyHole_Depth = 0.05f;
    MemberPick probe;
    probe.pickedBeam = beam;
    const MemberFrame f = memberFrameOf(*beam);
    // Plan view: the snap point's height never counts; |x| up to L/2 - 2e = 1.9 passes.
    host.view = V(0, -1, 0);
    struct Case {
        float x;
        bool found;
    };
    for (const Case& c : {Case{1.9f, true}, Case{-1.9f, true}, Case{1.9002f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.x);
        host.cursor = f.toWorld(V(c.x, 0.4f, 0.1f));
        const auto hit = probe.notchPointAtCursor();
        EXPECT_EQ(hit.found, c.found);
        if (hit.found)
            EXPECT_NEAR(hit.point.y, 0.05f, 1e-6f);
    }
    // A side view from -z: the point lies on the -z face, marked just inside it.
    host.view = f.orientation * V(0, 0, 1);
    host.cursor = f.toWorld(V(0.5f, 0.2f, -0.15f));
    const auto side = probe.notchPointAtCursor();
    if (beam->resolveAutoDrawingValue() >= 0.2f) {
        ASSERT_TRUE(side.found);
        EXPECT_NEAR(side.point.z, -0.01f, 1e-6f);
        EXPECT_NEAR(side.point.x, 0.5f, 1e-4f);
    }
}

TEST_F(WallCommandTest, BeamBuiltInPointIsStrictlyInsideTheEnds)
{
    auto beam = makeObject<Beam2>();
    floor->addChild(beam);
    beam->length = 4.0f;
    beam->width = 0.3f;
    MemberPick probe;
    probe.pickedBeam = beam;
    const MemberFrame f = memberFrameOf(*beam);
    host.view = V(0, -1, 0);
    // d - sx = 2.0 - 0.1 = 1.9: refused there, taken just inside; the plan height gives y.
    host.cursor = f.toWorld(V(1.9f, 0, 0.05f));
    EXPECT_FALSE(probe.builtInPointAtCursor(false).found);
    host.cursor = f.toWorld(V(1.89f, 0, 0.05f));
    const auto hit = probe.builtInPointAtCursor(false);
    ASSERT_TRUE(hit.found);
    EXPECT_NEAR(hit.point.y, 0.3f, 1e-6f);
    EXPECT_EQ(hit.point.z, 0.0f);
    probe.itemType = 2;
    EXPECT_NEAR(probe.builtInPointAtCursor(false).point.z, 0.05f, 1e-5f);
}
