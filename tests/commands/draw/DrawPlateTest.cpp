// The slab-region command: its four inputs, the refusals, the question and the regions made.
#include "DrawFixture.h"
#include "command/CommandManager.h"
#include "commands/Command_DrawPlate.h"
#include "export/PanelRegeneration.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "slab/subPlate.h"

using namespace zel;
using drawtest::DrawTest;

namespace {

// Takes the slab-region command through its inputs: a drawn rectangle (r), a rectangle search
// (ra), a clicked point (p) and a polyline (pl). The composite's own step is 0 at the choice of
// input, 1 while a part collects points and 2 at the question about openings and boxes. An outline
// that passes its checks waits in outlines until that question is answered, and only then do
// regions or records appear on the floor. A refused one leads back to step 1.
class DrawPlateTest : public DrawTest {
protected:
    void TearDown() override
    {
        // The layout search is set program-wide, and one test installs a lambda that holds a
        // reference to its own local counter. It has to be dropped here, or a later test would
        // call it after that counter is gone.
        setSlabLayoutSearch(nullptr);
        DrawTest::TearDown();
    }
    Command_DrawPlate& command() { return *dynamic_cast<Command_DrawPlate*>(manager->findCommand("DrawPlate")); }
    // Drags the rectangle of the active rectangle input from a to b.
    void drag(float x0, float z0, float x1, float z1)
    {
        click(x0, 0, z0);
        click(x1, 0, z1);
    }
    size_t shownPreviews() const
    {
        size_t n = 0;
        // Hidden shapes may stay in the pool after a run, so its size would not tell what is on
        // screen.
        for (const auto& shape : manager->previewPool)
            n += (shape->displayFlags & BaseObject::kVisible) != 0 && shape->outlineFilled ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(DrawPlateTest, RectangleSearchOverTwoBaysMakesTwoSplitRegionsInOneUndoStep)
{
    addTwoBays();
    type("dp");
    EXPECT_EQ(activeKeyword(), "DrawPlate");
    type("ra");
    // The rectangle encloses the whole 6 by 4 m frame, so many seeds fall in each bay. Seeds that
    // find the same bay must give one outline, hence two and not one per seed.
    drag(-1, -1, 7, 5);
    EXPECT_EQ(command().outlines.size(), 2u);
    EXPECT_EQ(shownPreviews(), 2u);
    EXPECT_EQ(command().own().step, 2);
    EXPECT_EQ(host.prompts.back(), "是否要将底图的洞口/线盒等添加到此板上？ [ 是（Y） / 否（N） ] ： < Y >");
    type("y");
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_EQ(regions().size(), 2u);
    for (Plate* region : regions()) {
        EXPECT_FALSE(region->panels().empty());
        ASSERT_NE(region->getSearchResult(), nullptr);
        EXPECT_TRUE(region->getSearchResult()->isPrefab());
    }
    EXPECT_TRUE(printedLevel("成功添加了 2 个板区域", kConsoleHint));
    EXPECT_EQ(shownPreviews(), 0u);
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_TRUE(regions().empty());
}

TEST_F(DrawPlateTest, PointModeFindsTheBayAndRestoresSnapping)
{
    addTwoBays();
    host.snap = 0x400 | 0x800;
    type("dp");
    type("p");
    // 0xC00 covers both bits set above: the point mode switches them off while it waits for
    // clicks, and the end of the run puts them back.
    EXPECT_EQ(host.snap & 0xC00, 0u);
    EXPECT_EQ(command().boundaryPart().step, 0);
    click(3.0f, 0, 2.0f);  // inside the middle beam: nothing, another click is awaited
    EXPECT_EQ(command().own().step, 1);
    click(1.0f, 0, 1.0f);
    EXPECT_EQ(command().own().step, 2);
    type("n");
    ASSERT_EQ(regions().size(), 1u);
    EXPECT_EQ(host.snap, 0x400u | 0x800u);
}

TEST_F(DrawPlateTest, PointModeRefusalKeepsTheSnapValuesToRestore)
{
    addTwoBays();
    addMember(4, 0.3f, 0.3f, 2.85f, 3.7f);  // the left bay has its region already
    host.snap = 0x400;
    type("dp");
    type("");  // empty text: the point mode
    // The right bay's boundary search skips the existing region; the left seed finds nothing.
    click(1.0f, 0, 1.0f);
    EXPECT_EQ(command().own().step, 1);
    click(4.0f, 0, 1.0f);
    EXPECT_EQ(command().own().step, 2);
    manager->cancelAll();
    // The refused click must not replace the remembered snap value with the one already switched
    // off, or cancelling would leave snapping off.
    EXPECT_EQ(host.snap, 0x400u);
    EXPECT_EQ(regions().size(), 1u);
}

TEST_F(DrawPlateTest, RectanglesTouchingAreTakenOverlappingAreRefused)
{
    addMember(4, 0, 0, 2, 2);
    struct Case {
        const char* name;
        float x0, z0, x1, z1;
        bool taken;
    };
    // The existing region covers 0..2 by 0..2 m. A shared edge at x = 2 has no area and is taken,
    // while starting at x = 1.5 overlaps by 0.5 by 2 m, which is 1 square metre.
    const Case cases[] = {
        {"sharing an edge", 2, 0, 4, 2, true},
        {"overlapping by an area", 1.5f, 0, 4, 2, false},
        {"inside", 0.5f, 0.5f, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        type("dp");
        type("r");
        drag(c.x0, c.z0, c.x1, c.z1);
        EXPECT_EQ(command().own().step, c.taken ? 2 : 1);
        EXPECT_EQ(printedLevel("该区域与已有的板重叠，请重新绘制......", kConsoleError), !c.taken);
        // Cancelling at the question drops a taken rectangle, so the next case meets the first
        // region alone.
        manager->cancelAll();
    }
}

TEST_F(DrawPlateTest, PolylineOfThreePointsIsRefusedAndTheNextStartsEmpty)
{
    type("dp");
    type("pl");
    click(0, 0, 0);
    click(3, 0, 0);
    click(3, 0, 3);
    click(0, 0, 0);  // closes on the first vertex
    EXPECT_TRUE(printedLevel("板不能小于四个顶点", kConsoleHint));
    EXPECT_EQ(command().own().step, 1);
    // If the refused vertices stayed, the clicks below would carry on the old outline and not
    // begin a new one.
    EXPECT_EQ(command().outlinePart().vertexCount(), 0u);
    click(0, 0, 0);
    click(3, 0, 0);
    click(3, 0, 3);
    click(0, 0, 3);
    click(0, 0, 0);
    EXPECT_EQ(command().outlines.size(), 1u);
    EXPECT_EQ(command().outlines[0].size(), 4u);
    type("");
    EXPECT_EQ(regions().size(), 1u);
}

TEST_F(DrawPlateTest, RecognitionPhaseMakesRecordsOnly)
{
    host.phase = 1;
    type("dp");
    type("r");
    drag(0, 0, 3, 2);
    type("y");
    EXPECT_TRUE(regions().empty());
    EXPECT_EQ(records(4), 1u);
    // The message counts regions made, so it says 0 although one record of kind 4 was added.
    EXPECT_TRUE(printed("成功添加了 0 个板区域"));
}

TEST_F(DrawPlateTest, OtherPhasesAndMissingFloorAreRefused)
{
    host.phase = 4;
    type("dp");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(printed("请切换至构件设置或模型编辑使用该命令！"));
    // Without a current floor the rectangle part refuses to start; the command is back at its
    // choice.
    host.phase = 2;
    floor->displayFlags &= ~BaseObject::kDrawable;
    type("dp");
    type("r");
    EXPECT_TRUE(printed("请切换到模型阶段/识别(搜索)完成阶段，并确保在相应楼层的时候进行此操作。"));
    EXPECT_EQ(activeKeyword(), "DrawPlate");
    EXPECT_EQ(command().own().step, 0);
}

TEST_F(DrawPlateTest, RectangleSearchWithoutRegionsAsksAgain)
{
    type("dp");
    type("ra");
    drag(0, 0, 3, 2);
    EXPECT_TRUE(printedLevel("没有选择的区域，请重新绘制......", kConsoleError));
    EXPECT_EQ(command().own().step, 1);
    // The rectangle part is back at its first corner, so the user can drag again without choosing
    // the input anew.
    EXPECT_EQ(command().rectanglePart().step, 0);
}

TEST_F(DrawPlateTest, RectangleSeedRows)
{
    struct Case {
        const char* name;
        float width, depth;
        size_t seeds;
        float firstX, firstZ;
    };
    // A 1 m side takes four seed rows and a 0.3 m side just one, at its middle, 0.15. The counts
    // are therefore 1 x 4, 4 x 4 and 1 x 1.
    const Case cases[] = {
        {"0.3 m wide: one row along the middle", 0.3f, 1.0f, 4, 0.15f, 0.2f},
        {"1 m square", 1.0f, 1.0f, 16, 0.2f, 0.2f},
        {"narrow both ways", 0.3f, 0.3f, 1, 0.15f, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto seeds = Command_DrawPlate::rectangleSeeds(drawtest::rectangle(0, 0, c.width, c.depth));
        ASSERT_EQ(seeds.size(), c.seeds);
        EXPECT_NEAR(seeds.front().x, c.firstX, 1e-5f);
        EXPECT_NEAR(seeds.front().y, c.firstZ, 1e-5f);
        for (const auto& s : seeds)
            EXPECT_NEAR(s.x, c.firstX, c.width);  // every seed inside
    }
}

TEST_F(DrawPlateTest, PanelFallbacksAreCountedAndTheRegionStaysCastInPlace)
{
    int searches = 0;
    setSlabLayoutSearch([&searches](const auto&, const auto&, bool, const auto&) {
        ++searches;
        return std::vector<std::shared_ptr<plateSplitData>>{};
    });
    type("dp");
    type("r");
    drag(0, 0, 3, 2);
    type("y");
    // The search installed above finds no layout, so each attempt fails and the one region costs
    // three calls. It is still added, without panels, and the message counts it once for openings
    // and once for boxes.
    EXPECT_EQ(searches, 3);
    ASSERT_EQ(regions().size(), 1u);
    EXPECT_TRUE(regions()[0]->panels().empty());
    EXPECT_FALSE(regions()[0]->getSearchResult()->isPrefab());
    EXPECT_TRUE(printedLevel(
        "成功添加了 1 个板区域，其中切分异常忽略了洞口的 1 个，忽略了线盒的 1 个，请检查并尝试手动添加",
        kConsoleError));
}

TEST_F(DrawPlateTest, APartEndingItselfReachesTheComposite)
{
    type("dp");
    type("r");
    Command_DrawPlate& plate = command();
    plate.rectanglePart().corners = drawtest::rectangle(0, 0, 2, 2);
    // The rectangle input's own virtual end is the composite's: the outline is checked and the
    // question comes next, the part does not end the run.
    static_cast<Command_Rect&>(plate).end(true);
    EXPECT_EQ(plate.own().step, 2);
    EXPECT_EQ(plate.outlines.size(), 1u);
    // Asking the part for its prompt through Command_Base must also give the composite's question,
    // as both share one run.
    EXPECT_EQ(static_cast<Command_Base&>(plate.rectanglePart()).prompt(), plate.own().prompts[2]);
    manager->cancelAll();
    EXPECT_EQ(plate.own().step, -1);
    EXPECT_TRUE(plate.outlines.empty());
    EXPECT_TRUE(regions().empty());
}
