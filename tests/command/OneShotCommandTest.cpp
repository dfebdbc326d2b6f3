/*
 * Drives short commands through the fixture's manager with typed text, clicks and cursor moves,
 * then checks the console, the preview pool, the stored lines, the view flags and the undo stack.
 * Text starts a command, or answers the current step of the one already running. Clicks feed
 * points to the running command, and cancelAll() ends it. The tests that edit lines go on to undo,
 * redo or a refused record, because the state of the stack is as much a result as the lines
 * themselves.
 */
#include <memory>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/Command_Dist.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"

using namespace zel;
using cmdtest::CommandTest;

namespace {

using V = VORN::Vector3;

TEST_F(CommandTest, DistPrintsPointsDistanceAndIncrement)
{
    manager->executeText("dist");
    EXPECT_EQ(host.mode, 0x80000u);
    click(0, 0, 0);
    EXPECT_TRUE(printed(" 已选择基准点 ： X=0 , Y=0 , Z=0"));
    // Printed X, Y and Z are x, -z and y times 1000, so (1, 0.5, -2) reads 1000, 2000, 500. The
    // distance is the root of 1 + 4 + 0.25 = 5.25, about 2.2913, printed as 2291.
    host.cursor = V(1.0f, 0.5f, -2.0f);
    manager->onMouseMove();
    ASSERT_FALSE(manager->previewPool.empty());
    EXPECT_TRUE(manager->previewPool[0]->displayFlags & BaseObject::kVisible);
    manager->onClick();
    EXPECT_TRUE(printed(" 已选择目标点 ： X=1000 , Y=2000 , Z=500\n  距离 = 2291    增量 ： X=1000 , Y=2000 , Z=500"));
    EXPECT_FALSE(manager->hasActiveCommand());
    // Finishing hides the preview entry but leaves it in the pool, so index 0 is still valid here.
    EXPECT_FALSE(manager->previewPool[0]->displayFlags & BaseObject::kVisible);
}

TEST_F(CommandTest, DistTypedDistanceTowardsTheCursor)
{
    manager->executeText("dist");
    manager->executeText("1000,0");
    // The typed base is (1, 0, 0) in model axes. From there the cursor lies straight along -z,
    // which is printed +Y, so a lone 1500 changes Y and leaves X at 1000.
    host.cursor = V(1, 0, -5);
    manager->executeText("1500");
    EXPECT_TRUE(printed(" 已选择目标点 ： X=1000 , Y=1500 , Z=0\n  距离 = 1500    增量 ： X=0 , Y=1500 , Z=0"));
}

TEST_F(CommandTest, DistEscResetsThePoints)
{
    // The manager keeps one command object across runs, so this pointer can still be read after
    // cancelAll() to see that its state was reset.
    auto* dist = static_cast<Command_Dist*>(manager->findCommand("dist"));
    manager->executeText("dist");
    click(1, 0, 0);
    EXPECT_EQ(dist->basePoint, V(1, 0, 0));
    host.cursor = V(2, 0, 0);
    manager->onMouseMove();
    manager->cancelAll();
    EXPECT_EQ(dist->basePoint, V(0, 0, 0));
    EXPECT_EQ(dist->step, -1);
    EXPECT_FALSE(manager->previewPool[0]->displayFlags & BaseObject::kVisible);
    EXPECT_EQ(manager->previewPool[0]->lineStyle & 0xF, 6);
}

class ClearLineTest : public CommandTest {
protected:
    // Three clicks make a chain of two lines, the middle point being shared. The command would go
    // on taking points, so cancelAll() has to end it.
    void drawTwoLines()
    {
        manager->executeText("line");
        click(0, 0, 0);
        click(1, 0, 0);
        click(2, 0, 0);
        manager->cancelAll();
    }
};

TEST_F(ClearLineTest, ClearingIsOneUndoStep)
{
    drawTwoLines();
    // A copy of the list, whose shared pointers keep both lines alive after they leave the model,
    // so that their owners can be checked at the end.
    const auto lines = objects.auxiliaryLines();
    ASSERT_EQ(lines.size(), 2u);
    manager->executeText("cl");
    EXPECT_TRUE(objects.auxiliaryLines().empty());
    // One record for the whole drawing run and one for the clearing, however many lines each of
    // them touched.
    EXPECT_EQ(undo.activeRecords().size(), 2u);
    undo.undo();
    EXPECT_EQ(objects.auxiliaryLines().size(), 2u);
    undo.redo();
    EXPECT_TRUE(objects.auxiliaryLines().empty());
    // Dropping the record while the lines are removed detaches them from their owner.
    undo.clear();
    for (const auto& line : lines)
        EXPECT_TRUE(line->getOwner().expired());
}

// With an open record last on the stack (an edit still under way) a further edit cannot be
// recorded: it is taken back as a whole and the console says so, rather than staying in the
// model with no way to undo it.
TEST_F(ClearLineTest, AnEditTheStackRefusesIsTakenBack)
{
    const std::string refused = "当前操作尚未完成，本次修改无法记录撤销，已撤回";
    struct Case {
        const char* what;
        bool linesBefore;
        std::vector<std::string> input;  // typed after the open record is pushed
        std::vector<V> clicks;
    };
    const Case cases[] = {
        {"clearing the lines", true, {"cl"}, {}},
        {"drawing two lines", false, {"line"}, {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        undo.reset();
        if (c.linesBefore)
            drawTwoLines();
        // Drops the record of the drawing, so the open record pushed below is alone on the stack
        // and a count of 1 at the end means that nothing was added to it.
        undo.clear();
        // Compared with a snapshot and not with an empty list, so the check holds whatever lines
        // are present when a case begins.
        const auto before = objects.auxiliaryLines();
        undo.push(FillValueUndo2::createWithValue([] {}, true, false));
        console.lines.clear();
        for (const std::string& text : c.input)
            manager->executeText(text);
        for (const V& p : c.clicks)
            click(p.x, p.y, p.z);
        // Ends the line command before the checks, since it stays active after its last click.
        manager->cancelAll();
        EXPECT_EQ(objects.auxiliaryLines(), before);
        EXPECT_EQ(undo.activeRecords().size(), 1u);
        EXPECT_TRUE(printed(refused));
        // Takes the open record off again, or it would still block the edits of the next case.
        undo.popOpenRecords();
    }
}

TEST_F(ClearLineTest, NothingToClearRecordsNothing)
{
    manager->executeText("clearline");
    // An empty record would give the user an undo step with no visible effect.
    EXPECT_EQ(undo.activeRecords().size(), 0u);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(printed("cl   (  clearline  )  清除辅助线  ：  "));
}

TEST_F(CommandTest, RedoAfterANewEditDoesNothing)
{
    manager->executeText("line");
    click(0, 0, 0);
    click(1, 0, 0);
    manager->cancelAll();
    manager->executeText("u");
    EXPECT_TRUE(objects.auxiliaryLines().empty());
    manager->executeText("line");
    click(0, 0, 0);
    click(0, 0, 1);
    manager->cancelAll();
    // The new line has replaced the undone one as the latest edit, so there is nothing left to
    // redo. One line ending at (0, 0, 1) shows that the older one, ending at (1, 0, 0), did not
    // come back.
    manager->executeText("redo");
    ASSERT_EQ(objects.auxiliaryLines().size(), 1u);
    EXPECT_EQ(objects.auxiliaryLines()[0]->outline->lines[0].vertices[1].position(), V(0, 0, 1));
}

TEST_F(CommandTest, UndoAndRedoStopAtAnOpenRecord)
{
    undo.push(FillValueUndo2::createWithValue([] {}, true, false));
    // The cursor index is compared because it would move if either command stepped over the open
    // record.
    const size_t cursor = undo.cursorIndex();
    manager->executeText("undo");
    EXPECT_EQ(undo.cursorIndex(), cursor);
    manager->executeText("redo");
    EXPECT_EQ(undo.cursorIndex(), cursor);
}

TEST_F(CommandTest, ViewSwitches)
{
    objects.detailMask = 0xFFFFFFFFu;
    manager->executeText("vd");
    // The command flips the bits 0x64200000 together: 0xFFFFFFFF without them is 0x9BDFFFFF, and
    // the second run sets them again.
    EXPECT_EQ(objects.detailMask, 0x9BDFFFFFu);
    manager->executeText("vd");
    EXPECT_EQ(objects.detailMask, 0xFFFFFFFFu);
    const uint64_t flags = objects.viewFlags;
    manager->executeText("vv");
    EXPECT_EQ(objects.viewFlags, flags ^ 0x1);
    objects.buildings.push_back(std::make_shared<BuildingRecord>());
    objects.currentBuilding().addFloor(1);
    manager->executeText("dist");
    manager->executeText("vc");
    // Bit 0x1 is still flipped from "vv" and "vc" adds 0x4, hence 0x5. The switch runs in the
    // middle of "dist" without ending it.
    EXPECT_EQ(objects.viewFlags, flags ^ 0x5);
    EXPECT_EQ(activeKeyword(), "dist");
    // One refresh for each switch typed: "vd" twice, "vv" and "vc". Starting "dist" adds none.
    EXPECT_EQ(host.menuRefreshes, 4);
}

TEST_F(CommandTest, DialogCommandsEndAtOnce)
{
    manager->executeText("pid");
    manager->executeText("lm");
    manager->executeText("se");
    manager->executeText("rsh");
    EXPECT_EQ(host.numberingDialogs, 1);
    EXPECT_EQ(host.layerManagers, 1);
    EXPECT_EQ(host.searchDialogs, 1);
    EXPECT_EQ(host.cableBoxAssignments, 1);
    EXPECT_FALSE(manager->hasActiveCommand());
    // The cable-box reference prints no header.
    EXPECT_FALSE(printed("rsh   (  ReSearchCableBox  )  重新指定线盒图层并布置新的线盒  ：  "));
}

}  // namespace
