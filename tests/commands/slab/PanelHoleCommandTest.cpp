// Holes in opened slab panels: the outline for each base point and shape, typed sizes, placing
// by click or rectangle with its messages, and switching holes between cutting and keeping bars.
#include <gtest/gtest.h>

#include "SlabCommandFixture.h"
#include "commands/Command_HoleType.h"
#include "commands/Command_Plate_AddHole.h"
#include "rebar/RebarBatch.h"
#include "vorn/core/Quaternion.h"

using namespace zel;
using slabcmd::rectanglePanel;
using VORN::Vector3;

namespace {

class HoleTest : public slabcmd::SlabCommandTest {
protected:
    void SetUp() override
    {
        SlabCommandTest::SetUp();
        objects.buildings.push_back(std::make_shared<BuildingRecord>());
        objects.currentBuilding().addFloor(1);
        command = static_cast<Command_Plate_AddHole*>(manager->findCommand("plate_addhole"));
        // The command keeps its settings between runs, so the tests start from a fixed set: a 100
        // x 100 mm rectangle, placed by its centre (base point 4), that cuts bars.
        command->mode = 1, command->size1 = 0.1f, command->size2 = 0.1f, command->basePoint = 4;
        command->cutBars = 1, command->shape = 0;
        panel = rectanglePanel(3, 2);
        open({panel});
    }
    // Counts only outline lines of kind 1, holes that cut bars, and kind 2, holes that keep them.
    // The panel's boundary is in the same list and is not counted.
    size_t holes() const
    {
        size_t n = 0;
        for (const auto& line : panel->baseOutline.lines)
            n += line.kind == 1 || line.kind == 2 ? 1 : 0;
        return n;
    }
    Command_Plate_AddHole* command = nullptr;
    std::shared_ptr<subPlate> panel;
};

TEST_F(HoleTest, OutlineForBasePointsAndShapes)
{
    // The base point is the part of the hole that lands on the click. For a 0.4 x 0.2 hole at (1,
    // 1), LT makes it run to (1.4, 1.2), RB makes it run back to (0.6, 0.8), and the centre gives
    // half the size to each side.
    struct Case {
        const char* name;
        int shape, basePoint;
        float size1, size2;
        float x, z;
        std::vector<std::pair<float, float>> corners;
        float arc;
    };
    // A circle takes size1 as its diameter and ignores size2. With 0.3 and LT at (0, 0) the centre
    // is (0.15, 0.15), the four vertices are its quarter points, and each arc value is the
    // negative radius, -0.15.
    const Case cases[] = {
        {"rectangle, centre", 0, 4, 0.4f, 0.2f, 1, 1, {{0.8f, 0.9f}, {1.2f, 0.9f}, {1.2f, 1.1f}, {0.8f, 1.1f}}, 0},
        {"rectangle, LT", 0, 0, 0.4f, 0.2f, 1, 1, {{1, 1}, {1.4f, 1}, {1.4f, 1.2f}, {1, 1.2f}}, 0},
        {"rectangle, RB", 0, 3, 0.4f, 0.2f, 1, 1, {{0.6f, 0.8f}, {1, 0.8f}, {1, 1}, {0.6f, 1}}, 0},
        {"circle, LT", 1, 0, 0.3f, 0, 0, 0, {{0, 0.15f}, {0.15f, 0.3f}, {0.3f, 0.15f}, {0.15f, 0}}, -0.15f},
    };
    for (const Case& c : cases) {
        command->shape = c.shape, command->basePoint = c.basePoint, command->size1 = c.size1, command->size2 = c.size2;
        const auto [hit, line] = command->holeAtPoint(Vector3(c.x, 0, c.z));
        ASSERT_EQ(hit, panel) << c.name;
        ASSERT_EQ(line.vertices.size(), 4u) << c.name;
        EXPECT_TRUE(line.closed) << c.name;
        EXPECT_EQ(line.isCircle, c.shape == 1) << c.name;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(line.vertices[i].x, c.corners[i].first, 1e-5f) << c.name << i;
            // Corners are compared by index, so the starting corner and the direction of travel
            // are part of the expected result.
            EXPECT_NEAR(line.vertices[i].z, c.corners[i].second, 1e-5f) << c.name << i;
            EXPECT_FLOAT_EQ(line.vertices[i].arcValue, c.arc) << c.name << i;
        }
    }
}

// After a half turn the vertex list starts at the corner that comes third on an unrotated panel.
TEST_F(HoleTest, RotatedPanelStartsAtTheThirdCorner)
{
    panel->setOrientationAndNotify(VORN::Quaternion(VORN::Radian(float(M_PI)), Vector3::UNIT_Y));
    // A half turn about the origin would swing the panel out of its place; this shift brings it
    // back over x 0 to 3 and z 0 to 2. A panel point (x, z) is then at world (3 - x, 2 - z).
    panel->setPositionPlain(Vector3(3, 0, 2));
    command->size1 = 0.4f, command->size2 = 0.2f;
    // World (2, 1) is panel (1, 1).
    const auto [hit, line] = command->holeAtPoint(Vector3(2, 0, 1));
    ASSERT_EQ(hit, panel);
    // Panel (1.2, 1.1) is world (1.8, 0.9), the corner with the smallest world x and z. That is
    // also where the list starts on an unrotated panel.
    EXPECT_NEAR(line.vertices[0].x, 1.2f, 1e-4f);
    EXPECT_NEAR(line.vertices[0].z, 1.1f, 1e-4f);
    EXPECT_NEAR(line.vertices[1].x, 0.8f, 1e-4f);
}

TEST_F(HoleTest, NothingOutsideTheWidenedPanel)
{
    // The panel ends at x = 3. A click 0.15 m outside still finds it and one 0.25 m outside does
    // not.
    EXPECT_TRUE(command->holeAtPoint(Vector3(3.15f, 0, 1)).first);
    EXPECT_FALSE(command->holeAtPoint(Vector3(3.25f, 0, 1)).first);
    host.group.clear();
    EXPECT_FALSE(command->holeAtPoint(Vector3(1, 0, 1)).first);
}

TEST_F(HoleTest, TypedSizesAndPrompts)
{
    type("plate_addhole");
    type("g");
    EXPECT_EQ(host.prompts.back(), "点击添加 ( 100*100 )  或者  [ 修改洞类型（H）/ 修改尺寸（S）/ 修改基准点（B）] ");
    type("s");
    EXPECT_EQ(host.prompts.back(), "请输入长宽（用小写'x'或'*'隔开）: < 100*100 > ");
    // A rectangle needs both sizes, so a single number is refused here. The same text is accepted
    // further down, once the shape is a circle.
    EXPECT_FALSE(command->acceptsInput("300"));
    // Sizes are typed in millimetres and stored in metres. Both x and * work as separator.
    type("300x200");
    EXPECT_FLOAT_EQ(command->size1, 0.3f);
    EXPECT_FLOAT_EQ(command->size2, 0.2f);
    EXPECT_EQ(host.prompts.back(), "点击添加 ( 300*200 )  或者  [ 修改洞类型（H）/ 修改尺寸（S）/ 修改基准点（B）] ");
    type("s");
    type("250*150");
    EXPECT_FLOAT_EQ(command->size2, 0.15f);
    type("h");
    EXPECT_EQ(host.prompts.back(), "请指定洞类型：[ 方洞( R )，圆洞( C ) ] : < R > ");
    type("c");
    type("s");
    // The circle takes over size1 from the rectangle, hence 250 as the suggested diameter.
    EXPECT_EQ(host.prompts.back(), "请输入直径: < 250 > ");
    EXPECT_TRUE(command->acceptsInput("300"));
    type("300");
    EXPECT_EQ(host.prompts.back(), "点击添加 ( D300 )  或者  [ 修改洞类型（H）/ 修改尺寸（S）/ 修改基准点（B）] ");
    type("b");
    EXPECT_EQ(host.prompts.back(), "请指定基准点：[ 左上( LT )，右上( RT )，左下( LB )，右下( RB )，居中( C ) ] : < C > ");
    type("rb");
    EXPECT_EQ(command->basePoint, 3);
    // Each change of size, shape or base point returns to the placing step, so several can be made
    // in a row before the click.
    EXPECT_EQ(command->stepPosition(), 2);
}

TEST_F(HoleTest, ClickAddsTheHoleInOneUndoStep)
{
    type("plate_addhole");
    type("g");
    // A click off the panel prints the hint and stays at the placing step, so the next click can
    // still succeed.
    click(5, 5);
    EXPECT_TRUE(printed("请在板内点击"));
    EXPECT_EQ(command->stepPosition(), 2);
    click(1.5f, 1);
    EXPECT_EQ(command->stepPosition(), 3);
    console.lines.clear();
    // Answers the question about cutting bars with no, which gives a hole of kind 2. Only this
    // answer adds the hole to the panel.
    type("n");
    EXPECT_EQ(activeKeyword(), "");
    ASSERT_EQ(holes(), 1u);
    EXPECT_EQ(panel->baseOutline.lines.back().kind, 2);
    EXPECT_TRUE(printed("完成添加洞口"));
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(holes(), 0u);
}

TEST_F(HoleTest, RefusedHolePrintsOnlyThePanelsMessage)
{
    // A round hole closer to the edge than its radius and the cover.
    command->size1 = 0.3f, command->shape = 1;
    type("plate_addhole");
    type("g");
    // The centre is 0.1 m from the edge and the radius is 0.15 m, so the circle would cross the
    // edge. The click itself is accepted, and the refusal comes only when the hole is placed after
    // the next answer.
    click(0.1f, 1);
    ASSERT_EQ(command->stepPosition(), 3);
    console.lines.clear();
    type("");
    EXPECT_EQ(holes(), 0u);
    EXPECT_FALSE(printed("完成添加洞口"));
    EXPECT_TRUE(printed("圆洞不能超出板边或者离板边小于保护层厚度，请重新选取位置......"));
    EXPECT_FALSE(printed("请在板内点击"));
    // A refused hole must not leave an empty undo step.
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(HoleTest, RectangleInputCutsTheHole)
{
    type("plate_addhole");
    type("r");
    ASSERT_EQ(command->stepPosition(), 1);
    click(1, 0.8f);
    // The two clicks are opposite corners, so the hole takes its size from them, 0.3 x 0.2 m, and
    // not from the stored 100 x 100.
    click(1.3f, 1.0f);
    ASSERT_EQ(command->stepPosition(), 3);
    type("y");
    ASSERT_EQ(holes(), 1u);
    EXPECT_EQ(panel->baseOutline.lines.back().kind, 1);
    EXPECT_TRUE(printed("完成添加洞口"));
    EXPECT_EQ(activeKeyword(), "");
}

// The phase is checked at the start, so the command is over before it asks for anything.
TEST_F(HoleTest, WrongPhaseCancels)
{
    host.phase = 4;
    type("plate_addhole");
    EXPECT_TRUE(printed("请切换至构件设置或模型编辑使用该命令！"));
    EXPECT_EQ(activeKeyword(), "");
}

TEST_F(HoleTest, HoleTypeSwitchesOnlyHolesOfTheOtherType)
{
    UndoBase* group = nullptr;
    SingleLine hole;
    for (const Vector3& p : {Vector3(1, 0, 0.8f), Vector3(1.4f, 0, 0.8f), Vector3(1.4f, 0, 1.2f), Vector3(1, 0, 1.2f)})
        hole.vertices.emplace_back(p);
    hole.closed = true;
    panel->placeHole(group, hole, 1, 0);
    ASSERT_EQ(holes(), 1u);
    // The new hole is the last outline line. holetype addresses lines by this index, so it has to
    // be read after the hole is placed.
    const int32_t index = int32_t(panel->baseOutline.lines.size() - 1);
    ASSERT_EQ(panel->baseOutline.lines[size_t(index)].kind, 2);
    // Placing the hole may already have added to the stack, so later counts are relative to this
    // one.
    const size_t records = undoCount();

    auto* holeType = static_cast<Command_HoleType*>(manager->findCommand("holetype"));
    // Filled by hand in place of a pick: line indices for each panel, and the list of panels they
    // belong to.
    holeType->outlineControlPoints[panel] = {index};
    holeType->ownerPanels = {panel};
    // The return value is the number of holes changed; true asks for holes that cut bars, taking
    // this one from kind 2 to kind 1.
    EXPECT_EQ(holeType->applyHoleType(true), 1);
    EXPECT_TRUE(printed("已更改 1 个洞的钢筋剪切属性"));
    EXPECT_EQ(panel->baseOutline.lines[size_t(index)].kind, 1);
    EXPECT_EQ(undoCount(), records + 1);

    console.lines.clear();
    // The hole already has the wanted kind, so nothing is changed, the other message is printed
    // and no undo step is added.
    EXPECT_EQ(holeType->applyHoleType(true), 0);
    EXPECT_TRUE(printed("没有选择可以更改属性的洞或者已选择的洞属性和目标属性相同，没有更改。"));
    EXPECT_EQ(undoCount(), records + 1);

    // Takes back only the change of kind; the hole itself belongs to an earlier step and stays.
    undo.undo();
    EXPECT_EQ(panel->baseOutline.lines[size_t(index)].kind, 2);
    // The panel line itself is no hole.
    holeType->outlineControlPoints[panel] = {0};
    // Index 0 is the boundary, which has to be skipped even when it is among the picked lines.
    EXPECT_EQ(holeType->applyHoleType(false), 0);
    // Both containers are fields of the command, so the hand-made selection is emptied once the
    // checks are done.
    holeType->outlineControlPoints.clear();
    holeType->ownerPanels.clear();
}

}  // namespace
