/*
 * Checks the behaviour of a single bar: its defaults, setters that ignore insignificant changes,
 * line removal, weight, copying, mirroring and selection. Bars come from RebarBatch's factory,
 * mostly through a helper that gives them one straight line and clears the rebuild flag, so that a
 * test can see which calls set it again. The last case follows a change upward, from the bar
 * through its group to the panel.
 */
#include "rebar/RebarData.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Builds a bar without an owner, with one line from the origin along x. The kind is passed to the
// factory.
std::shared_ptr<RebarData> straightBarOfLength(float length, float radius = 0.004f, int32_t kind = 1)
{
    auto bar = RebarBatch::createRebarData(nullptr, kind);
    bar->assignRadius(radius);
    MultiLine m;
    m.addPoint(Vector3(0, 0, 0));
    m.addPoint(Vector3(length, 0, 0));
    bar->editShape() = m;
    // Cleared last, so a flag found set later comes from the call under test.
    bar->rebuildPending = false;
    return bar;
}

}  // namespace

TEST(RebarData, NewBarHasTheDocumentedDefaults)
{
    RebarBatch group;
    auto bar = group.createRebarData(RebarKind::Plain);
    EXPECT_EQ(bar->kindFlag, 1);
    EXPECT_EQ(bar->owner, &group);
    EXPECT_FLOAT_EQ(bar->radius, 0.004f);
    EXPECT_FLOAT_EQ(bar->bendFactor, 5.0f);
    for (const auto& end : bar->endPoints) {
        EXPECT_EQ(end.type, 1);
        EXPECT_EQ(end.hookDirection, Vector3(0, 1, 0));
    }
    EXPECT_EQ(bar->axisStart, Vector3(1, 1, 1));
    EXPECT_EQ(bar->axisEnd, Vector3(1, 1, 1));
    EXPECT_TRUE(bar->rebuildPending);
    EXPECT_EQ(bar->activeLine, -1);
    // The factory sets the self link at once.
    EXPECT_EQ(bar->weak_from_this().lock().get(), bar.get());
}

TEST(RebarData, SmallOffsetChangeLeavesPlatesAlone)
{
    auto bar = straightBarOfLength(1.0f);
    bar->editStartPlate() = makeAnchorPlate();
    bar->startPlate->position = Vector3(5, 5, 5);
    // A shift of 0.00005 counts as no change: the offset is not stored and the plate stays at its
    // deliberately misplaced position.
    bar->setOffset(Vector3(0.00005f, 0, 0));
    EXPECT_EQ(bar->offset, Vector3::ZERO);
    EXPECT_EQ(bar->startPlate->position, Vector3(5, 5, 5));
    bar->setOffset(Vector3(1, 2, 3));
    EXPECT_EQ(bar->offset, Vector3(1, 2, 3));
    // A real change places the plate at the bar's start again: local (0, 0, 0) plus the offset (1,
    // 2, 3).
    EXPECT_TRUE(bar->startPlate->position.positionEquals(Vector3(1, 2, 3), 1e-6f));
}

TEST(RebarData, EndRecordDifferingOnlyInSecondHookValueChangesNothing)
{
    auto bar = straightBarOfLength(1.0f);
    RebarData::EndPointProperty end = bar->endPoints[0];
    end.hookParamB = 0.7f;
    // hookParamB takes no part in the comparison, so a record differing only there is dropped
    // whole and asks for no rebuild.
    bar->setEndPointProperty(true, end);
    EXPECT_EQ(bar->endPoints[0].hookParamB, 0.0f);
    EXPECT_FALSE(bar->rebuildPending);
    end.type = 3;
    // Now the type differs as well, so the complete record is stored and the 0.7 ignored before
    // comes with it.
    bar->setEndPointProperty(true, end);
    EXPECT_EQ(bar->endPoints[0].type, 3);
    EXPECT_FLOAT_EQ(bar->endPoints[0].hookParamB, 0.7f);
    EXPECT_TRUE(bar->rebuildPending);
}

TEST(RebarData, RemovingLines)
{
    auto bar = straightBarOfLength(1.0f);
    MultiLine m;
    for (int i = 0; i < 3; ++i) {
        SingleLine line;
        line.addPoint(Vector3(float(i), 0, 0));
        line.addPoint(Vector3(float(i) + 0.5f, 0, 0));
        m.lines.push_back(line);
    }
    bar->editShape() = m;
    bar->endPoints[0].type = 3;
    bar->endPoints[1].type = 4;
    bar->removeLines({0});
    ASSERT_EQ(bar->shape.lines.size(), 2u);
    EXPECT_EQ(bar->endPoints[0].type, 1);
    EXPECT_EQ(bar->endPoints[1].type, 4);
    EXPECT_FALSE(bar->removed);
    // The indices refer to the two lines still left. Removing both marks the bar as removed.
    bar->removeLines({0, 1});
    EXPECT_TRUE(bar->removed);
    EXPECT_EQ(bar->shape.lines.size(), 2u);  // kept for undo
}

TEST(RebarData, WeightOfOneMetre)
{
    auto bar = straightBarOfLength(1.0f);
    // Density times pi r^2 times length, with r^2 = 0.004^2 = 0.000016; -1 sums over the lines.
    EXPECT_NEAR(bar->computeWeight(-1), 7850 * 3.14159265 * 0.000016, 1e-4);
    EXPECT_NEAR(bar->computeWeight(-1), 0.3946, 1e-4);
    // A line's own sweep radius takes precedence over the bar's, so r^2 becomes 0.000036.
    bar->editShape().lines[0].sweepRadius = 0.006f;
    EXPECT_NEAR(bar->computeWeight(0), 7850 * 3.14159265 * 0.000036, 1e-4);
    // An index past the last line weighs nothing.
    EXPECT_EQ(bar->computeWeight(5), 0.0f);
}

// Nominal unit weights of GB/T 1499.2 (0.00617 d^2 kg/m, d in mm); the table rounds the factor,
// so the weights agree within 0.1 %.
TEST(RebarData, UnitWeightsFollowTheSteelStandard)
{
    for (int d : {6, 8, 10, 12, 14, 16, 18, 20, 22, 25, 28, 32, 36, 40, 50}) {
        // Half the diameter, converted from mm to m: 8 gives 0.004. Its weight is then 0.3946
        // against a nominal 0.3949, inside the 0.1 % band.
        auto bar = straightBarOfLength(1.0f, float(d) / 2000.0f);
        const double nominal = 0.00617 * d * d;
        EXPECT_NEAR(bar->computeWeight(-1), nominal, nominal * 0.001) << d;
    }
}

TEST(RebarData, CopyKeepsKindOwnerPlatesAndBendFactor)
{
    RebarBatch group;
    auto source = straightBarOfLength(2.0f, 0.01f, 8);
    source->endPoints[1].type = 3;
    // Even an empty property creates the extra record for the start, which the copy must then
    // carry over.
    source->setStartExtraProperty({});
    source->axisStart = Vector3(0, 0, 0);
    auto target = group.createRebarData(RebarKind::Plain);
    // Differs from the default of 5 that the source still has, so overwriting it would show.
    target->bendFactor = 4;
    target->editStartPlate() = makeAnchorPlate();
    target->copyFrom(*source);
    // The target stays kind 1 although the source is kind 8, and keeps its plate although the
    // source has none.
    EXPECT_EQ(target->kindFlag, 1);
    EXPECT_EQ(target->owner, &group);
    EXPECT_TRUE(target->startPlate);
    EXPECT_FLOAT_EQ(target->bendFactor, 4);
    EXPECT_FLOAT_EQ(target->radius, 0.01f);
    EXPECT_EQ(target->endPoints[1].type, 3);
    ASSERT_TRUE(target->extraEndPoints[0]);
    EXPECT_FALSE(target->extraEndPoints[1]);
    EXPECT_EQ(target->axisStart, Vector3::ZERO);
    EXPECT_EQ(target->shape.lines.size(), 1u);
}

TEST(RebarData, MirrorReverseSwapsEnds)
{
    auto bar = straightBarOfLength(1.0f);
    bar->assignOffset(Vector3(0, 0, 2));
    bar->endPoints[0].type = 3;
    bar->editSelectedLines() = {0};
    // Mirroring negates z, and true also reverses the bar, so type 3 moves from the start to the
    // end. The selection is emptied.
    bar->mirrorZ(true);
    EXPECT_EQ(bar->offset, Vector3(0, 0, -2));
    EXPECT_EQ(bar->endPoints[0].type, 1);
    EXPECT_EQ(bar->endPoints[1].type, 3);
    EXPECT_TRUE(bar->selectedLines().empty());
}

TEST(RebarData, SelectionIsSortedAndKeepsDuplicates)
{
    auto bar = straightBarOfLength(1.0f);
    bar->setSelectedLines({3, 1, 1});
    EXPECT_EQ(bar->selectedLines(), (std::vector<int32_t>{1, 1, 3}));
    // Adding sorts the whole selection again, so the new 0 comes first.
    bar->addSelectedLines({0});
    EXPECT_EQ(bar->selectedLines(), (std::vector<int32_t>{0, 1, 1, 3}));
}

TEST(RebarData, OldKindMapping)
{
    // Old kinds 1 to 5 map to 1 shifted left by the kind, for example 3 to 8. Values outside that
    // range, such as 0 and 9, become 1.
    const int32_t expected[][2] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {0, 1}, {9, 1}};
    for (auto [old, kind] : expected) EXPECT_EQ(RebarData::kindFlagFromOldKind(old), kind);
}

TEST(RebarData, LosingEveryLineAsksThePanelForNewBars)
{
    auto panel = std::make_shared<subPlate>();
    auto group = makeObject<RebarBatch>();
    // The panel is reached through the group's parent link, so the group has to be attached before
    // the bar loses its line.
    panel->addChild(group);
    auto bar = group->addRebar(1);
    MultiLine m;
    m.addPoint(Vector3(0, 0, 0));
    m.addPoint(Vector3(1, 0, 0));
    bar->editShape() = m;
    bar->removeLines({0});
    EXPECT_TRUE(bar->removed);
    // Removing the only line marks the bar as removed and sets the panel's refresh flag as well.
    EXPECT_TRUE(panel->barRefresh);
}
