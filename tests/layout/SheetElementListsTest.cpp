/*
 * Checks the sheet element captions, their on/off switches and the default dimension style against
 * fixed expected values. Captions and switches are parallel lists, one pair per sheet kind,
 * matched by index. The switch lists are shared, mutable state: the tests that clear a switch set
 * it back before they end, because the starting check expects all of them to be 1. The style
 * checks only read.
 */
#include "layout/SheetElementLists.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "layout/dim_style.h"

namespace zel {
namespace {

// Comparing both sizes with one length catches a caption added without its switch, which would
// shift the index pairing. A switch counts as on only when it is exactly 1, not merely nonzero.
template <class Names, class Switches>
void expectAllOn(const Names& names, const Switches& switches, size_t length)
{
    EXPECT_EQ(names.size(), length);
    EXPECT_EQ(switches.size(), length);
    EXPECT_TRUE(std::all_of(switches.begin(), switches.end(), [](uint8_t s) { return s == 1; }));
}

TEST(SheetElementLists, LengthsAndAllOnAtStart)
{
    expectAllOn(BeamSheetElementNames, BeamSheetElementSwitches, 9);
    expectAllOn(ColumnSheetElementNames, ColumnSheetElementSwitches, 9);
    expectAllOn(StairSheetElementNames, StairSheetElementSwitches, 7);
    expectAllOn(WallSheetElementNames, WallSheetElementSwitches, 8);
    expectAllOn(SlabSheetElementNames, SlabSheetElementSwitches, 13);
}

TEST(SheetElementLists, SameCaptionAtDifferentPositions)
{
    // The same caption sits at index 3, 4, 1 or 6 depending on the sheet kind, so an index taken
    // from one list must not be used on another.
    EXPECT_EQ(BeamSheetElementNames[3].asUTF8(), "定位图");
    EXPECT_EQ(ColumnSheetElementNames[4].asUTF8(), "定位图");
    EXPECT_EQ(WallSheetElementNames[1].asUTF8(), "定位图");
    EXPECT_EQ(SlabSheetElementNames[6].asUTF8(), "定位图");
    EXPECT_EQ(BeamSheetElementNames[7].asUTF8(), "轴测图");
    EXPECT_EQ(ColumnSheetElementNames[2].asUTF8(), "预埋配件明细表");
    EXPECT_EQ(StairSheetElementNames[0].asUTF8(), "钢筋明细表");
    EXPECT_EQ(SlabSheetElementNames[11].asUTF8(), "水电预埋图");
    for (const auto* last : {&BeamSheetElementNames.back(), &ColumnSheetElementNames.back(),
                             &StairSheetElementNames.back(), &WallSheetElementNames.back(),
                             &SlabSheetElementNames.back()})
        EXPECT_EQ(last->asUTF8(), "模具号");
}

TEST(SheetElementLists, OneSwitchListForTheWholeProgram)
{
    // A switch cleared through one reference is seen through every other.
    uint8_t& axonometric = BeamSheetElementSwitches[7];
    // EXPECT_EQ does not stop the test on failure, so the switch is still restored below.
    axonometric = 0;
    EXPECT_EQ(BeamSheetElementSwitches[7], 0);
    EXPECT_EQ(BeamSheetElementSwitches[6], 1);
    axonometric = 1;
}

TEST(SheetElementLists, LayoutNamesAreTheSameArrays)
{
    // Comparing addresses rather than contents proves that both names reach the same storage;
    // equal copies would fail here.
    EXPECT_EQ(slabSheetOptions.data(), SlabSheetElementSwitches.data());
    EXPECT_EQ(beamSheetOptions.data(), BeamSheetElementSwitches.data());
    EXPECT_EQ(columnSheetOptions.data(), ColumnSheetElementSwitches.data());
    EXPECT_EQ(wallSheetOptions.data(), WallSheetElementSwitches.data());
    EXPECT_EQ(stairSheetOptions.data(), StairSheetElementSwitches.data());

    // A copy of all five, made current again, and a redirected read target.
    SheetSwitchSet saved = SheetSwitchSet::current();
    // The second copy takes the edit, leaving the first with the values to restore.
    SheetSwitchSet changed = saved;
    changed.wall[2] = 0;
    changed.makeCurrent();
    EXPECT_EQ(WallSheetElementSwitches[2], 0);
    EXPECT_EQ(changed.forKind(3), changed.wall.data());
    EXPECT_EQ(changed.forKind(5), nullptr);
    {
        // Redirection lasts for this block only; leaving it brings the active target back to null.
        ScopedSheetSwitchTarget redirect(changed);
        EXPECT_EQ(ScopedSheetSwitchTarget::active(), &changed);
    }
    EXPECT_EQ(ScopedSheetSwitchTarget::active(), nullptr);
    saved.makeCurrent();
    EXPECT_EQ(WallSheetElementSwitches[2], 1);
}

TEST(DimStyle, Defaults)
{
    const dim_style& s = defaultDimStyle();
    EXPECT_TRUE(s.textA.empty());
    EXPECT_TRUE(s.textB.empty());
    EXPECT_EQ(s.countA, 1);
    EXPECT_EQ(s.textBoxWidth, 10.0f);
    EXPECT_EQ(s.textHeight, 0.06f);
    EXPECT_EQ(s.sizeA, 0.05f);
    EXPECT_EQ(s.textGap, 0.01f);
    EXPECT_EQ(s.lineOvershoot, 0.025f);
    EXPECT_EQ(s.extensionOvershoot, 0.025f);
    EXPECT_EQ(s.tickSize, 0.025f);
    EXPECT_EQ(s.sizeB, 0.18f);
    EXPECT_EQ(s.sizeC, 0.03f);
    EXPECT_EQ(s.scale, 1.0f);
    // A repeated call must return the same object, not an equal one.
    EXPECT_EQ(&defaultDimStyle(), &s);
    EXPECT_EQ(dim_style(), s);  // a dimension's own style starts from the same values
}

}  // namespace
}  // namespace zel
