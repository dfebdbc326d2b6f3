// Pooled virtual object views: acquire and release, reuse with another shape, clones, owners
// and the shared pick-mesh templates.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "layout/DimBatch.h"
#include "layout/VirtualObjectView.h"
#include "render/CollisionData3.h"

namespace {

using namespace zel;
using VORN::Quaternion;
using VORN::Vector3;

std::shared_ptr<BaseObject> target() { return makeObject<DimBatch>(); }

TEST(VirtualObjectViewTest, ReleaseTwiceLeavesOnePooledView)
{
    auto owner = target();
    auto view = VirtualObjectView::acquire(owner, VirtualObjectView::kUnitBox);
    EXPECT_EQ(view->getOwner().lock(), owner);
    EXPECT_EQ(view->getTypeFlag(), 0x4u);
    const size_t pooled = VirtualObjectView::pooledCount();
    VirtualObjectView::release(view);
    EXPECT_EQ(VirtualObjectView::pooledCount(), pooled + 1);
    EXPECT_TRUE(view->getOwner().expired());  // a pooled view has no target
    EXPECT_EQ(view->displayFlags & BaseObject::kVisible, 0u);
    VirtualObjectView::release(view);
    EXPECT_EQ(VirtualObjectView::pooledCount(), pooled + 1);
    VirtualObjectView::release(nullptr);
}

TEST(VirtualObjectViewTest, AcquireReusesAPooledViewWithAnotherShape)
{
    auto view = VirtualObjectView::acquire(target(), VirtualObjectView::kUnitBox);
    view->updateCollisionData();
    VirtualObjectView::release(view);
    VirtualObjectView* released = view.get();
    view.reset();
    auto owner = target();
    auto again = VirtualObjectView::acquire(owner, VirtualObjectView::kUnitCylinder);
    EXPECT_EQ(again.get(), released);
    EXPECT_EQ(again->shape, VirtualObjectView::kUnitCylinder);
    EXPECT_TRUE(again->isRenderDataDirty());
    again->dirtyFlags[0] = 1;
    again->updateCollisionData();
    ASSERT_NE(VirtualObjectView::unitCylinderTemplate(), nullptr);
    ASSERT_TRUE(again->collisionMesh);
    EXPECT_EQ(again->collisionMesh->meshPositions, VirtualObjectView::unitCylinderTemplate()->positions);
    // The cylinder is one unit across and one high about Y.
    const VORN::Aabb& box = VirtualObjectView::unitCylinderTemplate()->getBounds();
    EXPECT_NEAR(box.getMaximum().y - box.getMinimum().y, 1.0f, 1e-5f);
    EXPECT_NEAR(box.getMaximum().x - box.getMinimum().x, 1.0f, 1e-3f);
    VirtualObjectView::release(again);
}

TEST(VirtualObjectViewTest, BoxTemplateIsAUnitCube)
{
    auto view = VirtualObjectView::create(target(), VirtualObjectView::kUnitBox, {2, 3, 4}, {1, 2, 3}, Quaternion::IDENTITY);
    view->updateCollisionData();
    ASSERT_NE(VirtualObjectView::unitBoxTemplate(), nullptr);
    const VORN::Aabb& box = VirtualObjectView::unitBoxTemplate()->getBounds();
    EXPECT_LT(box.getMinimum().distance(Vector3(-0.5f, -0.5f, -0.5f)), 1e-6f);
    EXPECT_LT(box.getMaximum().distance(Vector3(0.5f, 0.5f, 0.5f)), 1e-6f);
    EXPECT_EQ(view->getScale(), Vector3(2, 3, 4));
    EXPECT_EQ(view->getPosition(), Vector3(1, 2, 3));
    EXPECT_NE(view->displayFlags & BaseObject::kVisible, 0u);
    VirtualObjectView::release(view);
}

TEST(VirtualObjectViewTest, CloneOfAViewWhoseTargetWentKeepsTheTransform)
{
    auto owner = target();
    const Quaternion turn(VORN::Radian(0.5f), Vector3::UNIT_Y);
    auto view = VirtualObjectView::create(owner, VirtualObjectView::kUnitBox, {1, 2, 1}, {4, 0, 1}, turn);
    view->name = "CP";
    owner.reset();
    auto copy = VirtualObjectView::clone(view);
    EXPECT_TRUE(copy->getOwner().expired());
    EXPECT_EQ(copy->getPosition(), Vector3(4, 0, 1));
    EXPECT_EQ(copy->getScale(), Vector3(1, 2, 1));
    EXPECT_EQ(copy->getOrientation(), turn);
    EXPECT_EQ(copy->name, "CP");
    EXPECT_NE(copy.get(), view.get());
    VirtualObjectView::release(view);
    VirtualObjectView::release(copy);
}

TEST(VirtualObjectViewTest, ConcurrentAcquireAndReleaseKeepThePoolConsistent)
{
    auto owner = target();
    const size_t active = VirtualObjectView::activeCount();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto v = VirtualObjectView::acquire(owner, i % 2);
                VirtualObjectView::release(v);
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(VirtualObjectView::activeCount(), active);
}

}  // namespace
