#include <eigen3/Eigen/Dense>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "commands/Command_Rotate.h"
#include "vorn/core/Quaternion.h"

using namespace zel;
using edittest::EditTest;
using edittest::bytesOf;
using edittest::localPosition;
using edittest::make;
using VORN::Vector3;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The screen angle by Eigen: the direction in camera coordinates (right, up), measured
// counter-clockwise from the screen's right.
double eigenScreenAngle(const Vector3& from, const Vector3& to, const Vector3& view, const Vector3& up)
{
    const Eigen::Vector3d v(view.x, view.y, view.z), u(up.x, up.y, up.z);
    const Eigen::Vector3d right = v.cross(u).normalized();
    const Eigen::Vector3d screenUp = right.cross(v).normalized();
    const Eigen::Vector3d w(to.x - from.x, to.y - from.y, to.z - from.z);
    double a = std::atan2(w.dot(screenUp), w.dot(right));
    if (a < 0)
        a += 2 * kPi;
    return a;
}

TEST(ScreenAngle, PlanDirectionsAndTiltedCamerasMatchEigen)
{
    const Vector3 down(0, -1, 0), planUp(0, 0, -1);
    struct Case {
        const char* what;
        Vector3 to;
        double angle;
    };
    const Case plan[] = {{"right", {1, 0, 0}, 0}, {"up", {0, 0, -1}, kPi / 2}, {"left", {-1, 0, 0}, kPi},
                         {"down", {0, 0, 1}, 3 * kPi / 2}, {"up-left", {-1, 0, -1}, 3 * kPi / 4}};
    for (const Case& k : plan) {
        SCOPED_TRACE(k.what);
        EXPECT_NEAR(Command_Rotate::screenAngle({0, 0, 0}, k.to, down, planUp), k.angle, 1e-5);
        EXPECT_NEAR(eigenScreenAngle({0, 0, 0}, k.to, down, planUp), k.angle, 1e-9);
    }
    // A camera looking along -Z (a front view) and one looking obliquely down.
    const Vector3 front(0, 0, -1), frontUp(0, 1, 0);
    Vector3 oblique(1, -1, -1);
    oblique.normalise();
    Vector3 obliqueUp = oblique.crossProduct(Vector3::UNIT_Y).crossProduct(oblique);
    obliqueUp.normalise();
    for (const Vector3& to : {Vector3(1, 2, 0), Vector3(-3, 0.5f, 1), Vector3(0.2f, -4, 2), Vector3(2, 2, -2)}) {
        EXPECT_NEAR(Command_Rotate::screenAngle({0, 0, 0}, to, front, frontUp),
                    eigenScreenAngle({0, 0, 0}, to, front, frontUp), 1e-4);
        const double ours = Command_Rotate::screenAngle({0, 0, 0}, to, oblique, obliqueUp);
        const double theirs = eigenScreenAngle({0, 0, 0}, to, oblique, obliqueUp);
        EXPECT_NEAR(std::remainder(ours - theirs, 2 * kPi), 0.0, 1e-4);
    }
    EXPECT_EQ(Command_Rotate::screenAngle({1, 0, 1}, {1, 5, 1}, down, planUp), 0.0f);
}

struct RotateCase {
    const char* what;
    std::vector<std::string> typed;  // after the base point
    double degrees;
};

TEST_F(EditTest, TypedAnglesWithAndWithoutReferenceTurnAboutTheBasePoint)
{
    const RotateCase cases[] = {
        {"a quarter turn", {"90"}, 90},
        {"reference 30, then 90", {"r", "30", "90"}, 60},
        {"negative", {"-45"}, -45},
    };
    for (const RotateCase& k : cases) {
        SCOPED_TRACE(k.what);
        auto floor = make(0x10);
        auto beam = make(0x200, floor);
        beam->setPositionPlain(Vector3(3, 0.5f, 0));
        select({beam});
        type("rotate");
        EXPECT_EQ(activeKeyword(), "rotate");
        click(1, 0, 0);
        for (const auto& text : k.typed)
            type(text);
        EXPECT_FALSE(manager->hasActiveCommand());
        const double a = k.degrees * kPi / 180;
        const Vector3 p = localPosition(*beam);
        EXPECT_NEAR(p.x, 1 + 2 * std::cos(a), 1e-5);
        EXPECT_NEAR(p.z, -2 * std::sin(a), 1e-5);
        EXPECT_NEAR(p.y, 0.5f, 1e-6);
        const VORN::Quaternion q = beam->MultiThreadSceneNodePack::getOrientation();
        const Vector3 x = q * Vector3::UNIT_X;
        EXPECT_NEAR(x.x, std::cos(a), 1e-5);
        EXPECT_NEAR(x.z, -std::sin(a), 1e-5);
        ASSERT_FALSE(undo.activeRecords().empty());
        undo.undo();
        EXPECT_NEAR(localPosition(*beam).x, 3.0f, 1e-5);
        EXPECT_NEAR(localPosition(*beam).z, 0.0f, 1e-5);
        undo.redo();
        EXPECT_NEAR(localPosition(*beam).z, -2 * std::sin(a), 1e-5);
        undo.clear();
    }
}

TEST_F(EditTest, PickedReferenceLineAndPickedAngle)
{
    auto floor = make(0x10);
    auto beam = make(0x200, floor);
    beam->setPositionPlain(Vector3(2, 0, 0));
    select({beam});
    type("rotate");
    click(0, 0, 0);
    type("r");
    click(5, 0, 5);   // reference from west
    click(9, 0, 5);   // to east: angle 0
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 2);
    click(0, 0, -4);  // due north of the base point
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_NEAR(localPosition(*beam).x, 0.0f, 1e-5);
    EXPECT_NEAR(localPosition(*beam).z, -2.0f, 1e-5);
}

TEST_F(EditTest, EscapeAfterPickingLeavesTheStartPoseExactly)
{
    auto floor = make(0x10);
    auto beam = make(0x200, floor);
    beam->setPositionPlain(Vector3(0.3f, 0.1f, 0.7f));
    const auto before = bytesOf(localPosition(*beam));
    const VORN::Quaternion q0 = beam->MultiThreadSceneNodePack::getOrientation();
    select({beam});
    type("rotate");
    click(0.1f, 0, 0.2f);
    for (float x : {1.0f, -2.0f, 0.3f, 5.0f})
        hover(x, 0, x * x - 3);
    manager->cancelAll();
    EXPECT_EQ(bytesOf(localPosition(*beam)), before);
    const VORN::Quaternion q1 = beam->MultiThreadSceneNodePack::getOrientation();
    EXPECT_EQ(q0.w, q1.w);
    EXPECT_EQ(q0.y, q1.y);
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_TRUE(beam->optionMask & 0x10);
}

}  // namespace
