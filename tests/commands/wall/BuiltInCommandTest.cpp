// Built-in items, free tubes, links, face flips and cable outlets placed and changed on one wall
// by clicks and typed offsets.
#include "WallCommandFixture.h"

#include "command/CommandManager.h"
#include "commands/Command_Wall3D_AddBuildin.h"
#include "commands/Command_Wall3D_AddCableLink.h"
#include "commands/Command_Wall3D_AddFreeTube.h"
#include "commands/AddObjectDialog.h"
#include "dialogs/GUI_CustomBuildInManager.h"

using namespace zel;
using walltest::V;
using walltest::WallCommandTest;

namespace {

class BuiltInCommandTest : public WallCommandTest {
protected:
    void SetUp() override
    {
        WallCommandTest::SetUp();
        cableBoxType("box86", 86, 86, 50);
    }
    Command_Wall3D_AddBuildin& addBuildin()
    {
        return *dynamic_cast<Command_Wall3D_AddBuildin*>(manager->findCommand("Wall3D_AddBuildin"));
    }
    Command_Wall3D_AddFreeTube& addTube()
    {
        return *dynamic_cast<Command_Wall3D_AddFreeTube*>(manager->findCommand("Wall3D_AddFreeTube"));
    }
    // A cable box or a hand hole put on the wall directly (the wall's item record).
    std::shared_ptr<WallBuildIn_base> putBox(float x, float y, uint8_t face)
    {
        auto box = std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(x, y), face, "box86");
        wall->buildIns.push_back(box);
        return box;
    }
    std::shared_ptr<WallBuildIn_base> putHandHole(float x, float y, uint8_t face)
    {
        auto hole = makeWallBuildInHandHole(face);
        hole->position = VORN::Vector2(x, y);
        hole->size = V(0.2f, 0.15f, 0.08f);
        wall->buildIns.push_back(hole);
        return hole;
    }
};

}  // namespace

TEST_F(BuiltInCommandTest, ClicksAndTypedOffsetsPlaceItemsEachOneUndoStep)
{
    type("wab");
    ASSERT_EQ(addBuildin().pickedWall, wall);
    EXPECT_EQ(host.prompts.back(), addBuildin().prompts[1] + "当前设置 ：  < H=300 > : ");
    clickFace(1.0f, 1.2f);
    ASSERT_EQ(wall->buildIns.size(), 1u);
    EXPECT_TRUE(printedLevel("添加成功", 3));
    EXPECT_NEAR(wall->buildIns[0]->position.x, 1.0f, 1e-3f);
    EXPECT_EQ(wall->buildIns[0]->onFrontFace, 1);  // the +z face is turned to the camera
    EXPECT_EQ(addBuildin().step, 2);
    type("500,0");
    ASSERT_EQ(wall->buildIns.size(), 2u);
    EXPECT_NEAR(wall->buildIns[1]->position.x, 1.5f, 1e-3f);
    EXPECT_NEAR(wall->buildIns[1]->position.y, wall->buildIns[0]->position.y, 1e-6f);
    // One number: that far towards the cursor's point on the face.
    hoverFace(2.5f, wall->buildIns[1]->position.y);
    type("500");
    ASSERT_EQ(wall->buildIns.size(), 3u);
    EXPECT_NEAR(wall->buildIns[2]->position.x, 2.0f, 1e-3f);
    // The same place again overlaps: refused, no further step.
    console.lines.clear();
    type("0,0");
    EXPECT_EQ(wall->buildIns.size(), 3u);
    EXPECT_TRUE(printedLevel("添加失败！（大小不合适  或  距边太小  或  与现有洞口/埋件重叠）", 2));
    EXPECT_EQ(undoCount(), 3u);
    type("");
    EXPECT_FALSE(manager->hasActiveCommand());
    undo.undo();
    EXPECT_EQ(wall->buildIns.size(), 2u);
    undo.redo();
    EXPECT_EQ(wall->buildIns.size(), 3u);
}

// "wab" leaves the built-in manager shown, its undo list active; an opening cut beside it closes
// it at the end. What was placed and cut stays undoable, unless the manager itself changed the
// library (its warning says the history then goes).
TEST_F(BuiltInCommandTest, EditsBesideTheShownManagerKeepTheirUndoStepsWhenItCloses)
{
    const auto openingCount = [this] {
        size_t n = 0;
        for (const auto& s : wall->segments)
            n += s->firstOpening() ? 1 : 0;
        return n;
    };
    struct Case {
        const char* name;
        bool managerAddsRecord;
        size_t stepsLeft;
    };
    for (const Case c : {Case{"nothing changed in the manager", false, 2}, Case{"a record added in the manager", true, 0}}) {
        SCOPED_TRACE(c.name);
        select({wall});
        type("wab");
        clickFace(1.0f, 1.2f);
        type("");
        ASSERT_EQ(wall->buildIns.size(), 1u);
        GUI_CustomBuildInManager& dialog = *builtInDialog();
        ASSERT_TRUE(dialog.visible);
        EXPECT_TRUE(undo.secondListActive());
        EXPECT_EQ(undoCount(), 1u);
        if (c.managerAddsRecord)
            dialog.addRecord();
        console.lines.clear();
        select({wall});
        for (const char* t : {"wa", "2000,0", "500,2100"})
            type(t);
        EXPECT_TRUE(printedLevel("添加成功", 3));
        ASSERT_EQ(openingCount(), 1u);
        EXPECT_FALSE(dialog.visible);
        EXPECT_FALSE(undo.secondListActive());
        EXPECT_EQ(undoCount(), c.stepsLeft);
        if (c.stepsLeft == 2) {
            EXPECT_FALSE(printed(GUI_CustomBuildInManager::kUndoCleared));
            undo.undo();
            EXPECT_EQ(openingCount(), 0u);
            EXPECT_EQ(wall->buildIns.size(), 1u);
            undo.undo();
            EXPECT_TRUE(wall->buildIns.empty());
            undo.redo();
            undo.redo();
            EXPECT_EQ(openingCount(), 1u);
            EXPECT_EQ(wall->buildIns.size(), 1u);
            // Back to a bare wall for the next case.
            undo.undo();
            undo.undo();
            undo.clear();
        }
    }
}

TEST_F(BuiltInCommandTest, PlanHeightStepAndTheEdgeMargin)
{
    lookDown();
    type("wab");
    type("h");
    EXPECT_EQ(addBuildin().step, Command_Wall3D_AddBuildin::kHeightStep);
    for (const char* bad : {"-2000", "30000"}) {
        console.lines.clear();
        type(bad);
        EXPECT_TRUE(printed("参数错误，请重新输入......")) << bad;
        EXPECT_EQ(addBuildin().planHeight, 300);
    }
    type("1200");
    EXPECT_EQ(addBuildin().step, 1);
    EXPECT_NE(host.prompts.back().find(" < H=1200 > : "), std::string::npos);
    clickPlan(1.0f);
    ASSERT_EQ(wall->buildIns.size(), 1u);
    EXPECT_NEAR(wall->buildIns[0]->position.y, 1.2f, 1e-5f);
    EXPECT_EQ(wall->buildIns[0]->onFrontFace, 0);  // z = 0: face flag clear
    // Closer to an end than one item width is no position.
    console.lines.clear();
    clickPlan(0.05f);
    EXPECT_TRUE(printedLevel("没有点中墙体，请重新点击", 3));
    manager->cancelAll();
    addBuildin().planHeight = 300;
}

TEST_F(BuiltInCommandTest, NotExactlyOneWallIsRefusedUntilTheCommandEnds)
{
    select({wall, addWall(V(0, 0, 3), V(3, 0, 3))});
    type("wab");
    EXPECT_TRUE(printedLevel("请只选择一个墙后进行操作", 3));
    EXPECT_TRUE(addBuildin().selectedWalls.empty());
    clickFace(1.0f, 1.0f);
    EXPECT_TRUE(printedLevel("没有点中墙体，请重新点击", 3));
    EXPECT_TRUE(wall->buildIns.empty());
    manager->cancelAll();
}

TEST_F(BuiltInCommandTest, FreeTubesOrthoDiameterAndDeleteAll)
{
    type("waft");
    EXPECT_NE(host.prompts.back().find(" < H=300, D=40 > : "), std::string::npos);
    type("d");
    console.lines.clear();
    type("0");
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    EXPECT_EQ(addTube().diameter, 40);
    type("25");
    EXPECT_EQ(addTube().step, 1);
    host.snap = 0x800;
    clickFace(1.0f, 1.0f);
    clickFace(2.0f, 1.2f);  // 1 m right and 0.2 m up: the ortho lock makes it horizontal
    host.snap = 0;
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_EQ(wall->tubes.size(), 1u);
    const auto& tube = dynamic_cast<WallBuildIn_FreeTube&>(*wall->tubes[0]);
    EXPECT_NEAR(tube.radius, 0.0125f, 1e-7f);
    EXPECT_NEAR(tube.position.y, tube.end.y, 1e-6f);
    EXPECT_NEAR(tube.end.x - tube.position.x, 1.0f, 1e-3f);
    EXPECT_EQ(undoCount(), 1u);
    // Typed second point: an offset; "e" deletes every tube in one undo step.
    select({wall});
    type("waft");
    clickFace(0.5f, 0.5f);
    type("0,800");
    ASSERT_EQ(wall->tubes.size(), 2u);
    select({wall});
    type("waft");
    type("e");
    EXPECT_TRUE(wall->tubes.empty());
    EXPECT_EQ(addTube().step, 1);
    type("e");  // nothing left: no change
    EXPECT_TRUE(wall->tubes.empty());
    manager->cancelAll();
    undo.undo();
    undo.undo();
    EXPECT_EQ(wall->tubes.size(), 2u);
    addTube().diameter = 40;
}

TEST_F(BuiltInCommandTest, LinksBoxToBoxAndBoxToHoleButNotHoleToHole)
{
    auto a = putBox(0.6f, 1.0f, 1), b = putBox(1.6f, 1.0f, 1);
    auto h1 = putHandHole(2.3f, 0.4f, 1), h2 = putHandHole(2.3f, 1.6f, 1);
    type("wcl");
    auto& command = *dynamic_cast<Command_Wall3D_AddCableLink*>(manager->activeCommand());
    clickFace(0.6f, 1.0f);
    EXPECT_EQ(command.firstItem, a);
    hoverFace(1.0f, 1.0f);
    EXPECT_TRUE(manager->previewPool.size() > 2 && (manager->previewPool[2]->displayFlags & BaseObject::kVisible));
    clickFace(1.6f, 1.0f);
    EXPECT_FALSE(command.firstItem);
    ASSERT_EQ(a->getLinkedItems().size(), 1u);
    EXPECT_EQ(a->getLinkedItems()[0], b.get());
    EXPECT_EQ(undoCount(), 1u);
    // The same item twice and two hand holes are refused, the first item staying.
    clickFace(2.3f, 0.4f);
    clickFace(2.3f, 0.4f);
    EXPECT_TRUE(printedLevel("选择错误，请重新选择", 2));
    clickFace(2.3f, 1.6f);
    EXPECT_EQ(command.firstItem, h1);
    EXPECT_TRUE(h2->getLinkedItems().empty());
    clickFace(1.6f, 1.0f);
    EXPECT_EQ(h1->getLinkedItems().size(), 1u);
    EXPECT_EQ(undoCount(), 2u);
    manager->cancelAll();
    undo.undo();
    EXPECT_TRUE(wall->buildIns[2]->getLinkedItems().empty());
}

TEST_F(BuiltInCommandTest, FlipToTheOtherFaceFoundThroughTheFarFacePass)
{
    auto box = putBox(1.0f, 1.0f, 1);
    type("wcf");
    clickFace(1.0f, 1.0f);
    EXPECT_EQ(wall->buildIns[0]->onFrontFace, 0);
    // Now on the far face: found by the second pass, and back again.
    clickFace(1.0f, 1.0f);
    EXPECT_EQ(wall->buildIns[0]->onFrontFace, 1);
    EXPECT_EQ(undoCount(), 2u);
    clickFace(2.5f, 2.5f);  // no item: nothing
    EXPECT_EQ(undoCount(), 2u);
    manager->cancelAll();
    undo.undo();
    EXPECT_EQ(wall->buildIns[0]->onFrontFace, 0);
}

TEST_F(BuiltInCommandTest, CableOutletStateFollowsTheCatalogueFlag)
{
    struct Case {
        int32_t flags;
        int32_t before, after;
    };
    for (const Case& c : {Case{2, 0, 2}, Case{0, 0, 1}, Case{0, 1, 2}, Case{2, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.before));
        builtInType("box86", 0, 0.043f, 0.043f, c.flags);
        wall->buildIns.clear();
        auto box = std::static_pointer_cast<WallBuildIn_CableBox>(putBox(1.0f, 1.0f, 1));
        auto hole = putHandHole(2.0f, 1.0f, 1);
        box->outletUp = c.before;
        select({wall});
        type("wct");
        clickFace(1.0f, 1.0f);
        clickFace(2.0f, 1.0f);  // hand holes are not taken
        manager->cancelAll();
        EXPECT_EQ(box->outletUp, c.after);
    }
}
