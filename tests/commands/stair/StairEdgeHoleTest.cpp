#include <string>

#include "StairFixture.h"
#include "commands/Command_Stair_EdgeHole.h"
#include "commands/EditUndoRun.h"
#include "model/UndoRecords.h"

using namespace zel;
using stairtest::StairCommandTest;

namespace {

struct HoleCase {
    const char* name;
    float e, f;
    EdgeHole expected;
};

TEST(StairEdgeHolePlacement, AHoleGoesFlushWithTheNearerSideOrEnd)
{
    const StairPlanBox box{0, 5.4f, 0, 3.0f};
    const HoleCase cases[] = {
        {"middle of the near long side", 2.7f, 0.05f, {2.6f, 0.1f, 2.8f, 0}},
        {"middle of the far long side", 2.0f, 2.9f, {1.9f, 3.0f, 2.1f, 2.9f}},
        {"near the start end", 0.05f, 1.5f, {0, 1.55f, 0.2f, 1.45f}},
        {"near the far end", 5.35f, 1.2f, {5.2f, 1.25f, 5.4f, 1.15f}},
        {"a corner outside the box is pulled in", -0.05f, -0.05f, {0, 0.1f, 0.2f, 0}},
    };
    for (const HoleCase& k : cases) {
        SCOPED_TRACE(k.name);
        const EdgeHole h = edgeHoleAt(box, k.e, k.f, 0.2f, 0.1f);
        EXPECT_NEAR(h.minX, k.expected.minX, 1e-5);
        EXPECT_NEAR(h.maxZ, k.expected.maxZ, 1e-5);
        EXPECT_NEAR(h.maxX, k.expected.maxX, 1e-5);
        EXPECT_NEAR(h.minZ, k.expected.minZ, 1e-5);
    }
}

TEST_F(StairCommandTest, ClickedHolesAreOneUndoStepEachAndOverlapsAreRefused)
{
    auto stair = addStair();
    const StairPlanBox box = stairPlanBox(*stair);
    select({stair});
    type("steh");
    ASSERT_EQ(activeKeyword(), "StairEdgeHole");
    ASSERT_EQ(manager->activeCommand()->stepPosition(), 1);
    EXPECT_EQ(host.prompts.back(), std::string("请点击要添加的位置 或者 [ 柱切角( C ) / 改变洞口尺寸( S ) / 删除所有洞口( E ) / ESC退出 ]"
                                               "  ( 当前洞口尺寸：200*100 ) ："));
    const float midX = (box.minX + box.maxX) / 2;
    click(midX, 0, box.minZ + 0.02f);
    EXPECT_TRUE(printed("添加成功，可以继续点击添加"));
    ASSERT_EQ(stair->edgeHoles.size(), 1u);
    // Flush with the near side: stored 0.01 beyond it when that side is the stair's outline.
    EXPECT_NEAR(stair->edgeHoles[0].maxX - stair->edgeHoles[0].minX, 0.2f, 1e-5);
    EXPECT_NEAR((stair->edgeHoles[0].maxX + stair->edgeHoles[0].minX) / 2, midX, 1e-5);
    EXPECT_LE(stair->edgeHoles[0].minZ, box.minZ);
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
    // The same spot again: refused, the stack as it was.
    console.lines.clear();
    click(midX, 0, box.minZ + 0.02f);
    EXPECT_TRUE(printed("添加失败，请确保洞口无重叠"));
    EXPECT_EQ(stair->edgeHoles.size(), 1u);
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
    // Away from every stair: nothing.
    click(box.maxX + 1, 0, box.maxZ + 1);
    EXPECT_EQ(undoCount(), 1u);
    click(box.minX + 0.5f, 0, box.maxZ - 0.01f);
    EXPECT_EQ(stair->edgeHoles.size(), 2u);
    undo.undo();
    EXPECT_EQ(stair->edgeHoles.size(), 1u);
    undo.undo();
    EXPECT_TRUE(stair->edgeHoles.empty());
    undo.redo();
    EXPECT_EQ(stair->edgeHoles.size(), 1u);
}

TEST_F(StairCommandTest, TheHoleSizeIsTypedInMillimetresAndMustBePositive)
{
    auto stair = addStair();
    select({stair});
    type("steh");
    type("s");
    ASSERT_EQ(manager->activeCommand()->stepPosition(), 3);
    EXPECT_FALSE(manager->activeCommand()->acceptsInput("300"));
    EXPECT_TRUE(manager->activeCommand()->acceptsInput("300,150"));
    type("0,150");
    EXPECT_TRUE(printed("输入数据有误，请重新输入......"));
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 3);
    type("300,150");
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 1);
    EXPECT_NE(host.prompts.back().find("( 当前洞口尺寸：300*150 )"), std::string::npos);
    manager->cancelAll();
}

TEST_F(StairCommandTest, RemovingAllHolesCountsChangedAndIgnoredStairs)
{
    auto holed = addStair(), plain = addStair(10, 0);
    EdgeHole h{1, 0.1f, 1.2f, 0};
    ASSERT_TRUE(holed->addEdgeHole(h));
    select({holed, plain});
    type("steh");
    type("e");
    EXPECT_TRUE(printed("共修改 1 个楼梯  忽略1 个楼梯"));
    EXPECT_TRUE(holed->edgeHoles.empty());
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(holed->edgeHoles.size(), 1u);
}

TEST_F(StairCommandTest, AColumnClearOfTheStairCutsNothing)
{
    auto stair = addStair();
    addMember(1, 20, 20, 20.5f, 20.5f);
    std::shared_ptr<BaseObject> column;
    for (const auto& child : floor->getChildren())
        if (child->getTypeFlag() == 0x2000)
            column = child;
    ASSERT_TRUE(column);
    select({stair});
    type("steh");
    type("c");
    ASSERT_EQ(manager->activeCommand()->stepPosition(), 2);
    select({stair, column});
    type("");
    EXPECT_TRUE(printed("共修改 0 个楼梯  忽略1 个楼梯"));
    EXPECT_TRUE(stair->edgeHoles.empty());
    EXPECT_EQ(undoCount(), 0u);
}

// A run whose step raises after its first record is open: the stack is usable afterwards.
TEST_F(StairCommandTest, AnErrorInsideARunLeavesTheUndoStackUsable)
{
    int applied = 0;
    try {
        EditUndoRun run;
        EditUndoGuard guard(run);
        run.place(FillValueUndo2::create([&applied] { ++applied; }, false));
        ASSERT_TRUE(newestOpen());
        throw std::runtime_error("injected");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_EQ(applied, 1);  // the group was taken back
    EXPECT_TRUE(undo.push(FillValueUndo2::create([] {}, false)));
    EXPECT_EQ(undoCount(), 1u);
}

}  // namespace
