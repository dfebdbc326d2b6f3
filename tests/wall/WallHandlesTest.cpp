// Item handles of a wall: moving a hand hole slides it along the wall only, deleting an item
// through its handle undoes, and a restored pooled handle changes nothing.
#include <gtest/gtest.h>

#include "layout/VirtualObjectView.h"
#include "model/UndoStack.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"

using namespace zel;
using VORN::Vector3;

namespace {

struct Handles : ::testing::Test {
    void SetUp() override
    {
        stack = std::make_unique<UndoStack>();
        wall = makeObject<Wall_prefab3D>();
        wall->size = {4.0f, 2.9f, 0.2f};
        wall->layoutSegments(true);
        wall->setOrientation(VORN::Quaternion(VORN::Radian(0.7f), Vector3::UNIT_Y), false);
        auto hole = makeWallBuildInHandHole(1);
        hole->position = {1.0f, 0.5f};
        wall->buildIns = {hole, std::make_shared<WallBuildIn_base>(VORN::Vector2(2, 1), 1, "no record")};
        for (size_t i = 0; i < wall->buildIns.size(); ++i)
            wall->viewListA.push_back(VirtualObjectView::acquire(wall, 0));
    }
    void TearDown() override
    {
        for (const auto& view : wall->viewListA)
            VirtualObjectView::release(view);
        wall.reset();
        stack.reset();
    }
    std::unique_ptr<UndoStack> stack;
    std::shared_ptr<Wall_prefab3D> wall;
};

TEST_F(Handles, HandHoleSlidesAlongTheWallOnly)
{
    auto& view = wall->viewListA[0];
    const Vector3 previous(1, 2, 3);
    const VORN::Quaternion q = wall->getOrientation();
    view->setPosition(previous + q * Vector3(0.3f, 0.4f, 0.2f), false, false);
    EXPECT_TRUE(wall->onControlPointMoved(view.get(), nullptr, previous));
    EXPECT_NEAR(wall->buildIns[0]->position.x, 1.3f, 1e-5f);
    EXPECT_NEAR(wall->buildIns[0]->position.y, 0.5f, 1e-6f);
    const Vector3 back = q.Inverse() * (view->getPosition() - previous);
    EXPECT_NEAR(back.x, 0.3f, 1e-5f);
    EXPECT_NEAR(back.y, 0.0f, 1e-5f);
    EXPECT_NEAR(back.z, 0.0f, 1e-5f);
    // An item whose catalogue record is gone does not move.
    auto& other = wall->viewListA[1];
    other->setPosition(previous + Vector3(1, 0, 0), false, false);
    wall->onControlPointMoved(other.get(), nullptr, previous);
    EXPECT_FLOAT_EQ(wall->buildIns[1]->position.x, 2.0f);
}

TEST_F(Handles, DeletingAnItemThroughItsHandleUndoes)
{
    auto first = wall->buildIns[0];
    auto view = wall->viewListA[0];
    EXPECT_TRUE(wall->queryControlPoint(view.get(), nullptr).result);
    wall->onControlPointDeleted(view.get(), nullptr, false);
    ASSERT_EQ(wall->buildIns.size(), 1u);
    EXPECT_EQ(wall->viewListA.size(), 1u);
    EXPECT_EQ(first->detached, 1);
    // The view goes back to the pool and may serve another wall; restoring it changes nothing.
    auto other = makeObject<Wall_prefab3D>();
    auto reused = VirtualObjectView::acquire(other, 0);
    wall->onControlPointDeleted(reused.get(), nullptr, true);
    EXPECT_EQ(wall->buildIns.size(), 1u);
    VirtualObjectView::release(reused);
    // Undo brings the same item object back in its place.
    stack->undo();
    ASSERT_EQ(wall->buildIns.size(), 2u);
    EXPECT_EQ(wall->buildIns[0], first);
    EXPECT_EQ(first->detached, 0);
    stack->redo();
    EXPECT_EQ(wall->buildIns.size(), 1u);
}

TEST_F(Handles, SubWallsAreNotTakenBySelection)
{
    ASSERT_TRUE(wall->mergedPart);
    EXPECT_FALSE(wall->queryControlPoint(wall->mergedPart, nullptr).result);
    EXPECT_TRUE(wall->queryControlPoint(wall->mergedPart, nullptr).handled);
}

}  // namespace
