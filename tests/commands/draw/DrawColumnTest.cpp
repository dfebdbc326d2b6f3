// The column command: footprints by anchor, size and anchor steps, the corner, outline and
// axis-crossing modes and the refusal of columns that touch others.
#include "DrawFixture.h"
#include "column/Column2.h"
#include "commands/Command_DrawColumn.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

class DrawColumnTest : public DrawTest {
protected:
    Command_DrawColumn& command()
    {
        return *dynamic_cast<Command_DrawColumn*>(manager->findCommand("DrawColumn"));
    }
    // An axis line of the floor's reference drawing.
    void addAxis(float x0, float z0, float x1, float z1)
    {
        if (!floor->mainReferenceDrawing)
            floor->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
        auto shape = makeShape3D();
        shape->outline->addPoint(V(x0, 0, z0));
        shape->outline->addPoint(V(x1, 0, z1));
        shape->outline->closeCurrentLine(false);
        floor->mainReferenceDrawing->entityCategory(7).push_back(shape);
    }
    // Axes x = 0, 3, 6 and z = 0, 4 reaching 1 m past the grid.
    void addAxisGrid()
    {
        for (float x : {0.0f, 3.0f, 6.0f})
            addAxis(x, -1, x, 5);
        for (float z : {0.0f, 4.0f})
            addAxis(-1, z, 7, z);
    }
    size_t columns() const { return floor->childrenOfType<Column2>().size(); }
};

}  // namespace

TEST_F(DrawColumnTest, FootprintByAnchor)
{
    command().columnWidth = 0.6f;
    command().columnHeight = 0.4f;
    struct Case {
        int anchor;
        float minX, maxX, minZ, maxZ;
    };
    // Click at (1, 0, 2); plan Y runs along -z, so "left-bottom" lies at the larger z.
    const Case cases[] = {
        {0, 0.7f, 1.3f, 1.8f, 2.2f}, {1, 1.0f, 1.6f, 2.0f, 2.4f}, {2, 1.0f, 1.6f, 1.6f, 2.0f},
        {3, 0.4f, 1.0f, 2.0f, 2.4f}, {4, 0.4f, 1.0f, 1.6f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        VORN::FastArray<V> outline;
        for (const auto& p : command().footprintAt(V(1, 0, 2), c.anchor))
            outline.push_back(p);
        const drawtest::Extent b = drawtest::extentOf(outline);
        EXPECT_NEAR(b.minX, c.minX, 1e-5f);
        EXPECT_NEAR(b.maxX, c.maxX, 1e-5f);
        EXPECT_NEAR(b.minZ, c.minZ, 1e-5f);
        EXPECT_NEAR(b.maxZ, c.maxZ, 1e-5f);
    }
}

TEST_F(DrawColumnTest, PointModeWithSizeAndAnchorSteps)
{
    type("DrawColumn");
    EXPECT_EQ(host.prompts.back(), command().own().prompts[0] + " < C > ");
    type("p");
    EXPECT_EQ(command().own().step, 1);
    type("s");
    EXPECT_EQ(command().own().step, 4);
    type("600");  // one number is not a size: it goes to the command lookup
    EXPECT_EQ(command().own().step, 4);
    type("600,400");
    EXPECT_EQ(command().own().step, 1);
    type("c");
    EXPECT_EQ(command().own().step, 5);
    type("lb");
    EXPECT_EQ(command().own().step, 1);
    EXPECT_NE(host.prompts.back().find("当前设定  600*400，定位点：左下，ESC退出......"), std::string::npos);
    click(1, 0, 2);
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_EQ(records(1), 1u);
    const drawtest::Extent b = drawtest::extentOf(floor->search->results[1].front()->outline());
    EXPECT_NEAR(b.minX, 1.0f, 1e-5f);
    EXPECT_NEAR(b.maxX, 1.6f, 1e-5f);
    EXPECT_NEAR(b.minZ, 1.6f, 1e-5f);
    EXPECT_NEAR(b.maxZ, 2.0f, 1e-5f);
    EXPECT_TRUE(printed("添加成功"));
    EXPECT_EQ(columns(), 1u);
    // The same place again is refused; one undo takes the first column back.
    type("DrawColumn");
    type("p");
    click(1, 0, 2);
    EXPECT_TRUE(printed("无法添加，该位置已有柱子，请选择其他位置......"));
    EXPECT_EQ(records(1), 1u);
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(columns(), 0u);
}

TEST_F(DrawColumnTest, AxisCrossingsInABox)
{
    addAxisGrid();
    addAxis(1, 1, 1.2f, 1);    // shorter than 0.3 m: ignored
    addAxis(4.5f, -1, 4.5f, 0);  // ends on the z = 0 axis: touching is no crossing
    const auto crossings = command().axisCrossingsInBox(V(-0.5f, 0, -0.5f), V(6.5f, 0, 4.5f));
    EXPECT_EQ(crossings.size(), 6u);
    type("DrawColumn");
    type("r");
    EXPECT_EQ(command().own().step, 2);
    click(-0.5f, 0, -0.5f);
    click(6.5f, 0, 4.5f);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(records(1), 6u);
    EXPECT_TRUE(printed("共添加了 6 个"));
    EXPECT_EQ(undoCount(), 1u);
    type("DrawColumn");
    type("r");
    click(-0.5f, 0, -0.5f);
    click(6.5f, 0, 4.5f);
    EXPECT_TRUE(printed("共添加了 0 个，忽略了 6 个碰撞位置"));
    EXPECT_EQ(records(1), 6u);
}

TEST_F(DrawColumnTest, AxesBesideTheBoxGiveNoCrossing)
{
    addAxisGrid();
    // The box covers x 2..4 only: the axes x = 0 and 6 lie beside it.
    EXPECT_EQ(command().axisCrossingsInBox(V(2, 0, -1), V(4, 0, 5)).size(), 2u);
}

TEST_F(DrawColumnTest, CornerModeRefusesAColumnSharingAnEdge)
{
    addMember(1, 0, 0, 0.5f, 0.5f);
    type("DrawColumn");
    type("");  // the corner mode after construction
    EXPECT_EQ(command().placementMode, Command_DrawColumn::kCorners);
    EXPECT_EQ(command().rectanglePart().step, 0);
    click(0.5f, 0, 0);
    click(1.0f, 0, 0.5f);
    EXPECT_TRUE(printed("无法添加，该位置已有柱子，请选择其他位置......"));
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(records(1), 1u);
    type("DrawColumn");
    type("c");
    click(0.6f, 0, 0);
    click(1.0f, 0, 0.5f);
    EXPECT_EQ(records(1), 2u);
}

TEST_F(DrawColumnTest, PolylineModeAddsTheClosedOutline)
{
    type("DrawColumn");
    type("pl");
    click(0, 0, 0);
    click(0.5f, 0, 0);
    click(0.25f, 0, 0.5f);
    click(0, 0, 0);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(records(1), 1u);
}

TEST_F(DrawColumnTest, CornerModeOutsideTheModelPhaseIsBackAtTheChoice)
{
    host.phase = 1;
    type("DrawColumn");
    type("c");
    EXPECT_TRUE(printed("请切换到模型阶段，并确保在相应楼层的时候进行此操作。"));
    EXPECT_EQ(activeKeyword(), "DrawColumn");
    EXPECT_EQ(command().own().step, 0);
}

TEST_F(DrawColumnTest, APartEndingItselfReachesTheComposite)
{
    struct Case {
        const char* mode;
        bool throughRectangle;
    };
    for (const Case& c : {Case{"c", true}, Case{"pl", false}}) {
        SCOPED_TRACE(c.mode);
        freshFloor();
        type("DrawColumn");
        type(c.mode);
        Command_DrawColumn& column = command();
        if (c.throughRectangle) {
            column.rectanglePart().corners = drawtest::rectangle(0, 0, 0.5f, 0.5f);
            static_cast<Command_Rect&>(column).end(true);
        } else {
            for (auto [x, z] : {std::pair{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}})
                click(x, 0, z);
            // The polyline's own cancel completes a drawn outline through the composite's end.
            static_cast<Command_PLine&>(column).cancel();
        }
        EXPECT_EQ(records(1), 1u);
        EXPECT_EQ(column.own().step, -1);
        manager->cancelAll();
    }
}
