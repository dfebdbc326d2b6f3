// Free bars on an opened slab panel (diameter step, two points or a picked edge, the 5 cm limit)
// and the bar-reset commands (selection check, phase, one undo step).
#include <gtest/gtest.h>

#include "SlabCommandFixture.h"
#include "commands/Command_AddFreeRebar.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "model/Shape3D.h"
#include "slab/Plate.h"

using namespace zel;
using slabcmd::rectanglePanel;
using VORN::Vector3;

namespace {

class FreeBarTest : public slabcmd::SlabCommandTest {
protected:
    // The command keeps its diameter from run to run, so the tests set it to 12 mm, stored as
    // 0.012 m. The panel is opened here because drawn bars go to a panel of the open group.
    void SetUp() override
    {
        SlabCommandTest::SetUp();
        command = static_cast<Command_AddFreeRebar*>(manager->findCommand("drawrebar"));
        command->diameter = 0.012f;
        panel = rectanglePanel(3, 1.2f);
        open({panel});
    }
    size_t drawnBars() const
    {
        // Drawn bars are read from edgeStiffenerBars. That batch may not exist yet, which counts
        // as no bars.
        return panel->edgeStiffenerBars ? panel->edgeStiffenerBars->copyRebarList(false).size() : 0;
    }
    Command_AddFreeRebar* command = nullptr;
    std::shared_ptr<subPlate> panel;
};

TEST_F(FreeBarTest, DiameterStep)
{
    // Input is in millimetres and the field in metres, so 16 gives 0.016. Refused rows, 40 being
    // above the limit of 32 and 0 below it, keep the old diameter and stay at step 0.
    struct Case {
        const char* typed;
        bool accepted;
        float diameter;
        int stepAfter;
    };
    const Case cases[] = {
        {"16", true, 0.016f, 1}, {"", true, 0.012f, 1}, {"32", true, 0.032f, 1},
        {"40", false, 0.012f, 0}, {"0", false, 0.012f, 0},
    };
    for (const Case& c : cases) {
        // Undoes the change of the row before; the prompt and the Enter row both depend on 12
        // being current.
        command->diameter = 0.012f;
        type("drawrebar");
        EXPECT_EQ(host.prompts.back(), "请输入直径(1-32) < 或使用当前直径：12 > ：") << c.typed;
        type(c.typed);
        EXPECT_FLOAT_EQ(command->diameter, c.diameter) << c.typed;
        EXPECT_EQ(command->stepPosition(), c.stepAfter) << c.typed;
        // An accepted row has already moved on to step 1, where acceptsInput judges by another
        // step's rules, so the step alone counts there. A refused row is still at step 0 and
        // acceptsInput itself has to return false.
        EXPECT_EQ(command->acceptsInput(c.typed) || command->stepPosition() != 0, c.accepted) << c.typed;
        manager->cancelAll();
    }
    // A value that reads as 0 keeps the step with the refusal prompt.
    command->diameter = 0;
    type("drawrebar");
    EXPECT_EQ(host.prompts.back(), "直径不能小于等于0，请重新输入（或使用当前直径：0 > ：");
    // Enter means the current diameter, which is 0 here and therefore refused.
    type("");
    EXPECT_EQ(command->stepPosition(), 0);
}

TEST_F(FreeBarTest, TwoPointsMakeOneBarInOneUndoStep)
{
    type("drawrebar");
    type("16");
    // The point step and the edge pick put different values into the host's mode; the other one is
    // checked in the picked-edge test.
    EXPECT_EQ(host.mode, 0x80000u);
    click(0.5f, 0.6f);
    EXPECT_EQ(command->stepPosition(), 2);
    // The second point completes the bar and ends the command without another Enter.
    click(2.5f, 0.6f);
    EXPECT_EQ(activeKeyword(), "");
    ASSERT_EQ(drawnBars(), 1u);
    // The batch stores the radius, so a typed 16 mm comes back as 0.008 m.
    EXPECT_NEAR(panel->edgeStiffenerBars->copyRebarList(false)[0]->radius, 0.008f, 1e-6f);
    EXPECT_EQ(undoCount(), 1u);
    // Undo takes back the bar but not the diameter, which belongs to the command and not to the
    // model.
    undo.undo();
    EXPECT_EQ(drawnBars(), 0u);
    // The diameter stays for the next run.
    type("drawrebar");
    EXPECT_EQ(host.prompts.back(), "请输入直径(1-32) < 或使用当前直径：16 > ：");
}

// The two gaps lie 1 cm to either side of the limit: 4 cm draws no bar and prints the message, 6
// cm draws one and prints nothing about the limit.
TEST_F(FreeBarTest, FiveCentimetreLimit)
{
    struct Case {
        float gap;
        bool bar;
    };
    for (const Case& c : {Case{0.04f, false}, Case{0.06f, true}}) {
        const size_t before = drawnBars();
        // The first row prints the message the second one must not print, so the console is
        // emptied in between.
        console.lines.clear();
        type("drawrebar");
        type("");
        click(1, 0.6f);
        click(1 + c.gap, 0.6f);
        EXPECT_EQ(drawnBars(), before + (c.bar ? 1 : 0)) << c.gap;
        EXPECT_EQ(printed("小于5cm的钢筋不生成"), !c.bar) << c.gap;
    }
}

TEST_F(FreeBarTest, PickedEdgeAndSwitchingModes)
{
    type("drawrebar");
    type("");
    type("x");
    // From the first-point step x leads to picking an edge, and h leads back to drawing by points.
    EXPECT_EQ(command->stepPosition(), 3);
    EXPECT_EQ(host.mode, 0x200000u);
    type("h");
    EXPECT_EQ(command->stepPosition(), 1);
    type("x");
    click(1, 1);  // no edge under the cursor
    EXPECT_EQ(command->stepPosition(), 3);
    // The fake host now reports an edge 2.6 m long at z = 0.3, so the same click that found
    // nothing before makes a bar, with no second point needed.
    host.lineA = Vector3(0.2f, 0, 0.3f), host.lineB = Vector3(2.8f, 0, 0.3f), host.lineKind = 0x100000;
    click(1, 1);
    EXPECT_EQ(drawnBars(), 1u);
}

TEST_F(FreeBarTest, EscapeOrNoOpenPanelAddsNothingSilently)
{
    type("drawrebar");
    type("");
    console.lines.clear();
    manager->cancelAll();
    EXPECT_TRUE(printed("*取消*"));
    // The cancel notice is the only line, so an unfinished bar gives no message of its own.
    EXPECT_EQ(console.lines.size(), 1u);
    // With no open panel both points are still taken, but no bar is added and no empty undo step
    // is left behind.
    host.group.clear();
    type("drawrebar");
    type("");
    click(0.5f, 0.6f);
    click(2.5f, 0.6f);
    EXPECT_EQ(drawnBars(), 0u);
    EXPECT_EQ(undoCount(), 0u);
}

// Gives the reset commands their own suite on the plain fixture, with no panel opened beforehand.
class ResetTest : public slabcmd::SlabCommandTest {};

TEST_F(ResetTest, SelectionMustHoldOnlySlabs)
{
    auto panel = rectanglePanel(3, 1.2f);
    // One empty selection and one that mixes a slab with another shape. A single foreign object is
    // enough to refuse the whole selection.
    for (const auto& selected : std::vector<std::vector<std::shared_ptr<BaseObject>>>{
             {}, {panel, zel::makeObject<Shape3D>()}}) {
        host.mainSelection.objects = selected;
        for (const char* keyword : {"resetrebar", "resetstiffener", "resetwalking"}) {
            console.lines.clear();
            type(keyword);
            EXPECT_TRUE(printed("只能选择板或子板")) << keyword;
            EXPECT_EQ(activeKeyword(), "") << keyword;
        }
    }
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(ResetTest, OutsideTheModelPhaseNothingHappens)
{
    host.phase = 1;
    // The selection is valid, so only the phase can stop the command. It stops without a message,
    // unlike a wrong selection.
    host.mainSelection.objects = {rectanglePanel(3, 1.2f)};
    type("resetwalking");
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(activeKeyword(), "");
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(ResetTest, RegionAndOwnPanelInOneUndoStep)
{
    auto region = zel::makeObject<Plate>();
    auto a = rectanglePanel(3, 1.2f), b = rectanglePanel(3, 1.2f, Vector3(0, 0, 1.2f));
    region->addChild(a);
    region->addChild(b);
    for (const char* keyword : {"resetrebar", "resetstiffener", "resetwalking"}) {
        // The same two panels serve all three keywords, so the flags of the previous run are
        // cleared first.
        a->clearStepFlags();
        b->clearStepFlags();
        const size_t before = undoCount();
        // Panel a is reached twice, through its region and by itself, yet its request value must
        // read 1. Panel b is reached only through the region.
        host.mainSelection.objects = {region, a};
        type(keyword);
        EXPECT_EQ(activeKeyword(), "") << keyword;
        EXPECT_EQ(undoCount(), before + 1) << keyword;
        EXPECT_EQ(a->regenerateRequested, 1) << keyword;
        EXPECT_EQ(b->regenerateRequested, 1) << keyword;
    }
    // Read after the loop, so these requests are the joint result of the three keywords, not of a
    // single one.
    EXPECT_TRUE(a->bottomBarRequests[0]);
    EXPECT_TRUE(a->stiffenerRelayout);
    EXPECT_TRUE(a->trussRequests[0]);
    EXPECT_EQ(a->steps.trussesDirty, 1);
}

}  // namespace
