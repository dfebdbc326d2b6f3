/*
 * Checks which attributes the "format" and "splitformat" commands carry from a selected reference
 * to the objects clicked afterwards. A test builds members under a floor, selects the reference,
 * types the keyword, then selects targets and confirms them with a click. The step position runs
 * from 0 (reference wanted) over 1 (scope question, met with stairs) to 2 (targets wanted); a
 * reference selected beforehand skips step 0. A click that brushes something leaves one undo
 * record, and the command goes on waiting for further targets, so the tests finish with
 * cancelAll().
 */
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "model/ObjectFactory.h"
#include "model/UndoRecords.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"

using namespace zel;
using edittest::EditTest;
using edittest::make;

namespace {

// The beam comes back already attached to the floor. The depth is written straight into its
// setting, which leaves no undo record, so the undo counts in the tests cover the brush alone.
std::shared_ptr<Beam2> beamWithKeyHoleDepth(const std::shared_ptr<BaseObject>& floor, float length)
{
    auto beam = std::static_pointer_cast<Beam2>(makeObjectByType(Beam2::kTypeFlag));
    floor->addChild(beam);
    beam->setting->mKeyHole_Depth = length;
    return beam;
}

// Two targets are brushed by two clicks within one run of the command. The check on the second
// beam after the first click shows that a click reaches the selected objects and not their
// siblings on the floor.
TEST_F(EditTest, PreselectedBeamBrushesEveryClickedBeamOneUndoEach)
{
    auto floor = make(0x10);
    auto reference = beamWithKeyHoleDepth(floor, 0.07f);
    auto first = beamWithKeyHoleDepth(floor, 0.05f);
    auto second = beamWithKeyHoleDepth(floor, 0.05f);
    select({reference});
    type("format");
    ASSERT_EQ(activeKeyword(), "format");
    // Position 2 means that the reference was taken from the selection and that a beam raises no
    // scope question.
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 2);
    select({first});
    click(0, 0, 0);
    EXPECT_EQ(first->setting->mKeyHole_Depth, 0.07f);
    EXPECT_EQ(second->setting->mKeyHole_Depth, 0.05f);
    select({second, reference});  // the reference clicked again is left alone
    click(0, 0, 0);
    EXPECT_EQ(second->setting->mKeyHole_Depth, 0.07f);
    // Two clicks make two records; the reference selected along with the second beam adds none.
    EXPECT_EQ(undoCount(), 2u);
    // One undo takes back the newest click: the second beam returns to 0.05 while the first keeps
    // 0.07.
    undo.undo();
    EXPECT_EQ(second->setting->mKeyHole_Depth, 0.05f);
    EXPECT_EQ(first->setting->mKeyHole_Depth, 0.07f);
    // The command is still active after the undo. Cancelling it must also empty the main
    // selection.
    manager->cancelAll();
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(host.mainSelection.objects.empty());
}

// Column settings go over whole from a preselected column; a beam clicked with the column target
// is of another family and keeps its own; one undo per click.
TEST_F(EditTest, ColumnBrushTakesOnlyColumnsOneUndoEach)
{
    auto floor = make(0x10);
    // Columns made here differ in nothing but the cover, so the cover alone tells whether the
    // settings went over.
    auto column = [&](float cover) {
        auto c = std::static_pointer_cast<Column2>(makeObjectByType(Column2::kTypeFlag));
        floor->addChild(c);
        c->setting->mProtection_layer_thickness = cover;
        return c;
    };
    auto reference = column(0.035f), target = column(0.02f);
    auto beam = beamWithKeyHoleDepth(floor, 0.05f);
    select({reference});
    type("format");
    ASSERT_EQ(manager->activeCommand()->stepPosition(), 2);
    // The beam shares the click with a valid target, so it has to be passed over without stopping
    // the column from being brushed.
    select({target, beam});
    click(0, 0, 0);
    EXPECT_EQ(target->getSetting().protectionLayerThickness(), 0.035f);
    EXPECT_EQ(beam->setting->mKeyHole_Depth, 0.05f);
    // An assertion that stops the test, because the undo below means nothing unless exactly this
    // record is on the stack.
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(target->getSetting().protectionLayerThickness(), 0.02f);
    manager->cancelAll();
}

// With two objects preselected the command starts at step 0 instead of choosing one of them. The
// click then confirms the selection, which is refused: the prompt changes, the selection is
// emptied and the step stays at 0, ready for another pick.
TEST_F(EditTest, TwoReferencesAreRefusedWithTheSystemsPrompt)
{
    auto floor = make(0x10);
    select({beamWithKeyHoleDepth(floor, 0.05f), beamWithKeyHoleDepth(floor, 0.06f)});
    type("format");
    ASSERT_EQ(activeKeyword(), "format");
    Command_Base* brush = manager->activeCommand();
    EXPECT_EQ(brush->stepPosition(), 0);
    EXPECT_EQ(brush->prompt(), "请选择参照物");
    click(0, 0, 0);
    EXPECT_EQ(brush->prompt(), "只能选中一个构件作为参照物，请重新选择");
    EXPECT_TRUE(host.mainSelection.objects.empty());
    EXPECT_EQ(brush->stepPosition(), 0);
    manager->cancelAll();
}

// One answer to the scope question; widthBrushed tells whether the stair width should follow the
// reference.
struct StairScopeCase {
    const char* what;
    std::string answer;
    bool widthBrushed;
};

// Bar grade and cover go over in each of the three scopes, so the width is what separates "r" from
// the whole record.
TEST_F(EditTest, StairScopesBrushTheWholeRecordOrOnlyGradeAndCover)
{
    const StairScopeCase cases[] = {
        {"R: bar grade and cover only", "r", false},
        {"C: the whole record", "c", true},
        {"A (empty line): the whole record", "", true},
    };
    for (const StairScopeCase& k : cases) {
        SCOPED_TRACE(k.what);
        auto floor = make(0x10);
        auto reference = std::static_pointer_cast<Stair>(makeObjectByType(Stair::kTypeFlag));
        auto target = std::static_pointer_cast<Stair>(makeObjectByType(Stair::kTypeFlag));
        floor->addChild(reference);
        floor->addChild(target);
        // These values differ from the ones a new stair has (grade 2 and width 3.0, as the undo
        // checks show), so a brush that did nothing cannot pass.
        reference->setting.rebarIntensity = 3;
        reference->setting.coverThickness = 0.03f;
        reference->setting.width = 2.5f;
        select({reference});
        type("format");
        // A stair reference stops at the scope question; the typed answer, even an empty line,
        // leads on to step 2.
        EXPECT_EQ(manager->activeCommand()->stepPosition(), 1);
        type(k.answer);
        EXPECT_EQ(manager->activeCommand()->stepPosition(), 2);
        select({target});
        click(0, 0, 0);
        EXPECT_EQ(target->setting.rebarIntensity, 3);
        EXPECT_EQ(target->setting.coverThickness, 0.03f);
        // Comparing the equality with the flag covers both outcomes: for "r" the width must not be
        // 2.5, for the others it must be.
        EXPECT_EQ(target->setting.width == 2.5f, k.widthBrushed);
        // The setting points back to its stair. Copying the whole record must not bring the
        // reference's pointer along.
        EXPECT_EQ(target->setting.owner, target.get());
        ASSERT_EQ(undoCount(), 1u);
        undo.undo();
        EXPECT_EQ(target->setting.rebarIntensity, 2);
        EXPECT_EQ(target->setting.width, 3.0f);
        manager->cancelAll();
        // Empties the stack so that the next case again counts its records from zero.
        undo.clear();
    }
}

// Two flights of the default stair, so the brush has flights at the same positions to match.
std::shared_ptr<Stair> stairWithTwoFlights(const std::shared_ptr<BaseObject>& floor)
{
    auto stair = std::static_pointer_cast<Stair>(makeObjectByType(Stair::kTypeFlag));
    floor->addChild(stair);
    // Works on a copy of the setting, which reaches the stair through applySetting(). The flight
    // count is set before the total height. EXPECT_TRUE is used because a fatal assertion cannot
    // stand in a function that returns a value.
    stairSetting s = stair->getSetting();
    s.flightCount = 2;
    EXPECT_TRUE(s.setTotalHeight(3.0f));
    stair->applySetting(s);
    return stair;
}

// One scope answer; flightsBrushed tells whether the flights should take the reference's values or
// keep their own.
struct FlightScopeCase {
    const char* what;
    std::string answer;
    bool flightsBrushed;
};

// The shape scopes carry each flight's landing shift (the landing lengths of the settings panel),
// its ears and seat lengths to the flight at the same position; scope R leaves the flights alone.
TEST_F(EditTest, StairShapeScopesCarryEachFlightsLandingShiftEarsAndSeats)
{
    const FlightScopeCase cases[] = {
        {"C", "c", true},
        {"A", "a", true},
        {"R", "r", false},
    };
    for (const FlightScopeCase& k : cases) {
        SCOPED_TRACE(k.what);
        auto floor = make(0x10);
        auto reference = stairWithTwoFlights(floor);
        auto target = stairWithTwoFlights(floor);
        const auto from = reference->collectFlights(true);
        ASSERT_EQ(from.size(), 2u);
        ASSERT_EQ(target->collectFlights(true).size(), 2u);
        // The two flights get different values, with shifts of opposite sign, so a brush that
        // swapped the flights or used the first for both would show.
        const float shifts[] = {0.04f, -0.03f};
        const int32_t ears[] = {0, 2};
        for (size_t i = 0; i < 2; ++i) {
            from[i]->setStepShift(shifts[i]);
            from[i]->setSideExtensionFlags(ears[i]);
            from[i]->setSupportLengthA(0.01f * float(i + 1));
        }
        const stairSetting before = target->getSetting();
        // The first flight's values stand for both flights in the later checks, which relies on
        // the two starting out alike.
        const float startShift = target->collectFlights(true)[0]->getStepShift();
        const int32_t startEars = target->collectFlights(true)[0]->getSideExtensionFlags();
        select({reference});
        type("format");
        type(k.answer);
        select({target});
        click(0, 0, 0);
        // The flights are collected afresh after the brush, and again after the undo, so the
        // checks read those the stair holds at that moment.
        const auto to = target->collectFlights(true);
        ASSERT_EQ(to.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            // Regenerating comes before the comparison, so the brushed values must also survive a
            // rebuild of the flight.
            to[i]->regenerate();
            if (k.flightsBrushed) {
                EXPECT_EQ(to[i]->getStepShift(), shifts[i]);
                EXPECT_EQ(to[i]->getSideExtensionFlags(), ears[i]);
                // The seat lengths follow the position: 0.01 for the first flight and 0.02 for the
                // second.
                EXPECT_EQ(to[i]->getSupportLengthA(), 0.01f * float(i + 1));
                EXPECT_NEAR(to[i]->getTopPlatformLength(), from[i]->getTopPlatformLength(), 1e-6f);
                EXPECT_NEAR(to[i]->getBottomPlatformLength(), from[i]->getBottomPlatformLength(), 1e-6f);
            } else {
                EXPECT_EQ(to[i]->getStepShift(), startShift);
                EXPECT_EQ(to[i]->getSideExtensionFlags(), startEars);
            }
        }
        ASSERT_EQ(undoCount(), 1u);
        undo.undo();
        for (subStairStair* flight : target->collectFlights(true)) {
            EXPECT_EQ(flight->getStepShift(), startShift);
            EXPECT_EQ(flight->getSideExtensionFlags(), startEars);
        }
        EXPECT_TRUE(target->getSetting().geometryEquals(before));
        manager->cancelAll();
        undo.clear();
    }
}

}  // namespace

namespace {

// Gives the region a setting of its own, default except for the thickness. The tests read it back
// through effectivePlateSetting().
std::shared_ptr<Plate> regionWithThickness(const std::shared_ptr<BaseObject>& floor, float thickness)
{
    auto region = std::static_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
    floor->addChild(region);
    plateSetting setting;
    setting.panelThickness = thickness;
    region->setOwnSetting(setting);
    return region;
}

// A brush that fails on regrouping must roll back its own change, leave the older record in place
// and offer nothing to redo.
TEST_F(EditTest, SlabBrushThatCannotRegroupTakesBackOnlyItselfWithoutRedo)
{
    auto floor = make(0x10);
    auto reference = regionWithThickness(floor, 0.08f);
    auto goneFloor = make(0x10);
    auto target = regionWithThickness(goneFloor, 0.06f);
    goneFloor->setRemoved(true, false, false);  // its region cannot be regrouped
    int earlierUndone = 0;
    // An older record that counts its undos. If the rollback went one step too far, earlierUndone
    // would become 1.
    undo.push(FillValueUndo2::create([&] { ++earlierUndone; }, false));
    select({reference});
    type("format");
    ASSERT_EQ(manager->activeCommand()->stepPosition(), 2);
    select({target});
    click(0, 0, 0);
    EXPECT_EQ(target->effectivePlateSetting()->panelThickness, 0.06f);
    EXPECT_EQ(earlierUndone, 0);
    EXPECT_EQ(undoCount(), 1u);
    // The cursor stands behind the single record, so no undone step is left ahead of it and the
    // redo below must change nothing.
    EXPECT_EQ(undo.cursorIndex(), 1u);
    EXPECT_TRUE(printed("楼板无法按新的属性重新分块，本次属性刷已撤销"));
    undo.redo();
    EXPECT_EQ(target->effectivePlateSetting()->panelThickness, 0.06f);
    manager->cancelAll();
}

TEST_F(EditTest, SlabBrushFromAPanelReachesTheRegionAndUndoes)
{
    auto floor = make(0x10);
    auto reference = regionWithThickness(floor, 0.08f);
    auto target = regionWithThickness(floor, 0.06f);
    auto panel = makeObjectByType(subPlate::kTypeFlag);
    // The panel is clicked in place of its region, so the brush has to go from the panel to the
    // region that owns it.
    target->addChild(panel);
    select({reference});
    type("format");
    select({panel});
    click(0, 0, 0);
    EXPECT_EQ(target->effectivePlateSetting()->panelThickness, 0.08f);
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(target->effectivePlateSetting()->panelThickness, 0.06f);
    manager->cancelAll();
}

}  // namespace

namespace {

TEST_F(EditTest, SplitBrushGivesTheReferenceSplitAndOneUndoTakesItBack)
{
    auto floor = make(0x10);
    auto reference = regionWithThickness(floor, 0.06f);
    auto target = regionWithThickness(floor, 0.06f);
    reference->splitData = std::make_shared<plateSplitData>();
    // The target starts with split data that holds no groups. The undo must therefore bring back
    // an empty record, not a null one.
    target->splitData = std::make_shared<plateSplitData>();
    PanelGroup group;
    group.count = 3;
    group.width = 1.2f;
    group.length = 4.0f;
    reference->splitData->panelGroups = {group};
    select({reference});
    type("splitformat");
    ASSERT_EQ(activeKeyword(), "splitformat");
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 2);
    select({target});
    click(0, 0, 0);
    ASSERT_EQ(target->splitData->panelGroups.size(), 1u);
    EXPECT_EQ(target->splitData->panelGroups[0].count, 3);
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    // Stops the test on a null pointer before the next line reads through it.
    ASSERT_TRUE(target->splitData);
    EXPECT_TRUE(target->splitData->panelGroups.empty());
    manager->cancelAll();
}

}  // namespace
