/*
 * Tests the mirror plane numerically against an independent Eigen calculation, then runs the
 * "mirror" command on members. In the command two clicks fix the mirror line in plan, and the
 * answer typed next decides between reflecting the members themselves ("n") and adding mirrored
 * copies (empty line). Both ways end as one undo step.
 */
#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Geometry>

#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "commands/Command_Mirror.h"
#include "model/BaseObject.h"
#include "model/ObjectFactory.h"
#include "vorn/core/Math.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Plane.h"

using namespace zel;
using edittest::EditTest;
using edittest::bytesOf;
using edittest::localPosition;
using edittest::make;
using VORN::Vector3;

namespace {

// Widens to double, so the reference calculation adds little rounding of its own.
Eigen::Vector3d E(const Vector3& v) { return {v.x, v.y, v.z}; }

// The reflection across the vertical plane through the plan line a-b, by Eigen: a Householder
// reflection about the plan normal of the line, through a.
Eigen::Vector3d eigenMirror(const Vector3& a, const Vector3& b, const Eigen::Vector3d& p)
{
    // Height is dropped from the direction, so clicks at different heights still give a vertical
    // plane.
    Eigen::Vector3d d(b.x - a.x, 0, b.z - a.z);
    d.normalize();
    // For a line along x the normal is (1,0,0) x (0,1,0) = (0,0,1). The point (3,1,-2) then goes
    // to (3,1,-2) - 2 * (-2) * (0,0,1) = (3,1,2).
    const Eigen::Vector3d n = d.cross(Eigen::Vector3d::UnitY()).normalized();
    const Eigen::Vector3d origin(a.x, 0, a.z);
    return p - 2 * n.dot(p - origin) * n;
}

TEST(MirrorPlane, MatchesEigenAndTwiceIsTheIdentity)
{
    struct Case {
        const char* what;
        Vector3 a, b;
    };
    const Case cases[] = {
        {"along x", {0, 0, 0}, {1, 0, 0}},
        {"along z at an offset", {2, 5, 1}, {2, -3, 7}},
        {"diagonal, heights differ", {-1, 0.3f, 2}, {4, 9, -3}},
        {"short but allowed", {0, 0, 0}, {0.011f, 0, 0}},
    };
    const Vector3 points[] = {{0, 0, 0}, {3, 1, -2}, {-7.5f, 2, 0.25f}, {100, -4, 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        VORN::Plane plane;
        ASSERT_TRUE(Command_Mirror::mirrorPlane(k.a, k.b, plane));
        EXPECT_NEAR(plane.normal.y, 0.0f, 1e-7f);
        const VORN::Matrix4 m = VORN::Math::buildReflectionMatrix(plane);
        for (const Vector3& p : points) {
            const Vector3 once = m * p;
            EXPECT_LT((E(once) - eigenMirror(k.a, k.b, E(p))).norm(), 1e-4);
            // Reflecting twice must lead back to the start, whichever way the normal points.
            EXPECT_LT((E(m * once) - E(p)).norm(), 1e-4);
        }
    }
    VORN::Plane plane;
    // The points differ in height alone, so they give no direction in plan and no plane.
    EXPECT_FALSE(Command_Mirror::mirrorPlane({1, 0, 1}, {1, 5, 1}, plane));
    // A length of 0.009 is refused while 0.011 passes above, which brackets the shortest line
    // allowed.
    EXPECT_FALSE(Command_Mirror::mirrorPlane({0, 0, 0}, {0.009f, 0, 0}, plane));
}

// A member reflected through its own position (owners here carry no transform).
class MirroredMember : public edittest::KindObject {
public:
    MirroredMember() : KindObject(0x200) {}
    bool mirror(const VORN::Plane& plane) override
    {
        const VORN::Matrix4 m = VORN::Math::buildReflectionMatrix(plane);
        // Reads and writes the local position, which equals the world position here because the
        // owners stay at the origin.
        setPositionPlain(m * MultiThreadSceneNodePack::getPosition());
        ++mirrored;
        return true;
    }
    // Counts the calls, so a test can tell one reflection from none or from several.
    int mirrored = 0;
};

TEST_F(EditTest, MirrorInPlaceReflectsAndOneUndoReflectsBack)
{
    auto floor = make(0x10);
    auto member = makeObject<MirroredMember>();
    floor->addChild(member);
    member->setPositionPlain(Vector3(3, 0.5f, 2));
    select({member});
    type("mirror");
    EXPECT_EQ(activeKeyword(), "mirror");
    click(1, 0, 0);
    // Option bit 0x10 is cleared while the command runs and must be set again once it ends, by
    // completion or by cancelling.
    EXPECT_FALSE(member->optionMask & 0x10);
    click(1, 0, 5);
    type("n");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(member->mirrored, 1);
    // The line runs along x = 1, so x = 3 goes to 2 * 1 - 3 = -1 and z stays at 2.
    const Vector3 after = localPosition(*member);
    EXPECT_NEAR(after.x, -1.0f, 1e-5f);
    EXPECT_NEAR(after.z, 2.0f, 1e-5f);
    EXPECT_TRUE(member->optionMask & 0x10);
    ASSERT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
    undo.undo();
    EXPECT_NEAR(localPosition(*member).x, 3.0f, 1e-5f);
    undo.redo();
    // Compared byte for byte: redo has to give exactly the position reached before, without new
    // rounding.
    EXPECT_EQ(bytesOf(localPosition(*member)), bytesOf(after));
}

TEST_F(EditTest, MirrorKeepingTheMembersMakesCopiesThatOneUndoRemoves)
{
    auto floor = make(0x10);
    auto beam = makeObjectByType(0x200);
    floor->addChild(beam);
    select({beam});
    type("mirror");
    click(1, 0, 0);
    click(1, 0, 5);
    type("");  // keep the originals
    EXPECT_FALSE(manager->hasActiveCommand());
    // The original and its copy are both live; the undo leaves one of them and the redo brings
    // back two.
    auto live = liveChildrenOfType(*floor, 0x200);
    ASSERT_EQ(live.size(), 2u);
    for (const auto& b : live)
        EXPECT_TRUE(b->optionMask & 0x10);
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(liveChildrenOfType(*floor, 0x200).size(), 1u);
    undo.redo();
    EXPECT_EQ(liveChildrenOfType(*floor, 0x200).size(), 2u);
}

TEST_F(EditTest, MirrorLineOfOnePlanPointAsksForTheFirstPointAgain)
{
    auto floor = make(0x10);
    auto member = makeObject<MirroredMember>();
    floor->addChild(member);
    select({member});
    type("mirror");
    click(1, 0, 1);
    // Differs from the first click in height alone, so the line has no length in plan. The command
    // returns to step 1 and the member is not reflected.
    click(1, 3, 1);
    EXPECT_TRUE(printed(" 两个点距离太近，请重新选择 "));
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 1);
    EXPECT_EQ(member->mirrored, 0);
    manager->cancelAll();
    EXPECT_TRUE(member->optionMask & 0x10);
    EXPECT_EQ(undoCount(), 0u);
}

}  // namespace
