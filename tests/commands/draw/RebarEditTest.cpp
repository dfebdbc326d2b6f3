// Single bars of an opened slab-panel bar group brought to a boundary picked on the screen: the
// end nearer to the mouse is cut back or lengthened up to the plane, in one undo step per pick.
#include "DrawFixture.h"
#include "../../slab/services/PanelFixtures.h"
#include "commands/BoundaryEdits.h"
#include "commands/Command_RebarEdit.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/subPlate.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

const V kPlanView(0, -1, 0);

// A plan view whose pick ray looks straight down at the cursor.
class BarPickHost : public cmdtest::RecordingHost {
public:
    bool buildPickRay(VORN::Ray& ray) const override
    {
        if (!pointerInView)
            return false;
        ray = VORN::Ray(V(cursor.x, 10, cursor.z), kPlanView);
        return true;
    }
    bool pointerInView = true;
};

class RebarEditTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        manager->clear();
        manager.reset();
        manager = std::make_unique<CommandManager>(&barHost);
        manager->hotkeyPath = (folder.path() / "resource" / "hotkey.txt").string();
        manager->registerCommands();
        // A panel of 3 x 1.2 m with one bottom bar along X through z = 0.6, from x = 0 to 3.
        panel = testpanel::rectangle(3, 1.2f);
        floor->addChild(panel);
        bar = panel->addBarLine(V(1.5f, 0, 0.6f), false);
        undo.clear();
    }
    // The x of the bar's first and last shape points.
    std::pair<float, float> barExtent(const RebarData& b) const
    {
        const float first = b.shape.lines.front().vertices.front().position().x;
        const float last = b.shape.lines.back().vertices.back().position().x;
        return {std::min(first, last), std::max(first, last)};
    }
    bool fit(const std::shared_ptr<Shape3D>& boundary, float mouseX)
    {
        barHost.cursor = V(mouseX, 0, 0.6f);
        return trimExtendBarsToPlane(*boundary, {{bar, {0}}});
    }

    BarPickHost barHost;
    std::shared_ptr<subPlate> panel;
    std::shared_ptr<RebarData> bar;
};

}  // namespace

TEST_F(RebarEditTest, EndNearerTheMouseIsCutOrLengthenedToThePlane)
{
    struct Case {
        const char* name;
        float planeX, mouseX;
        bool atStart;
        int32_t type;
        float length;
    };
    const Case cases[] = {
        {"crossing the plane near its end: cut back", 2, 2.9f, false, 256, -1},
        {"crossing the plane near its start: cut back", 1, 0.1f, true, 256, -1},
        {"wholly on one side: lengthened at the end", 3.5f, 2.9f, false, 1, 0.5f},
        {"wholly on one side: lengthened at the start", -0.4f, 0.1f, true, 1, 0.4f},
        {"end lying on the plane", 3, 2.9f, false, 512, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->clearExtraEnds();
        panel->placeBarLine(bar, bar->offset, false, true, nullptr);
        undo.clear();
        ASSERT_TRUE(bar && bar->axisSet);
        EXPECT_TRUE(fit(drawtest::boundaryMarkerOn(V(c.planeX, 0, -5), V(c.planeX, 0, 5)), c.mouseX));
        const auto& changed = bar->extraEndPoints[c.atStart ? 0 : 1];
        ASSERT_TRUE(changed);
        EXPECT_FALSE(bar->extraEndPoints[c.atStart ? 1 : 0]);
        EXPECT_EQ(changed->type, c.type);
        EXPECT_NEAR(changed->extension, c.length, 1e-4f);
        EXPECT_EQ(changed->hookDirection, V(0, 1, 0));
        EXPECT_FLOAT_EQ(changed->hookLength, 0);
        EXPECT_TRUE(changed->name.empty());
        EXPECT_EQ(undoCount(), 1u);
    }
}

TEST_F(RebarEditTest, ACutBarEndsAtThePlaneAndOneUndoBringsItBack)
{
    const auto before = barExtent(*bar);
    EXPECT_TRUE(fit(drawtest::boundaryMarkerOn(V(2, 0, -5), V(2, 0, 5)), 2.9f));
    const auto cut = barExtent(*bar);
    EXPECT_NEAR(cut.second, 2.0f, 0.03f);
    EXPECT_NEAR(cut.first, before.first, 1e-4f);
    // A second cut measures from the panel edge again: the plane at x = 1.5 leaves 1.5 m.
    EXPECT_TRUE(fit(drawtest::boundaryMarkerOn(V(1.5f, 0, -5), V(1.5f, 0, 5)), 1.9f));
    EXPECT_NEAR(bar->extraEndPoints[1]->extension, -1.5f, 1e-4f);
    EXPECT_NEAR(barExtent(*bar).second, 1.5f, 0.03f);
    EXPECT_EQ(undoCount(), 2u);
    undo.undo();
    undo.undo();
    auto restored = panel->rxBars->copyRebarList(true);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_FALSE(restored.front()->extraEndPoints[1]);
    EXPECT_NEAR(barExtent(*restored.front()).second, before.second, 1e-4f);
}

TEST_F(RebarEditTest, PicksThatChangeNothing)
{
    // A boundary along the bar: no crossing with the end's ray, the bar stays as it is.
    const auto before = barExtent(*bar);
    EXPECT_TRUE(fit(drawtest::boundaryMarkerOn(V(-5, 0, 0.3f), V(5, 0, 0.3f)), 2.9f));
    EXPECT_FALSE(bar->extraEndPoints[0]);
    EXPECT_FALSE(bar->extraEndPoints[1]);
    EXPECT_NEAR(barExtent(*bar).second, before.second, 1e-5f);

    // A bar of no length has no axis to follow.
    RebarBatch& group = testpanel::group(*panel, panel->cxBars);
    auto dot = testpanel::bar(group, V(1, 0, 1), V(1, 0, 1), 0.004f);
    barHost.cursor = V(1, 0, 1);
    EXPECT_TRUE(trimExtendBarsToPlane(*drawtest::boundaryMarkerOn(V(2, 0, -5), V(2, 0, 5)), {{dot, {0}}}));
    EXPECT_FALSE(dot->extraEndPoints[0]);
    EXPECT_FALSE(dot->extraEndPoints[1]);

    // The mouse outside the view, or a first bar outside a bar group: refused.
    undo.clear();
    barHost.pointerInView = false;
    EXPECT_FALSE(fit(drawtest::boundaryMarkerOn(V(2, 0, -5), V(2, 0, 5)), 2.9f));
    barHost.pointerInView = true;
    auto loose = std::make_shared<RebarData>();
    EXPECT_FALSE(trimExtendBarsToPlane(*drawtest::boundaryMarkerOn(V(2, 0, -5), V(2, 0, 5)), {{loose, {0}}}));
    EXPECT_FALSE(bar->extraEndPoints[1]);
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(RebarEditTest, AReferenceWithoutAPlaneChangesNothing)
{
    auto reference = makeShape3D();
    for (const V& p : {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)})
        reference->outline->addPoint(p);
    barHost.cursor = V(2.9f, 0, 0.6f);
    EXPECT_FALSE(trimExtendBarsToPlane(*reference, {{bar, {0}}}));
    EXPECT_TRUE(printed("边界线无效，请重新选择边界"));
    EXPECT_FALSE(bar->extraEndPoints[1]);
    EXPECT_EQ(undoCount(), 0u);
    for (const auto& line : bar->shape.lines)
        for (const auto& v : line.vertices)
            EXPECT_TRUE(std::isfinite(v.position().x));
}

TEST_F(RebarEditTest, BarsOfOtherGroupsAreTakenBackByUndoToo)
{
    // A stiffener of the opening-bar group, whose group the bottom-bar switches do not cover.
    RebarBatch& group = testpanel::group(*panel, panel->cxBars);
    auto stiffener = testpanel::bar(group, V(0.5f, 0, 0.3f), V(2.5f, 0, 0.3f), 0.005f);
    barHost.cursor = V(2.4f, 0, 0.3f);
    EXPECT_TRUE(trimExtendBarsToPlane(*drawtest::boundaryMarkerOn(V(2, 0, -5), V(2, 0, 5)), {{stiffener, {0}}}));
    ASSERT_TRUE(stiffener->extraEndPoints[1]);
    EXPECT_NEAR(stiffener->extraEndPoints[1]->extension, -0.5f, 1e-4f);
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    const auto bars = panel->cxBars->copyRebarList(true);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FALSE(bars.front()->extraEndPoints[1]);
}

TEST_F(RebarEditTest, CommandNeedsAnOpenedPanelBarGroupInTheModelPhase)
{
    RebarBatch& companions = testpanel::group(*panel, panel->rxcBars);
    struct Case {
        const char* name;
        int phase;
        std::vector<std::shared_ptr<BaseObject>> opened;
    };
    const std::vector<Case> cases = {
        {"scheme phase", 4, {panel->rxBars->shared_from_this()}},
        {"nothing opened", 2, {}},
        {"a panel opened", 2, {panel}},
        {"the companion group opened", 2, {companions.shared_from_this()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        barHost.phase = c.phase;
        barHost.group = c.opened;
        console.lines.clear();
        type("re");
        EXPECT_TRUE(printedLevel("请切换至模型编辑并在板中单独打开一组钢筋使用该命令！！", kConsoleHint));
        EXPECT_FALSE(manager->hasActiveCommand());
    }
}

TEST_F(RebarEditTest, CommandPicksTheBoundaryThenFitsEachSelection)
{
    RebarBatch& companions = testpanel::group(*panel, panel->rxcBars);
    auto companion = testpanel::bar(companions, V(0, 0, 0.6f), V(3, 0, 0.6f), 0.004f);
    barHost.phase = 2;
    barHost.group = {panel->rxBars->shared_from_this()};
    type("RebarEdit");
    auto& command = *dynamic_cast<Command_RebarEdit*>(manager->findCommand("RebarEdit"));
    EXPECT_EQ(command.step, 0);
    EXPECT_EQ(command.prompt(), "请选择对象：  ");
    EXPECT_EQ(barHost.mode, 0x200000u);
    manager->onClick();  // no edge under the mouse
    EXPECT_EQ(command.step, 0);
    barHost.hasEdge = true;
    barHost.edge[0] = V(2, 0, -5);
    barHost.edge[1] = V(2, 0, 5);
    manager->onClick();
    EXPECT_EQ(command.step, 1);
    EXPECT_EQ(command.prompt(), "请选择要裁剪或者延长的对象：  ");
    EXPECT_EQ(barHost.mode, 0u);  // the bars are picked in plain selection

    // Only the companion bar selected: nothing to fit, nothing recorded.
    barHost.mainSelection.rebarParts = {{companion, {0}}};
    barHost.cursor = V(2.9f, 0, 0.6f);
    manager->onClick();
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_FALSE(companion->extraEndPoints[1]);

    barHost.mainSelection.rebarParts = {{bar, {0}}, {companion, {0}}};
    manager->onClick();
    EXPECT_TRUE(barHost.mainSelection.rebarParts.empty());
    ASSERT_TRUE(bar->extraEndPoints[1]);
    EXPECT_EQ(bar->extraEndPoints[1]->type, 256);
    EXPECT_FALSE(companion->extraEndPoints[1]);
    EXPECT_EQ(command.step, 1);
    EXPECT_EQ(undoCount(), 1u);
    manager->cancelAll();
    EXPECT_FALSE(command.boundaryMarker);
    EXPECT_FALSE(manager->hasActiveCommand());
}
