// State operations: layer, marked, highlight, removed, pick options, transforms (checked
// against Eigen along owner chains), mirror, copy and the floor-layer walk.
#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Geometry>

#include <cmath>

#include "ModelTestSupport.h"
#include "floor/FloorLayer.h"
#include "foundation/Settings.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Plane.h"

using namespace zel;
using modeltest::Probe;
using modeltest::probe;

namespace {

Eigen::Vector3f E(const VORN::Vector3& v) { return {v.x, v.y, v.z}; }
Eigen::Quaternionf E(const VORN::Quaternion& q) { return {q.w, q.x, q.y, q.z}; }
// Builds a unit quaternion from an angle in degrees; deg * pi / 360 is half the angle in radians,
// as a quaternion needs. For 90 degrees about Y, h is about 0.785 and the result is about (0.707,
// 0, 0.707, 0). The axis may have any length but zero, and is taken by value so that normalising
// leaves the caller's vector alone.
VORN::Quaternion axisAngle(float deg, VORN::Vector3 axis)
{
    axis.normalise();
    const float h = deg * 3.14159265358979f / 360.0f;
    return VORN::Quaternion(std::cos(h), axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h));
}
::testing::AssertionResult near(const VORN::Vector3& a, const Eigen::Vector3f& b, float tol = 2e-5f)
{
    // The tolerance is relative for expected vectors longer than 1 and absolute below that: a
    // length of 10 allows an error of 2e-4, a zero vector 2e-5.
    if ((E(a) - b).norm() <= tol * std::max(1.0f, b.norm()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << "," << a.y << "," << a.z << ") vs " << b.transpose();
}
::testing::AssertionResult near(const VORN::Quaternion& a, const Eigen::Quaternionf& b, float tol = 2e-5f)
{
    // q and -q are the same rotation, so the sign of the dot product is dropped. Both quaternions
    // must have unit length. The dot product is the cosine of half the angle between them, so 2e-5
    // lets about 0.7 degrees through.
    if (std::abs(std::abs(E(a).dot(b)) - 1.0f) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ";
}

}  // namespace

class StateOperationsTest : public modeltest::SceneFixture {};

TEST_F(StateOperationsTest, LayerIndexIsClamped)
{
    auto o = probe();
    for (auto [in, out] : {std::pair{35, 29}, {-3, 0}, {0, 0}, {29, 29}, {7, 7}}) {
        o->setLayerIndex(in);
        EXPECT_EQ(o->layerIndex, out) << in;
    }
}

TEST_F(StateOperationsTest, MarkingSetsTheSubtreeClearingOnlyTheObject)
{
    auto a = probe(), b = probe(), c = probe();
    a->addChild(b);
    b->addChild(c);
    a->setMarkedRecursive(false, true);
    a->setMarkedAndRefresh(true);
    EXPECT_TRUE(a->isMarked() && b->isMarked() && c->isMarked());
    // Setting passes down to b and c, clearing does not: they keep the marks they got from a.
    a->setMarkedAndRefresh(false);
    EXPECT_FALSE(a->isMarked());
    EXPECT_TRUE(b->isMarked() && c->isMarked());
}

TEST_F(StateOperationsTest, HighlightOfAMarkedObjectColoursItsChildrenOnly)
{
    auto a = probe(), b = probe();
    a->addChild(b);
    a->setHighlighted(true);
    EXPECT_TRUE(a->stateFlags & BaseObject::kHighlighted);
    EXPECT_TRUE(a->colourFlags & 0x8);
    // The colour bit goes down to the child, while the kHighlighted state flag stays with the
    // object it was set on.
    EXPECT_TRUE(b->colourFlags & 0x8);
    EXPECT_FALSE(b->stateFlags & BaseObject::kHighlighted);
    b->colourFlags = 0;
    a->setHighlighted(true);  // no change: nothing passes down again
    EXPECT_EQ(b->colourFlags, 0u);
    a->setHighlighted(false);
    EXPECT_FALSE(a->colourFlags & 0x8);
}

TEST_F(StateOperationsTest, RemovedWithTheCurrentValueDoesNothing)
{
    auto top = probe(), o = probe();
    top->addChild(o);
    o->setRemoved(false, true, true);
    EXPECT_TRUE(top->log->empty());
    o->setRemoved(true, true, true);
    ASSERT_EQ(top->log->size(), 1u);
    EXPECT_EQ((*top->log)[0].hook, "deleted");
    o->setRemoved(true, true, true);
    EXPECT_EQ(top->log->size(), 1u);
    EXPECT_TRUE(o->isRemoved());
    // Removes the owner and takes the object's own removal back, so a true answer can come only
    // from the owner.
    top->setRemoved(true, false, false);
    o->setRemoved(false, false, false);
    EXPECT_TRUE(o->isRemoved());  // through its owner
}

TEST_F(StateOperationsTest, PickEnabledFollowsOptionBitsAndOwner)
{
    auto owner = probe(), o = probe();
    owner->addChild(o);
    o->optionMask = 0xFFFFFFFF & ~0x2u;
    EXPECT_FALSE(o->isPickEnabled());
    o->optionMask = 0x3;
    EXPECT_TRUE(o->isPickEnabled());
    o->optionMask = 0x7;
    // The object still has 0x2, but its owner now lacks it, which is enough to switch picking off.
    owner->optionMask = 0x1;
    EXPECT_FALSE(o->isPickEnabled());
    owner->optionMask = 0x3;
    EXPECT_TRUE(o->isPickEnabled());
    // Clears bits 0x1 and 0x4 together and leaves the rest: 0x7 becomes 0x2.
    o->setOptionBits5(false);
    EXPECT_EQ(o->optionMask, 0x2u);
}

TEST_F(StateOperationsTest, SetPositionToTheSameValueNotifiesNobody)
{
    auto top = probe(), o = probe();
    top->addChild(o);
    o->setPosition(VORN::Vector3::ZERO, true, true);
    EXPECT_TRUE(top->log->empty());
    o->setPosition(VORN::Vector3(1, 0, 0), false, true);
    EXPECT_EQ(top->log->size(), 1u);
}

TEST_F(StateOperationsTest, MovingAnObjectMovesItsLinkedResultInTheOwnersFrame)
{
    auto top = probe(), o = probe();
    top->attachToScene();
    top->setOrientationAndNotify(axisAngle(90, VORN::Vector3::UNIT_Y));
    top->addChild(o);
    auto result = std::make_shared<SearchResult>(3);
    result->recognisedOutline.push_back(VORN::Vector3(0, 0, 0));
    // Linked before the move: setPosition carries along the result the object has at that time.
    o->linkReference(result);
    o->setPosition(VORN::Vector3(1, 0, 0), true, false);
    // (1, 0, 0) turned by 90 degrees about Y is (0, 0, -1).
    EXPECT_TRUE(near(result->recognisedOutline[0], Eigen::Vector3f(0, 0, -1)));
}

TEST_F(StateOperationsTest, RotateAboutAlongAnOwnerChainMatchesEigen)
{
    auto a = probe(), b = probe(), c = probe();
    a->addChild(b);
    b->addChild(c);
    a->setPositionPlain(VORN::Vector3(1, 2, 3));
    a->setOrientation(axisAngle(30, VORN::Vector3(0, 1, 0)), false);
    b->setPositionPlain(VORN::Vector3(-2, 0, 5));
    b->setOrientation(axisAngle(-50, VORN::Vector3(1, 1, 0)), false);
    c->setPositionPlain(VORN::Vector3(0.5f, 4, -1));
    c->setOrientation(axisAngle(70, VORN::Vector3(0, 0, 1)), false);

    // World pose of c by Eigen, nearest owner applied first.
    auto world = [&](Eigen::Vector3f& p, Eigen::Quaternionf& q) {
        p = E(c->getPosition());
        q = E(c->getOrientation());
        for (BaseObject* o : {static_cast<BaseObject*>(b.get()), static_cast<BaseObject*>(a.get())}) {
            // The owner's turn comes before its offset, and its rotation multiplies from the left;
            // p is then in the frame of the next owner up, and after a in world space.
            p = E(o->getOrientation()) * p + E(o->getPosition());
            q = E(o->getOrientation()) * q;
        }
    };
    Eigen::Vector3f p0;
    Eigen::Quaternionf q0;
    world(p0, q0);
    const VORN::Vector3 centre(3, -1, 2);
    const VORN::Quaternion rotation = axisAngle(40, VORN::Vector3(1, 2, 3));
    // Centre and rotation are given in world space, while the object stores its pose relative to
    // b. The check therefore turns the old world pose: p1 = R(p0 - centre) + centre and q1 = R q0.
    c->rotateAbout(centre, rotation, false, false);
    Eigen::Vector3f p1;
    Eigen::Quaternionf q1;
    world(p1, q1);
    const Eigen::Vector3f expectP = E(rotation) * (p0 - E(centre)) + E(centre);
    EXPECT_TRUE(near(VORN::Vector3(p1.x(), p1.y(), p1.z()), expectP));
    EXPECT_TRUE(near(VORN::Quaternion(q1.w(), q1.x(), q1.y(), q1.z()), E(rotation) * q0));

    // The identity leaves the pose unchanged up to rounding.
    const VORN::Vector3 before = c->getPosition();
    c->rotateAbout(centre, VORN::Quaternion::IDENTITY, false, false);
    EXPECT_TRUE(near(c->getPosition(), E(before)));
}

TEST_F(StateOperationsTest, MirrorReflectsPositionAndXAxisAsEigenDoes)
{
    auto owner = probe(), o = probe();
    owner->attachToScene();
    o->attachToScene();
    owner->addChild(o);
    owner->setPositionPlain(VORN::Vector3(2, 0, 1));
    owner->setOrientation(axisAngle(25, VORN::Vector3::UNIT_Y), false);
    o->setPositionPlain(VORN::Vector3(1, 0.5f, -3));
    o->setOrientation(axisAngle(60, VORN::Vector3::UNIT_Y), false);
    scene->updateSceneGraph();

    // Normalised because the formula in reflect holds for a unit normal. With y = 0 the plane is
    // vertical, which lets the object's Y axis stay upright.
    const Eigen::Vector3f n = Eigen::Vector3f(1, 0, 0.5f).normalized();
    const float d = -1.5f;
    const VORN::Plane plane(VORN::Vector3(n.x(), n.y(), n.z()), d);
    const Eigen::Vector3f P = E(o->sceneNode()->_getDerivedPositionUpdated());
    const Eigen::Vector3f X = E(o->sceneNode()->_getDerivedOrientationUpdated()) * Eigen::Vector3f::UnitX();
    // Goes back along the normal by twice the signed distance. The origin has distance -1.5 and
    // lands on 3n.
    auto reflect = [&](const Eigen::Vector3f& v) { return v - 2 * (n.dot(v) + d) * n; };
    const Eigen::Vector3f P2 = reflect(P);
    // An axis is a direction, so the offset d has to drop out: reflecting two points and
    // subtracting leaves X - 2(n.X)n.
    const Eigen::Vector3f X2 = reflect(P + X) - P2;

    ASSERT_TRUE(o->mirror(plane));
    scene->updateSceneGraph();
    EXPECT_TRUE(near(o->sceneNode()->_getDerivedPositionUpdated(), P2, 1e-4f));
    EXPECT_TRUE(near(o->sceneNode()->_getDerivedOrientationUpdated() * VORN::Vector3::UNIT_X, X2, 1e-4f));
    // A reflection turns a right-handed frame into a left-handed one, which no rotation can
    // express. X is mirrored and Y kept, so the Z axis ends up opposite to its mirror image and is
    // not compared.
    EXPECT_TRUE(near(o->sceneNode()->_getDerivedOrientationUpdated() * VORN::Vector3::UNIT_Y,
                     Eigen::Vector3f::UnitY(), 1e-4f));

    auto lonely = probe();
    EXPECT_FALSE(lonely->mirror(plane));
}

TEST_F(StateOperationsTest, CopyFromNeedsBothOwners)
{
    auto source = probe(), target = probe();
    source->name = "S";
    source->layerIndex = 7;
    // Neither side has an owner yet, so nothing is copied and the target keeps 1, the layer a new
    // probe starts with.
    target->copyFrom(*source);
    EXPECT_EQ(target->layerIndex, 1);
    auto a = probe(), b = probe();
    a->addChild(source);
    b->addChild(target);
    source->number = 5;
    source->setPositionPlain(VORN::Vector3(1, 2, 3));
    target->copyFrom(*source);
    EXPECT_EQ(target->layerIndex, 7);
    EXPECT_EQ(target->name, "S");
    EXPECT_EQ(target->number, -1);
    EXPECT_EQ(target->labelDirty, 0);
    EXPECT_EQ(target->getPosition(), VORN::Vector3(1, 2, 3));
}

TEST_F(StateOperationsTest, CopyOnFloorsGivesTheCopyItsOwnResult)
{
    auto floorA = makeObject<FloorLayer>(), floorB = makeObject<FloorLayer>();
    auto source = probe(), target = probe();
    floorA->addChild(source);
    floorB->addChild(target);
    auto result = floorA->search->createResult(3);
    result->name = "KL1";
    source->linkReference(result);
    // Copying makes a second result in the target floor's search under the same name, so that the
    // two objects do not share one.
    target->copyFrom(*source);
    SearchResult* own = target->getSearchResult();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, result.get());
    EXPECT_EQ(own->name, "KL1");
    EXPECT_EQ(floorB->search->results[3].size(), 1u);
}

TEST_F(StateOperationsTest, FindFloorLayerWalksUp)
{
    auto floor = makeObject<FloorLayer>();
    auto a = probe(), b = probe();
    floor->addChild(a);
    a->addChild(b);
    EXPECT_EQ(floor->findFloorLayer(), floor.get());
    EXPECT_EQ(b->findFloorLayer(), floor.get());
    EXPECT_EQ(probe()->findFloorLayer(), nullptr);
}

TEST_F(StateOperationsTest, SelectionTargetIsTheOutermostMarkedOwner)
{
    auto a = probe(), b = probe(), c = probe();
    a->addChild(b);
    b->addChild(c);
    // New probes are marked, so the climb from c passes b and reaches a.
    EXPECT_EQ(c->getSelectionTarget(), a);
    // One unmarked owner cuts the climb: a is not reached past b, and c itself is the answer.
    b->setMarkedRecursive(false, false);
    EXPECT_EQ(c->getSelectionTarget(), c);
}

TEST_F(StateOperationsTest, LockingPassesThroughTheLinkedResult)
{
    auto model = probe(), modelChild = probe();
    model->addChild(modelChild);
    auto result = std::make_shared<SearchResult>(3);
    result->modelObject = model.get();
    auto o = probe();
    // Set directly, before linking, so that linkReference has to pass the lock on: from o to the
    // result, to its model object and to that object's child.
    o->stateFlags |= BaseObject::kLocked;
    o->linkReference(result);
    o->linkReference(result);
    EXPECT_EQ(result->modelLinks.size(), 1u);
    EXPECT_TRUE(result->locked);
    EXPECT_TRUE(model->stateFlags & BaseObject::kLocked);
    EXPECT_TRUE(modelChild->stateFlags & BaseObject::kLocked);
}

TEST_F(StateOperationsTest, LowShaderSwitchMarksShapesAndBarsOnce)
{
    // The switch is static and outlives a single test; starting from off makes the next call a
    // real change.
    BaseObject::setUseLowShaderForRebar(false);
    auto shape = probe(0x1), bars = probe(0x2), other = probe(0x200);
    for (auto& o : {shape, bars, other})
        o->dirtyFlags = {0, 0, 0, 0};
    BaseObject::setUseLowShaderForRebar(true);
    EXPECT_EQ(shape->dirtyFlags[0], 1);
    EXPECT_EQ(bars->dirtyFlags[0], 1);
    EXPECT_EQ(other->dirtyFlags[0], 0);
    EXPECT_EQ(getGlobalSettingValue("UseLowSaderForRb"), "1");
    shape->dirtyFlags = {0, 0, 0, 0};
    BaseObject::setUseLowShaderForRebar(true);
    EXPECT_EQ(shape->dirtyFlags[0], 0);
    // Switched off again so that later tests do not inherit the setting.
    BaseObject::setUseLowShaderForRebar(false);
}
