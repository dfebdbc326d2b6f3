// The numbering-area command: the kind and way choices, drawn areas and areas copied from
// another floor.
#include "DrawFixture.h"
#include "commands/Command_DrawNameIDArea.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"

using namespace zel;
using drawtest::DrawTest;

namespace {

// Drives the numbering-area command through its two choices, the kind of member and then the way
// of getting the area, up to an area stored on the current floor. Step 0 asks for the kind, step 1
// for the way, step 2 for the number of a floor to copy from, and step 3 takes the clicks of a
// drawn outline.
class DrawNameIDAreaTest : public DrawTest {
protected:
    Command_DrawNameIDArea& command()
    {
        return *dynamic_cast<Command_DrawNameIDArea*>(manager->findCommand("DrawNameIDArea"));
    }
    static size_t areas(const FloorLayer& f, FloorLayer::AreaKind kind)
    {
        size_t n = 0;
        // Null entries and areas marked as removed are skipped, so the result can be smaller than
        // the list.
        for (const auto& a : f.numberingAreas[kind])
            n += a && !a->isRemoved() ? 1 : 0;
        return n;
    }
    void drawTriangle()
    {
        click(0, 0, 0);
        click(2, 0, 0);
        click(1, 0, 2);
        // Clicking the first point again closes the outline, which keeps three vertices.
        click(0, 0, 0);
    }
};

}  // namespace

TEST_F(DrawNameIDAreaTest, StairAreaIsShownAloneAndDrawnByClicks)
{
    // The stair flag, at index 1, starts off and the others on, so the check after "t" needs every
    // flag to change.
    objects.numberingAreasShown = {true, false, true, true, true};
    type("dpa");
    EXPECT_EQ(command().step, 0);
    EXPECT_EQ(host.prompts.back(), "请选择作用类型：[ 板(B) / 墙(Q) / 梁(L) / 柱(Z) / 楼梯(T) ] ： < B > ");
    type("t");
    EXPECT_EQ(command().targetKind, 256u);
    EXPECT_EQ(objects.numberingAreasShown, (std::array<bool, 5>{false, true, false, false, false}));
    type("3000,0");  // no typed points at the way choice: the command lookup refuses it
    EXPECT_EQ(command().step, 1);
    type("");
    EXPECT_EQ(command().step, 3);
    drawTriangle();
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(areas(*floor, FloorLayer::kStairAreas), 1u);
    EXPECT_EQ(areas(*floor, FloorLayer::kPanelAreas), 0u);
}

TEST_F(DrawNameIDAreaTest, TwoPointsAreNoArea)
{
    type("dpa");
    // Empty text takes the offered default, B, which is why the refusal below speaks of panel
    // areas.
    type("");
    type("s");
    click(0, 0, 0);
    click(2, 0, 0);
    manager->cancelAll();
    EXPECT_TRUE(printed("板区域必须为一个封闭面域"));
    EXPECT_EQ(areas(*floor, FloorLayer::kPanelAreas), 0u);
}

TEST_F(DrawNameIDAreaTest, CopyFromAnotherFloorByNumber)
{
    // Five floors, the third current; the fifth has one beam area.
    objects.currentBuilding().floors.clear();
    std::vector<std::shared_ptr<FloorLayer>> floors;
    for (int i = 0; i < 5; ++i) {
        floors.push_back(objects.currentBuilding().addFloor(1));
        // The flag is cleared on all five floors so that the third, given it back below, is the
        // one current floor.
        floors.back()->displayFlags &= ~BaseObject::kDrawable;
    }
    floor = floors[2];
    floor->displayFlags |= BaseObject::kVisible | BaseObject::kDrawable;
    {
        Shape3D drawn;
        drawn.outline = std::make_shared<MultiLine>();
        for (auto [x, z] : {std::pair{0.0f, 0.0f}, {3.0f, 0.0f}, {3.0f, 3.0f}})
            drawn.outline->addPoint(VORN::Vector3(x, 0, z));
        drawn.outline->closeCurrentLine(true);
        floors[4]->addNameIDArea(512, &drawn);
    }
    type("dpa");
    type("l");
    type("c");
    EXPECT_EQ(command().step, 2);
    // Floors are numbered from 1: here 3 is the current floor itself, 6 is past the last and 0 is
    // before the first.
    for (const char* refused : {"3", "6", "0"}) {
        SCOPED_TRACE(refused);
        console.lines.clear();
        type(refused);
        EXPECT_TRUE(printed("输入的序号有误，请重新输入"));
        EXPECT_EQ(command().step, 2);
    }
    type("5");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(areas(*floor, FloorLayer::kBeamAreas), 1u);
}

TEST_F(DrawNameIDAreaTest, OtherPhasesAreRefused)
{
    host.phase = 4;
    type("dpa");
    EXPECT_TRUE(printed("请切换至构件设置或模型编辑使用该命令！"));
    EXPECT_FALSE(manager->hasActiveCommand());
}
