// Placing a member's handle: a pooled view for the member at a point of the member's frame.
#include <gtest/gtest.h>

#include "beam/Beam2.h"
#include "beam/ControlPointPlacement.h"
#include "layout/VirtualObjectView.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Compares axis by axis, so a failure names the component that is off. The absolute margin of 1e-5
// leaves room for single-precision rounding in the quaternion products.
void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

TEST(ControlPointPlacementTest, AnEmptySlotTakesAViewForTheOwner)
{
    auto beam = makeObject<Beam2>();
    ControlPointFrame frame;
    frame.orientation = VORN::Quaternion(VORN::Radian(0.5f), Vector3::UNIT_Y);
    frame.localOrientation = VORN::Quaternion(VORN::Radian(1.5707964f), Vector3::UNIT_X);
    frame.basePosition = {10.0f, 3.0f, -2.0f};
    frame.owner = beam;
    std::shared_ptr<VirtualObjectView> slot;
    placeControlPoint(frame, slot, VirtualObjectView::kUnitCylinder, {1.0f, 0.5f, 0.25f}, {0.2f, 0.3f, 0.4f});
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->shape, VirtualObjectView::kUnitCylinder);
    EXPECT_EQ(slot->getOwner().lock(), beam);
    expectNear(slot->getPosition(), frame.basePosition + frame.orientation * Vector3(1.0f, 0.5f, 0.25f));
    expectNear(slot->getScale(), {0.2f, 0.3f, 0.4f});
    // The order of the product matters: a turn about Y and a quarter turn about X do not commute,
    // so a swapped product would give another orientation.
    const VORN::Quaternion turned = frame.orientation * frame.localOrientation;
    const VORN::Quaternion got = slot->getOrientation();
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
    // its absolute value accepts both.
    EXPECT_NEAR(std::fabs(got.Dot(turned)), 1.0f, 1e-5f);
    EXPECT_EQ(slot->colourFlags, 0x1u);
    EXPECT_EQ(slot->customColour, (Colour3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(slot->secondCustomColour, (Colour3{0.0f, 1.0f, 0.0f}));
    VirtualObjectView::release(slot);
}

TEST(ControlPointPlacementTest, AFilledSlotKeepsItsViewAndChangesItsModeWhenAsked)
{
    auto beam = makeObject<Beam2>();
    ControlPointFrame frame;
    frame.owner = beam;
    std::shared_ptr<VirtualObjectView> slot;
    placeControlPoint(frame, slot, VirtualObjectView::kUnitBox, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    const VirtualObjectView* first = slot.get();
    // Counted after the first placement, so a second view taken by the later calls would raise the
    // number.
    const size_t active = VirtualObjectView::activeCount();

    frame.basePosition = {0.0f, 2.0f, 0.0f};
    placeControlPoint(frame, slot, VirtualObjectView::kUnitBox, {2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(slot.get(), first);
    EXPECT_EQ(VirtualObjectView::activeCount(), active);
    // The base (0, 2, 0) plus the offset (2, 0, 0), so both the moved frame and the new offset
    // must have been applied.
    expectNear(slot->getPosition(), {2.0f, 2.0f, 0.0f});

    // Cleared just before the call, so that a flag left over from the earlier placements does not
    // satisfy the dirty check below.
    slot->dirtyFlags[2] = 0;
    placeControlPoint(frame, slot, VirtualObjectView::kOutline, {2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(slot.get(), first);
    EXPECT_EQ(slot->shape, VirtualObjectView::kOutline);
    EXPECT_NE(slot->isRenderDataDirty(), 0);
    VirtualObjectView::release(slot);
}
