// The slab settings panel in the running program under a virtual X server: the sample project
// is opened in the modelling phase, two of its slab regions are selected, a thickness typed into
// "EditboxBoardThickness" with the keyboard reaches both regions and their panels are laid out
// again; one undo step takes the edit back. A slab-type-0 and a slab-type-2 region together
// leave only the first fold, disabled. The "板分割" tab's manual split takes seams clicked in the
// 3D view, "板边线属性" sets the kind of one panel edge, and in phase 1 the model settings panel
// edits the project default; each is saved and read back. Screenshots plate_settings_*.png lie
// in the working folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ViewPixels.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "dialogs/GUI_ModelSetting.h"
#include "dialogs/GUI_PlatePointProperty.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_PlateSplit.h"
#include "geometry/MultiLine.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "ui/DialogScopes.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "vorn/core/Ray.h"
#include "vorn/core/SceneNode.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_FoldWin.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class PlateSettingsWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        regions.clear();
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    void openSample()
    {
        ASSERT_NO_FATAL_FAILURE(openSampleProject(project));
        frames(30);
        if (system->workPhase != 2) {
            GUI_Main::getSingleton().switchPhase(2);
            frames(20);
        }
        ASSERT_NO_FATAL_FAILURE(collectRegions());
        ASSERT_GE(regions.size(), 2u);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    void click(const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2);
        const int y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    void typeInto(CEGUI::Window* box, const std::string& text)
    {
        click(box);
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        apptest::xdotool({"key", "Return"});
        frames(5);
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        // Prepared in code: the members are found by their data, often several at once across the
        // model; no single click or box in the view picks just those. The dialogs are what is driven.
        GUI_Main::getSingleton().selectObjects(list, true, nullptr, true, false);
        frames(10);
    }

    // The window pixel of the point of the region's frame, where the 3D view itself takes the
    // click.
    bool pixelOf(const Plate& region, const VORN::Vector3& local, int& px, int& py)
    {
        VORN::SceneNode* node = region.sceneNode();
        return node && apptest::viewPixelOfLocal(GUI_Main::getSingleton(), *node, local, px, py);
    }
    // Turns the wheel over the selection property column until the window lies inside it.
    bool scrollIntoView(CEGUI::Window* target)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        CEGUI::Window* outer = main.selectionProperty->column()->outer;
        const std::map<std::string, int> g = geometryOf(mainX);
        for (int step = 0; step < 60; ++step) {
            const CEGUI::Rectf area = outer->getUnclippedOuterRect().get();
            const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
            if (r.top() >= area.top() && r.bottom() <= area.bottom())
                return true;
            // Over the column's left margin, where no list takes the wheel.
            apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(area.left() + 3)),
                              std::to_string(g.at("Y") + int((area.top() + area.bottom()) / 2))});
            apptest::xdotool({"click", r.bottom() > area.bottom() ? "5" : "4"});
            frames(3);
        }
        return false;
    }
    void clickAtPixel(int x, int y)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + x), std::to_string(g.at("Y") + y)});
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }
    // Saves the project and opens it again; the regions are looked up anew.
    void saveAndReopen()
    {
        ASSERT_TRUE(system->writeProject(project.string(), true, 0)) << consoleText();
        regions.clear();
        system->startNewProject();
        ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
        frames(30);
        if (system->workPhase != 2) {
            GUI_Main::getSingleton().switchPhase(2);
            frames(20);
        }
        ASSERT_NO_FATAL_FAILURE(collectRegions());
        mainX = xWindow("KVTA-");
    }
    // The split slab regions of the first floor that have panels.
    void collectRegions()
    {
        BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
        ASSERT_FALSE(building.floors.empty());
        for (const auto& child : building.floors.front()->getChildren())
            if (auto region = std::dynamic_pointer_cast<Plate>(child); region && !region->isRemoved() &&
                                                                        region->splitIntoPanels && !region->panels().empty())
                regions.push_back(region);
    }

    fs::path previous;
    fs::path project = start.path() / "sample.kvtx";
    std::string mainX;
    std::vector<std::shared_ptr<Plate>> regions;
};

TEST_F(PlateSettingsWindow, AThicknessTypedForTwoRegionsIsOneUndoStep)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    auto a = regions[0], b = regions[1];
    plateSetting truss;
    truss.panelThickness = 0.06f;
    a->setOwnSetting(truss);
    b->setOwnSetting(truss);
    select({a, b});
    GUI_PlateSettings& panel = *GUI_Main::getSingleton().plateSettings;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); })) << consoleText();
    CEGUI::Window* box = panel.item("EditboxBoardThickness");
    ASSERT_TRUE(box->isEffectiveVisible());
    EXPECT_EQ(std::string(box->getText().c_str()), "60");
    shoot("plate_settings_two_regions.png");
    typeInto(box, "80");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(a->effectivePlateSetting()->panelThickness - 0.08f) < 1e-6f; }, 20000))
        << consoleText();
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->panelThickness, 0.08f);
    EXPECT_FALSE(a->panels().empty());
    EXPECT_FALSE(b->panels().empty());
    shoot("plate_settings_after_edit.png");
    // One Ctrl+Z takes the edit back on both regions.
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(a->effectivePlateSetting()->panelThickness - 0.06f) < 1e-6f; }, 20000))
        << consoleText();
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->panelThickness, 0.06f);
}

TEST_F(PlateSettingsWindow, TrussAndTcSlabsTogetherShowOnlyTheFirstFoldDisabled)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    plateSetting tc;
    tc.setSlabType(2);
    regions[1]->setOwnSetting(tc);
    plateSetting truss;
    regions[0]->setOwnSetting(truss);
    select({regions[0], regions[1]});
    GUI_PlateSettings& panel = *GUI_Main::getSingleton().plateSettings;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); })) << consoleText();
    frames(10);
    shoot("plate_settings_mixed_types.png");
    EXPECT_TRUE(panel.fold(0)->outer->isEffectiveVisible());
    for (int i = 1; i < GUI_PlateSettings::kFoldCount; ++i)
        EXPECT_FALSE(panel.fold(i)->outer->isEffectiveVisible()) << i;
    EXPECT_TRUE(panel.rootWindow()->isDisabled());
}

TEST_F(PlateSettingsWindow, SeamsClickedInTheViewSplitTheRegionAgainAndEscapeLeavesItAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    GUI_Main& main = GUI_Main::getSingleton();
    // The region with the longest split extent, with room for panels of any width.
    std::shared_ptr<Plate> region;
    float length = 0;
    for (const auto& r : regions)
        if (r->splitData && r->splitData->extentX > length && r->sceneNode())
            length = r->splitData->extentX, region = r;
    ASSERT_TRUE(region);
    plateSetting own = *region->effectivePlateSetting();
    own.maxPanelWidthLaterPour = own.maxPanelWidthClose = 6.0f;
    own.minPanelWidth = 0.3f;
    region->setOwnSetting(own);
    select({region});
    GUI_PlateSplit& tab = *main.selectionProperty->plateSplit();
    CEGUI::Window* button = tab.window("ButtonManualSplit");
    ASSERT_TRUE(framesUntil([&] { return button->isEffectiveVisible(); })) << consoleText();
    const size_t panelsBefore = region->panels().size();

    // ESC leaves the seams unapplied and the region as it was.
    click(button);
    ASSERT_TRUE(tab.manualSplitActive) << consoleText();
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    for (const auto& p : region->splitData->localOutline)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    const float zMid = (z0 + z1) / 2;
    {
        int px = 0, py = 0;
        ASSERT_TRUE(pixelOf(*region, {x0 + (x1 - x0) / 2, 0, zMid}, px, py));
        clickAtPixel(px, py);
        EXPECT_EQ(region->splitPointsValue().size(), 1u) << consoleText();
    }
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(framesUntil([&] { return !tab.manualSplitActive; }, 10000));
    EXPECT_TRUE(consoleHas(GUI_PlateSplit::kManualLeftText));
    EXPECT_EQ(region->panels().size(), panelsBefore);
    EXPECT_FALSE(UndoStack::getSingleton().secondListActive());

    // Three seams clicked, the last taken back, then "确定": three panels.
    select({region});
    ASSERT_TRUE(framesUntil([&] { return button->isEffectiveVisible(); })) << consoleText();
    click(button);
    ASSERT_TRUE(tab.manualSplitActive) << consoleText();
    EXPECT_EQ(std::string(button->getText().c_str()), "确定");
    shoot("plate_settings_manual_split_mode.png");
    for (float f : {0.3f, 0.6f, 0.8f}) {
        int px = 0, py = 0;
        ASSERT_TRUE(pixelOf(*region, {x0 + (x1 - x0) * f, 0, zMid}, px, py)) << f;
        const size_t n = region->splitPointsValue().size();
        clickAtPixel(px, py);
        EXPECT_EQ(region->splitPointsValue().size(), n + 1) << f << consoleText();
    }
    frames(10);
    shoot("plate_settings_manual_split_seams.png");
    // Ctrl+Z takes the last seam back.
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return region->splitPointsValue().size() == 2u; }, 20000)) << consoleText();
    click(button);
    ASSERT_TRUE(framesUntil([&] { return !tab.manualSplitActive; }, 10000)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return region->panels().size() == 3u; }, 20000)) << consoleText();
    frames(20);
    shoot("plate_settings_manual_split_done.png");
    EXPECT_FALSE(UndoStack::getSingleton().secondListActive());
    ASSERT_EQ(main.selection.objects.size(), 1u);
    EXPECT_EQ(main.selection.objects.front(), region);
    // One Ctrl+Z brings the former panels back; Ctrl+Y splits again, then save and read back.
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return region->panels().size() == panelsBefore; }, 20000));
    pressKeys("ctrl+y");
    ASSERT_TRUE(framesUntil([&] { return region->panels().size() == 3u; }, 20000));
    const float extent = region->splitData->extentX;
    regions.clear();
    region.reset();
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    bool found = false;
    for (const auto& r : regions)
        found = found || (r->splitData && std::fabs(r->splitData->extentX - extent) < 1e-3f && r->panels().size() == 3u);
    EXPECT_TRUE(found);
}

TEST_F(PlateSettingsWindow, AnEdgeKindChosenForOnePanelIsAppliedUndoneAndSaved)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    GUI_Main& main = GUI_Main::getSingleton();
    auto panel = std::static_pointer_cast<subPlate>(regions[0]->panels().front()->shared_from_this());
    select({panel});
    GUI_PlatePointProperty& edges = *main.platePointProperty;
    ASSERT_TRUE(framesUntil([&] { return edges.isVisible() && !edges.edgeEntries().empty(); })) << consoleText();
    auto vertices = [&]() -> SingleLine::VertexList& { return panel->baseOutline.lines.front().vertices; };
    // The first edge keeps its properties in vertex 1; give it a plain straight end first.
    vertices()[1].edgeFlags = 1;
    vertices()[1].edgeValue = 0.0f;
    const float cover = panel->effectivePlateSetting()->coverThickness;
    edges.rebuildEdgeList(true);
    edges.edgeTree()->selectItem(0);
    frames(2);
    ASSERT_TRUE(edges.window("PointProperty_frame")->isEffectiveVisible());
    ASSERT_TRUE(scrollIntoView(edges.kindRadio(4)));
    click(edges.kindRadio(4));  // cut back to the cover
    ASSERT_TRUE(isToggleSelected(edges.kindRadio(4)));
    // The box shows the stored extension of the straight edge; the apply makes it -cover.
    EXPECT_EQ(std::string(edges.window("ExtendLength")->getText().c_str()), "0");
    ASSERT_EQ(edges.edgeTree()->getSelectedIndices().size(), 1u);
    ASSERT_TRUE(scrollIntoView(edges.window("createRebarAndWalking")));
    shoot("plate_settings_edge_kind.png");
    click(edges.window("createRebarAndWalking"));
    ASSERT_EQ(vertices()[1].edgeFlags, 256) << consoleText();
    EXPECT_NEAR(vertices()[1].edgeValue, -cover, 1e-6f);
    // The panel is laid out again by the frame loop.
    ASSERT_TRUE(framesUntil([&] { return panel->steps.xBarsDirty == 0 && panel->steps.trussesDirty == 0; }, 30000));
    frames(10);
    shoot("plate_settings_edge_applied.png");
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return vertices()[1].edgeFlags == 1; }, 20000)) << vertices()[1].edgeFlags;
    pressKeys("ctrl+y");
    ASSERT_TRUE(framesUntil([&] { return vertices()[1].edgeFlags == 256; }, 20000)) << vertices()[1].edgeFlags;
    panel.reset();
    // The same panel of the same region after reading the file back.
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    ASSERT_FALSE(regions.empty());
    panel = std::static_pointer_cast<subPlate>(regions[0]->panels().front()->shared_from_this());
    ASSERT_GT(vertices().size(), 1u);
    EXPECT_EQ(vertices()[1].edgeFlags, 256);
    EXPECT_NEAR(vertices()[1].edgeValue, -cover, 1e-6f);
}

TEST_F(PlateSettingsWindow, PhaseOneEditsTheProjectDefaultAndTheTickedFloors)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(1);
    frames(20);
    ASSERT_EQ(system->workPhase, 1);
    GUI_ModelSetting& model = *main.modelSetting;
    ASSERT_TRUE(framesUntil([&] { return model.isVisible(); })) << consoleText();
    select({regions[0]});
    GUI_PlateSettings& panel = *main.plateSettings;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible() && panel.rootWindow()->isEffectiveVisible(); })) << consoleText();
    click(model.findWindow("selectAll"));
    frames(10);
    std::vector<std::shared_ptr<BaseObject>> floors = ObjectManager::getSingleton().currentBuilding().floors;
    ASSERT_EQ(model.floorTree()->getSelectedIndices().size(), floors.size());
    CEGUI::Window* box = panel.item("EditboxBoardThickness");
    ASSERT_TRUE(box->isEffectiveVisible());
    const int32_t counter = UndoStack::getSingleton().changeCounter;
    const size_t records = UndoStack::getSingleton().activeRecords().size();
    shoot("plate_settings_phase1.png");
    typeInto(box, "70");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(projectDefaultPlateSetting()->panelThickness - 0.07f) < 1e-6f; }, 10000))
        << consoleText();
    for (const auto& object : floors) {
        auto floor = std::dynamic_pointer_cast<FloorLayer>(object);
        ASSERT_TRUE(floor && floor->ownSlabSettings);
        EXPECT_FLOAT_EQ(floor->ownSlabSettings->panelThickness, 0.07f);
    }
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), records) << "phase 1 edits make no undo record";
    EXPECT_GT(UndoStack::getSingleton().changeCounter, counter);
    shoot("plate_settings_phase1_after.png");
    // Saved and read back (the old floors go with the old project).
    floors.clear();
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    EXPECT_FLOAT_EQ(projectDefaultPlateSetting()->panelThickness, 0.07f);
    for (const auto& object : ObjectManager::getSingleton().currentBuilding().floors) {
        auto floor = std::dynamic_pointer_cast<FloorLayer>(object);
        ASSERT_TRUE(floor && floor->ownSlabSettings);
        EXPECT_FLOAT_EQ(floor->ownSlabSettings->panelThickness, 0.07f);
    }
}

}  // namespace
}  // namespace zel
