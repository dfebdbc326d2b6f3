// The road from an imported structural plan to a model through the two side panels of the running
// window system under a virtual X server: the layer setting panel of phase 0 imports a two-floor
// plan written with python3-ezdxf (the file dialog is scripted), "ButtonLiang" and "ButtonColumn"
// take the layers of what is clicked in the view, Ctrl+Z takes one back, a right click in the
// view leaves the mode, "AddStandardLayer" adds the floors, each floor gets its range and base
// point clicked in the view, "ButtonSeach" recognises both; the model settings panel of phase 1 then generates the
// columns and beams of both floors. Buttons are clicked with
// xdotool; screenshots layers_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/ViewLabelTyping.h"

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ModelSetting.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_keyTips.h"
#include "ui/TreeView_Container.h"
#include "vorn/core/Plane.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

// Two floor plans side by side (mm), 30 m apart: each 2 x 1 bays of 6 m x 5 m, 500 x 500 columns
// (closed polylines, layer COLU) on the grid points and 300 wide beams drawn as two lines from
// column edge to column edge (layer BEAM); the recognition finds 6 columns, 7 beams and 2 slab
// regions on each.
const char* const kPlanScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
doc.layers.add("BEAM")
doc.layers.add("COLU")
bx, bz = 6000, 5000
for ox in (0, 30000):
    for i in range(3):
        for j in range(2):
            x, y = ox + i * bx, j * bz
            msp.add_lwpolyline([(x - 250, y - 250), (x + 250, y - 250), (x + 250, y + 250), (x - 250, y + 250)], close=True, dxfattribs={"layer": "COLU"})
    for d in (-150, 150):
        for j in range(2):
            for i in range(2):
                msp.add_line((ox + i * bx + 250, j * bz + d), (ox + (i + 1) * bx - 250, j * bz + d), dxfattribs={"layer": "BEAM"})
        for i in range(3):
            msp.add_line((ox + i * bx + d, 250), (ox + i * bx + d, bz - 250), dxfattribs={"layer": "BEAM"})
doc.saveas(sys.argv[1])
)";

class LayerSettingWindow : public apptest::ViewLabelTyping<apptest::LayerPanelWindowTest> {
protected:
    void SetUp() override
    {
        apptest::LayerPanelWindowTest::SetUp();
        viewWindow = mainX;
    }
};

TEST_F(LayerSettingWindow, FromAnImportedPlanToMembersOnBothFloors)
{
    const fs::path dxf = start.path() / "plan.dxf";
    {
        std::ofstream script(start.path() / "plan.py");
        script << kPlanScript;
    }
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", (start.path() / "plan.py").string(), dxf.string()}), 0);

    // Phase 0 as "function/layersetting" leaves it, drawing modelling chosen, and the import.
    StrReferenceGraph* imported = importThroughPanel(dxf.string(), "BEAM");
    ASSERT_NE(imported, nullptr) << consoleText();
    ObjectManager& objects = ObjectManager::getSingleton();
    StrReferenceGraph& drawing = *imported;
    const size_t beamItems = drawing.entityLayerMap["BEAM"].size();
    EXPECT_TRUE(layers->findWindow("BtnImportDraft")->isDisabled()) << "one structure drawing at a time";

    // Beams: the button, then the beam lines selected in the view.
    click(layers->findWindow("ButtonLiang"));
    EXPECT_EQ(layers->assignMode, 2);
    EXPECT_TRUE(consoleHas("开始指定梁层,ESC或右键退出"));
    ASSERT_TRUE(clickEntity(drawing.entityLayerMap["BEAM"].front())) << "the beam line is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return !drawing.entityCategory(1).empty(); }, 20000)) << consoleText();
    EXPECT_EQ(drawing.entityCategory(1).size(), beamItems) << "the whole layer";
    CEGUI::Window* beamMark = layers->findWindow("ButtonLiang")->getChild("SOk");
    EXPECT_TRUE(beamMark->isVisible());
    // Ctrl+Z empties it again, then the assignment is made once more.
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(1).empty(); }, 10000));
    EXPECT_FALSE(beamMark->isVisible());
    // The undone layer is shown again and is picked once more by a click, at the beam line's
    // segment farthest from the first click: a click near the first one this soon after it
    // would be its double click.
    const auto worldOf = [](const std::shared_ptr<BaseObject>& item, const VORN::Vector3& local) {
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        item->worldTransform(position, orientation, scale);
        return position + orientation * (local * scale);
    };
    const auto& beamItems0 = drawing.entityLayerMap["BEAM"];
    const auto& firstLine = static_cast<const Shape3D&>(*beamItems0.front()).outline->lines.front().vertices;
    const VORN::Vector3 firstClick =
        worldOf(beamItems0.front(), (firstLine[0].position() + firstLine[1].position()) * 0.5f);
    std::shared_ptr<BaseObject> far;
    VORN::Vector3 farPoint;
    for (const auto& item : beamItems0)
        for (const SingleLine& line : static_cast<const Shape3D&>(*item).outline->lines)
            for (size_t k = 0; k + 1 < line.vertices.size(); ++k) {
                const VORN::Vector3 p =
                    worldOf(item, (line.vertices[k].position() + line.vertices[k + 1].position()) * 0.5f);
                if (!far || p.distance(firstClick) > farPoint.distance(firstClick))
                    far = item, farPoint = p;
            }
    ASSERT_TRUE(far);
    ASSERT_TRUE(framesUntil([&] { return far->isDisplayed(); }, 20000));
    ASSERT_TRUE(clickWhenHovered(farPoint, [&](const std::shared_ptr<BaseObject>& o) { return o == far; }))
        << "the beam line is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(1).size() == beamItems; }, 20000)) << consoleText();
    click(layers->findWindow("ButtonColumn"));
    ASSERT_TRUE(clickEntity(drawing.entityLayerMap["COLU"].front())) << "the column is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return !drawing.entityCategory(0).empty(); }, 20000)) << consoleText();
    EXPECT_EQ(drawing.entityCategory(0).size(), drawing.entityLayerMap["COLU"].size());
    // A right click in the view leaves the mode.
    rightClickInView();
    EXPECT_EQ(layers->assignMode, 0);
    EXPECT_TRUE(consoleHas("已退出柱层指定")) << consoleText();
    frames(10);
    apptest::shoot("layers_method0.png");

    // Two floors, each with its range (two corners) and base point (one click).
    click(layers->findWindow("AddStandardLayer"));
    click(layers->findWindow("AddStandardLayer"));
    ASSERT_EQ(objects.currentBuilding().floors.size(), 2u);
    const VORN::Aabb box = drawing.boundingBox();
    ASSERT_FALSE(box.isNull());
    const float midX = (box.getMinimum().x + box.getMaximum().x) / 2;
    for (size_t i = 0; i < 2; ++i) {
        const float x0 = i == 0 ? box.getMinimum().x - 1 : midX, x1 = i == 0 ? midX : box.getMaximum().x + 1;
        click(layers->floorRows[i].rangeButton);
        EXPECT_EQ(layers->assignMode, 22);
        // The range's two corners clicked in the view.
        ASSERT_TRUE(clickPlan(x0, box.getMinimum().z - 1));
        ASSERT_TRUE(framesUntil([&] { return main->mode == GUI_Main::kModePanelRect2; }, 20000)) << main->mode;
        ASSERT_TRUE(clickPlan(x1, box.getMaximum().z + 1));
        ASSERT_TRUE(framesUntil([&] { return layers->floorRows[i].rangeImage->isVisible(); }, 20000)) << consoleText();
        click(layers->floorRows[i].basePointButton);
        EXPECT_EQ(layers->pickState, 1);
        // The base point clicked at the middle of the floor's first column (the plan's point (0, 0)
        // of its floor; the import centres the drawing, whose box starts half a column before).
        ASSERT_TRUE(clickPlan(box.getMinimum().x + 0.25f + (i == 0 ? 0.0f : 30.0f), box.getMaximum().z - 0.25f));
        ASSERT_TRUE(framesUntil([&] { return layers->pickState != 1; }, 20000)) << consoleText();
        frames(3);
    }
    EXPECT_FALSE(layers->findWindow("ButtonSeach")->isDisabled()) << consoleText();
    apptest::shoot("layers_floors.png");

    click(layers->findWindow("ButtonSeach"));
    EXPECT_TRUE(consoleHas("正在根据指定层识别图纸中的柱、梁、墙、洞和楼板......"));
    ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 120000)) << consoleText();
    frames(10);
    // The colour legend opens once for a new user after a recognition: closed.
    if (main->keyTips && main->keyTips->isVisible())
        main->keyTips->setVisible(false);
    // Each floor's columns, beams and slab regions recognised.
    for (size_t i = 0; i < 2; ++i) {
        auto* floor = dynamic_cast<FloorLayer*>(objects.currentBuilding().floors[i].get());
        ASSERT_TRUE(floor && floor->search) << i;
        EXPECT_EQ(floor->search->list(1).size(), 6u) << "floor " << i << "\n" << consoleText();
        EXPECT_EQ(floor->search->list(4).size(), 7u) << "floor " << i;
        EXPECT_EQ(floor->search->list(5).size(), 2u) << "floor " << i;
    }

    // The detail-drawing method with template ranges drawn over the view (back in phase 0
    // should the recognition have moved on).
    if (system->workPhase != 0) {
        main->switchPhase(0);
        frames(10);
    }
    click(layers->findWindow("ModelType_2"));
    EXPECT_EQ(layers->selectedMethod(), 2);
    // Each template's button, then the range's two corners clicked in the view.
    for (const auto& [button, x0, x1] : {std::tuple{"ButtonRec_1", box.getMinimum().x - 1, midX},
                                         std::tuple{"ButtonRec_4", midX + 1, box.getMaximum().x + 1}}) {
        SCOPED_TRACE(button);
        click(layers->findWindow(button));
        ASSERT_TRUE(clickPlan(x0, box.getMinimum().z - 1));
        ASSERT_TRUE(framesUntil([&] { return main->mode == GUI_Main::kModePanelRect2; }, 20000)) << main->mode;
        ASSERT_TRUE(clickPlan(x1, box.getMaximum().z + 1));
        ASSERT_TRUE(framesUntil([&] { return layers->findWindow(button)->getChild("SOk")->isVisible(); }, 20000))
            << consoleText();
        rightClickInView();
    }
    apptest::shoot("layers_method2.png");
    // The manual method with its axis rows.
    click(layers->findWindow("ModelType_1"));
    EXPECT_EQ(layers->selectedMethod(), 1);
    frames(5);
    apptest::shoot("layers_method1.png");
    click(layers->findWindow("ModelType_0"));

    // Phase 1: both floors ticked, then the model.
    ASSERT_NO_FATAL_FAILURE(buildModelOfAllFloors());
    EXPECT_EQ(main->modelSetting->floorTree()->getSelectedIndices().size(), 2u);
    // The view over the members (the legend closed should it have opened again).
    if (main->keyTips && main->keyTips->isVisible())
        main->keyTips->setVisible(false);
    main->zoomExtents();
    frames(10);
    apptest::shoot("layers_model.png");
    for (size_t i = 0; i < 2; ++i) {
        size_t columns = 0, beams = 0;
        for (const auto& c : objects.currentBuilding().floors[i]->getChildren()) {
            if (c->isRemoved())
                continue;
            columns += dynamic_cast<Column2*>(c.get()) != nullptr;
            beams += dynamic_cast<Beam2*>(c.get()) != nullptr;
        }
        EXPECT_EQ(columns, 6u) << "floor " << i << "\n" << consoleText();
        EXPECT_EQ(beams, 7u) << "floor " << i;
    }
}

}  // namespace

namespace {

// The manual method by clicks: a standard floor, one row of axes each way, then "ButtonOK"
// (生成轴网). The grid must be on screen at once, framed from above as 俯视 frames it, with no
// other click.
TEST_F(LayerSettingWindow, TheAxisGridIsOnScreenRightAfterItIsMade)
{
    main->switchPhase(0);
    frames(10);
    click(layers->findWindow("ModelType_1"));
    ASSERT_EQ(layers->selectedMethod(), 1);
    ObjectManager& objects = ObjectManager::getSingleton();
    click(layers->findWindow("AddStandardLayer"));
    ASSERT_TRUE(framesUntil([&] { return !objects.currentBuilding().floors.empty(); }, 20000)) << consoleText();
    click(layers->findWindow("ButtonAddAxisX"));
    click(layers->findWindow("ButtonAddAxisY"));
    ASSERT_TRUE(framesUntil([&] { return layers->axisRowsX.size() > 1 && layers->axisRowsY.size() > 1; }, 20000));
    click(layers->findWindow("ButtonOK"));
    auto* floor = dynamic_cast<FloorLayer*>(objects.currentBuilding().floors.front().get());
    ASSERT_NE(floor, nullptr);
    ASSERT_TRUE(framesUntil([&] { return floor->mainReferenceDrawing != nullptr; }, 20000)) << consoleText();
    // What the view shows, read off the screen: its background is grey, the axes and the grid
    // are drawn in colour, so an empty view has no coloured pixel.
    const std::map<std::string, int> g = geometryOf(mainX);
    // Only the view's own pixels count: the tool columns over its right edge carry coloured
    // buttons.
    const auto [left, top, w, h] = main->viewportPixelRect();
    CEGUI::Window* image = main->viewports[main->currentViewport].imageWindow;
    ASSERT_NE(image, nullptr);
    CEGUI::Window* root = image->getGUIContext().getRootWindow();
    std::vector<std::pair<int, int>> viewPixels;
    for (int y = int(top); y < int(top + h); ++y)
        for (int x = int(left); x < int(left + w); ++x)
            if (root->getTargetChildAtPosition(CEGUI::Vector2f(float(x), float(y))) == image)
                viewPixels.emplace_back(g.at("X") + x, g.at("Y") + y);
    ASSERT_GT(viewPixels.size(), 10000u);
    size_t drawn = 0;
    const auto gridDrawn = [&] {
        const apptest::Picture picture = apptest::shoot("layers_axisgrid.png");
        drawn = 0;
        for (const auto& [x, y] : viewPixels)
            if (x < picture.width && y < picture.height) {
                const unsigned char* c = picture.at(x, y);
                drawn += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 40;
            }
        return drawn > 500;
    };
    EXPECT_TRUE(framesUntil(gridDrawn, 15000)) << "the view is blank after 生成轴网 (" << drawn << " pixels drawn)";
}

}  // namespace
