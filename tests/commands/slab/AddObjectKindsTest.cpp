// The add-object kinds: settings records and sizes of cable boxes and water stops, the typed
// diameter of free stiffeners, and the bars and truss bars laid through a click.
#include <gtest/gtest.h>

#include "SlabCommandFixture.h"
#include "command/Command_AddObjectBase.h"
#include "commands/AddObjectDialog.h"
#include "commands/Command_AddStiffenerPoint.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "foundation/TextMarkup.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using slabcmd::rectanglePanel;
using VORN::Vector3;

namespace {

// Each test starts with a reset dialog, a cable box depth of "80" and one open panel of 3 by 1.2.
// It then types a keyword, clicks at x and z, and reads the result from the panel's outline lines
// or bar groups.
class AddKindsTest : public slabcmd::SlabCommandTest {
protected:
    void SetUp() override
    {
        SlabCommandTest::SetUp();
        resetBuiltInDialog();
        // Set after the reset so that the text holds for the whole test;
        // DialogSizesShapeThePreviewAtOnce finds it again as a z of 0.08.
        builtInDialog()->cableBoxDepthText = "80";
        panel = rectanglePanel(3, 1.2f);
        open({panel});
    }
    // Cable boxes (kind 3) and water stops (kind 4) share baseOutline.lines with the panel's own
    // outline, so the kind filter is what isolates placed items.
    size_t linesOfKind(int32_t kind) const
    {
        size_t n = 0;
        for (const auto& line : panel->baseOutline.lines)
            n += line.kind == kind ? 1 : 0;
        return n;
    }
    std::shared_ptr<subPlate> panel;
};

TEST_F(AddKindsTest, CatalogueKindsNeedAChosenRecord)
{
    struct Case {
        const char* keyword;
        const char* refusal;
        int32_t library;
        int32_t lineKind;
    };
    const Case cases[] = {
        {"addcablebox", "无法添加，请先选择线盒类型。", kPropertyCableBox, 3},
        {"addwaterstop", "无法添加，请先选择止水节类型。", kPropertyWaterStop, 4},
    };
    for (const Case& c : cases) {
        // Emptied first, because a record already in the library would let the first click place
        // an item instead of being refused.
        getPropertyLibrary(c.library).clear();
        type(c.keyword);
        console.lines.clear();
        click(1, 0.6f);
        click(2, 0.6f);
        int refusals = 0;
        // Text and level must both match. Two clicks have to give two refusals, so the message is
        // repeated per click and the command stays active in between.
        for (const auto& line : console.lines)
            refusals += line.text == c.refusal && line.level == kConsoleError ? 1 : 0;
        EXPECT_EQ(refusals, 2) << c.keyword;
        EXPECT_EQ(linesOfKind(c.lineKind), 0u) << c.keyword;
        EXPECT_EQ(toLowerAscii(activeKeyword()), c.keyword) << c.keyword;
        // With a record, the same click places the item named after it.
        getPropertyLibrary(c.library).getOrCreate("R1");
        click(1, 0.6f);
        ASSERT_EQ(linesOfKind(c.lineKind), 1u) << c.keyword;
        // A placed item is appended, so the last line is the new one. Its record name sits in
        // refName for a cable box and in refName2 for a water stop.
        const auto& placed = panel->baseOutline.lines.back();
        EXPECT_EQ(c.lineKind == 3 ? placed.refName : placed.refName2, "R1") << c.keyword;
        // Ends this kind before the next row types its own keyword.
        manager->cancelAll();
    }
}

TEST_F(AddKindsTest, ChosenIndexIsClampedToTheLibrary)
{
    getPropertyLibrary(kPropertyCableBox).getOrCreate("A");
    getPropertyLibrary(kPropertyCableBox).getOrCreate("B");
    // Two records leave 0 and 1 as valid indices, so 7 falls back to 1, which is "B".
    builtInDialog()->chosenCableBox = 7;
    type("addcablebox");
    click(1, 0.6f);
    ASSERT_EQ(linesOfKind(3), 1u);
    EXPECT_EQ(panel->baseOutline.lines.back().refName, "B");
}

TEST_F(AddKindsTest, DialogSizesShapeThePreviewAtOnce)
{
    getPropertyLibrary(kPropertyCableBox).getOrCreate("A");
    type("addcablebox");
    const auto& outline = adder().outline;
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_FLOAT_EQ(outline[2].x, 0.1f);
    EXPECT_FLOAT_EQ(outline[2].z, 0.08f);
    EXPECT_FLOAT_EQ(outline[2].y, 1.6f);
    // "150.7" becomes 0.15: the fraction of a millimetre is dropped, since keeping it would give
    // 0.1507 and rounding 0.151.
    builtInDialog()->setSizeText(2, 0, "150.7");
    EXPECT_FLOAT_EQ(adder().outline[2].x, 0.15f);
    EXPECT_TRUE(adder().outlineDirty);
    manager->cancelAll();
    // The callback went with the command.
    builtInDialog()->setSizeText(2, 0, "300");
    // A value of 0.3 here would mean that the dialog still writes into the outline of a command
    // that has ended.
    EXPECT_FLOAT_EQ(adder().outline[2].x, 0.15f);

    type("addwaterstop");
    ASSERT_EQ(adder().outline.size(), 4u);
    // One arc value per outline vertex. The values are gone after the cancel below, so they don't
    // carry over to the next kind.
    ASSERT_EQ(adder().arcValues.size(), 4u);
    EXPECT_FLOAT_EQ(adder().outline[1].z, 0.1f);
    EXPECT_FLOAT_EQ(adder().arcValues[0], -0.05f);
    manager->cancelAll();
    EXPECT_TRUE(adder().arcValues.empty());
}

TEST_F(AddKindsTest, BottomBarFollowsCtrl)
{
    // A group pointer can be null while no bar has been laid in that direction, and that counts as
    // zero bars.
    auto barsOf = [](RebarBatch* group) { return group ? group->copyRebarList(false).size() : 0u; };
    type("addrebar");
    click(1, 0.6f);
    const size_t x = barsOf(panel->rxBars), z = barsOf(panel->rzBars);
    EXPECT_EQ(x, 1u);
    // With CTRL held the same click goes to rzBars, and rxBars must keep its count.
    host.ctrl = true;
    click(1, 0.6f);
    EXPECT_EQ(barsOf(panel->rzBars), z + 1);
    EXPECT_EQ(barsOf(panel->rxBars), x);
    EXPECT_EQ(undoCount(), 2u);
    // Steps come back in reverse order: the first undo removes the bar laid with CTRL, the second
    // the one laid without it.
    undo.undo();
    EXPECT_EQ(barsOf(panel->rzBars), z);
    undo.undo();
    EXPECT_EQ(barsOf(panel->rxBars), 0u);
}

TEST_F(AddKindsTest, StiffenerDiameterSteps)
{
    struct Case {
        const char* typed;
        bool accepted;
        float diameter;
        int stepAfter;
    };
    // Whole millimetres from 1 to 32 are accepted and stored in metres, so "16" gives 0.016. Empty
    // input keeps the current 0.012 and still moves on. A refused entry, "1.5" included, changes
    // neither the diameter nor the step.
    const Case cases[] = {
        {"16", true, 0.016f, 1}, {"", true, 0.012f, 1}, {"1", true, 0.001f, 1}, {"32", true, 0.032f, 1},
        {"0", false, 0.012f, 0}, {"33", false, 0.012f, 0}, {"1.5", false, 0.012f, 0}, {"abc", false, 0.012f, 0},
    };
    for (const Case& c : cases) {
        auto* command = static_cast<Command_AddStiffenerPoint*>(manager->findCommand("addstiffenerpoint"));
        // The command object keeps its diameter from run to run, so each row sets it back to 12
        // mm; otherwise the prompt and the refused rows would see the value of the row before.
        command->diameter = 0.012f;
        type("addstiffenerpoint");
        ASSERT_EQ(command->stepPosition(), 0) << c.typed;
        EXPECT_EQ(host.prompts.back(), "请输入加强筋直径(1-32) < 或使用当前直径：12 > ：") << c.typed;
        console.lines.clear();
        type(c.typed);
        EXPECT_FLOAT_EQ(command->diameter, c.diameter) << c.typed;
        EXPECT_EQ(command->stepPosition(), c.stepAfter) << c.typed;
        // A refused number is looked up as a command keyword and refused there.
        EXPECT_EQ(printed("参数错误，无法识别命令....."), !c.accepted) << c.typed;
        // The prompt shows millimetres again. Rounding matters because a float such as 0.016 times
        // 1000 may land slightly off the whole number.
        if (c.accepted)
            EXPECT_EQ(host.prompts.back(), "开始添加（按住 CTRL 更改方向）(当前直径：" +
                                               std::to_string(std::lround(c.diameter * 1000)) + ")")
                << c.typed;
        manager->cancelAll();
    }
    // Called directly with 0, because a typed "0" is refused and never becomes the command's
    // diameter.
    EXPECT_EQ(stiffenerDiameterPrompt(0), "加强筋直径不能小于等于0，请重新输入（或使用当前直径：0 > ：");
}

TEST_F(AddKindsTest, FreeStiffenerIsLaidThroughTheClickAndKeepsItsDiameter)
{
    type("addstiffenerpoint");
    type("16");
    // Clicks at the diameter step place nothing.
    auto* command = static_cast<Command_AddStiffenerPoint*>(manager->findCommand("addstiffenerpoint"));
    click(1, 0.6f);
    // Checked before the group is dereferenced. Without CTRL the stiffener goes to cxBars, with
    // CTRL to czBars.
    ASSERT_TRUE(panel->cxBars);
    const auto bars = panel->cxBars->copyRebarList(false);
    ASSERT_EQ(bars.size(), 1u);
    // The typed 16 is a diameter in millimetres, while the bar stores a radius in metres: 0.016 /
    // 2 = 0.008.
    EXPECT_NEAR(bars[0]->radius, 0.008f, 1e-6f);
    // Near the edge the direction segment points inwards and the bar is still laid.
    host.ctrl = true;
    click(0.05f, 0.05f);
    ASSERT_TRUE(panel->czBars);
    EXPECT_EQ(panel->czBars->copyRebarList(false).size(), 1u);
    manager->cancelAll();
    // Cancelling ends the command but not its diameter, which is why the next start offers 16 as
    // the current value.
    EXPECT_FLOAT_EQ(command->diameter, 0.016f);
    type("addstiffenerpoint");
    EXPECT_EQ(host.prompts.back(), "请输入加强筋直径(1-32) < 或使用当前直径：16 > ：");
}

TEST_F(AddKindsTest, TrussBarThroughTheClick)
{
    type("addwalking");
    // No preview follows the cursor.
    EXPECT_FALSE(adder().follow);
    click(1.5f, 0.4f);
    ASSERT_TRUE(panel->trusses);
    EXPECT_EQ(panel->trusses->copyWalkingList().size(), 1u);
    click(1.5f, 0.8f);
    EXPECT_EQ(panel->trusses->copyWalkingList().size(), 2u);
    undo.undo();
    EXPECT_EQ(panel->trusses->copyWalkingList().size(), 1u);
    // Undoing the first truss bar empties the list, yet panel->trusses must stay valid, as it is
    // read once more.
    undo.undo();
    EXPECT_EQ(panel->trusses->copyWalkingList().size(), 0u);
}

}  // namespace
