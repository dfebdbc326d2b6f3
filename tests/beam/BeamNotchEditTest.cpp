// Editing user notches through their dimensions, each change one undo step.
#include <gtest/gtest.h>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "layout/DimItem.h"
#include "model/ObjectFactory.h"
#include "model/UndoStack.h"

namespace zel {
namespace {

struct NotchEditFixture {
    UndoStack undo;
    std::shared_ptr<Beam2> beam = makeObject<Beam2>();
    NotchEditFixture()
    {
        beam->length = 6.0f;
        beam->height = 0.6f;
        beam->breaks = {{-1.0f, 0.3f, 0.4f, {}}, {1.5f, 0.3f, 0.4f, {}}};
        beam->dirtyDimensions = 0;
    }
};

TEST(BeamNotchEdits, LevelChangesAndRemoval)
{
    NotchEditFixture f;
    f.beam->onNotchLevelDimChanged(0, 0.1f, VORN::Vector3::UNIT_Y, nullptr);
    EXPECT_NEAR(f.beam->breaks[0].depth, 0.4f, 1e-6f);
    EXPECT_EQ(f.beam->dirtyHoops, 1);
    // Below 0.05 is refused; only the dimensions are rebuilt.
    f.beam->onNotchLevelDimChanged(0, -0.38f, VORN::Vector3::UNIT_Y, nullptr);
    EXPECT_NEAR(f.beam->breaks[0].depth, 0.4f, 1e-6f);
    EXPECT_EQ(f.beam->dirtyDimensions, 1);
    // Up to the beam height: the notch goes, as one undo step.
    f.beam->onNotchLevelDimChanged(0, 0.2f, VORN::Vector3::UNIT_Y, nullptr);
    ASSERT_EQ(f.beam->breaks.size(), 1u);
    f.undo.undo();
    ASSERT_EQ(f.beam->breaks.size(), 2u);
    EXPECT_NEAR(f.beam->breaks[0].depth, 0.4f, 1e-6f);
    f.undo.undo();
    EXPECT_NEAR(f.beam->breaks[0].depth, 0.3f, 1e-6f);
    f.undo.redo();
    EXPECT_NEAR(f.beam->breaks[0].depth, 0.4f, 1e-6f);
}

TEST(BeamNotchEdits, MoveResizeAndRemove)
{
    NotchEditFixture f;
    DimItem item(nullptr, nullptr);
    // The left edge dimension of notch 0 (at x = -1.2) shortened by 0.1 towards -x: the notch
    // moves by 0.1 to the right.
    item.start = VORN::Vector3(-1.2f, 0, 0);
    item.end = VORN::Vector3(-1.2f, 0.05f, 0);
    f.beam->onNotchEdgeDimChanged(0, -0.1f, -VORN::Vector3::UNIT_X, &item);
    EXPECT_NEAR(f.beam->breaks[0].x, -0.9f, 1e-5f);
    // Growing needs the room and clearance on both sides: notch 1 lies 2.4 away, plenty.
    f.beam->onNotchEdgeDimChanged(1, 0.1f, VORN::Vector3::ZERO, nullptr);
    EXPECT_NEAR(f.beam->breaks[1].width, 0.5f, 1e-5f);
    // Too large to fit before the beam end: refused.
    f.beam->onNotchEdgeDimChanged(1, 2.0f, VORN::Vector3::ZERO, nullptr);
    EXPECT_NEAR(f.beam->breaks[1].width, 0.5f, 1e-5f);
    // Shrinking never checks; to 0.001 or less removes the notch.
    f.beam->onNotchEdgeDimChanged(1, -0.4995f, VORN::Vector3::ZERO, nullptr);
    ASSERT_EQ(f.beam->breaks.size(), 1u);
    f.undo.undo();
    EXPECT_EQ(f.beam->breaks.size(), 2u);
    EXPECT_NEAR(f.beam->breaks[1].width, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace zel
