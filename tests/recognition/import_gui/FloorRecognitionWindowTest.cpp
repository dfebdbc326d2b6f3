// A floor plan recognised in the running window system under a virtual X server, on a pool of
// workers: the layer setting panel imports a 3 x 2-bay floor written with python3-ezdxf (the file
// dialog is scripted), "ButtonLiang" and "ButtonColumn" take the layers of what is clicked in the
// view, "AddStandardLayer" adds the floor, its range and base point are clicked in the view, and "ButtonSeach"
// recognises it: the console reports "搜索成功，耗时：…" with the seconds the search took, 12
// columns, 17 beams and 6 slab regions are found and the columns and beams show in their kinds'
// colours. The model settings panel then builds the members: 12
// columns, 17 beams and 6 slab regions in the 3D view. Screenshots recognise_*.png lie in the
// working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "../../app/gui/ScreenPicture.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ModelSetting.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_keyTips.h"
#include "ui/TreeView_Container.h"
#include "vorn/core/Plane.h"

namespace {

using namespace zel;

class FloorRecognitionWindow : public apptest::ViewLabelTyping<apptest::LayerPanelWindowTest> {
protected:
    FloorRecognitionWindow() : apptest::ViewLabelTyping<apptest::LayerPanelWindowTest>(3) {}
    void SetUp() override
    {
        apptest::LayerPanelWindowTest::SetUp();
        viewWindow = mainX;
    }

    // Pixels of the main window's view (less its ribbon and console bands) within 3 of the colour
    // or of the half of it that outlines are drawn in.
    int pixelsOf(const apptest::Picture& p, const float rgb[3])
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        int n = 0;
        for (int y = std::max(g.at("Y") + 120, 0); y < std::min(g.at("Y") + g.at("HEIGHT") - 120, p.height); ++y)
            for (int x = std::max(g.at("X"), 0); x < std::min(g.at("X") + g.at("WIDTH"), p.width); ++x) {
                const unsigned char* px = p.at(x, y);
                for (float scale : {1.0f, 0.5f}) {
                    bool near = true;
                    for (int i = 0; i < 3; ++i)
                        near = near && std::abs(int(px[i]) - int(std::lround(rgb[i] * scale * 255.0f))) <= 3;
                    if (near) {
                        ++n;
                        break;
                    }
                }
            }
        return n;
    }
};

TEST_F(FloorRecognitionWindow, AnImportedFloorIsRecognisedAndBuiltIntoMembers)
{
    const std::filesystem::path dxf = start.path() / "floor.dxf";
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/recognition/run/grid_floor_fixture.py",
                                       dxf.string(), "3", "2", "6000", "5000"}),
              0);
    StrReferenceGraph* imported = importThroughPanel(dxf.string(), "BEAM");
    ASSERT_NE(imported, nullptr) << consoleText();
    StrReferenceGraph& drawing = *imported;
    ObjectManager& objects = ObjectManager::getSingleton();

    // Beams, then columns: the button, then one item of the layer clicked in the view; a right
    // click in the view leaves the mode.
    click(layers->findWindow("ButtonLiang"));
    ASSERT_EQ(layers->assignMode, 2);
    ASSERT_TRUE(clickEntity(drawing.entityLayerMap["BEAM"].front())) << "the beam line is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return !drawing.entityCategory(1).empty(); }, 20000)) << consoleText();
    EXPECT_EQ(drawing.entityCategory(1).size(), drawing.entityLayerMap["BEAM"].size());
    click(layers->findWindow("ButtonColumn"));
    ASSERT_EQ(layers->assignMode, 1);
    ASSERT_TRUE(clickEntity(drawing.entityLayerMap["COLU"].front())) << "the column is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return !drawing.entityCategory(0).empty(); }, 20000)) << consoleText();
    EXPECT_EQ(drawing.entityCategory(0).size(), drawing.entityLayerMap["COLU"].size());
    rightClickInView();
    ASSERT_TRUE(framesUntil([&] { return layers->assignMode == 0; }, 20000)) << consoleText();
    frames(5);

    // One floor: its range (a box over the drawing) and base point (a click at a corner).
    click(layers->findWindow("AddStandardLayer"));
    ASSERT_EQ(objects.currentBuilding().floors.size(), 1u);
    const VORN::Aabb box = drawing.boundingBox();
    ASSERT_FALSE(box.isNull());
    click(layers->floorRows[0].rangeButton);
    EXPECT_EQ(layers->assignMode, 22);
    // One wheel notch out over the view, so that the box's corners lie inside it.
    {
        const VORN::Vector3 corner(box.getMaximum().x + 1, 0, box.getMaximum().z + 1);
        ASSERT_TRUE(pointTo((box.getMinimum() + box.getMaximum()) * 0.5f));
        const std::pair<int, int> before = pixelOver(corner);
        apptest::xdotool({"click", "5"});
        ASSERT_TRUE(framesUntil([&] { return pixelOver(corner) != before; }, 20000)) << "the wheel did not zoom";
        frames(5);
    }
    ASSERT_TRUE(clickPlan(box.getMinimum().x - 1, box.getMinimum().z - 1));
    ASSERT_TRUE(framesUntil([&] { return main->mode == GUI_Main::kModePanelRect2; }, 20000)) << main->mode;
    ASSERT_TRUE(clickPlan(box.getMaximum().x + 1, box.getMaximum().z + 1));
    ASSERT_TRUE(framesUntil([&] { return layers->floorRows[0].rangeImage->isVisible(); }, 20000)) << consoleText();
    click(layers->floorRows[0].basePointButton);
    EXPECT_EQ(layers->pickState, 1);
    ASSERT_TRUE(clickPlan(box.getMinimum().x + 0.25f, box.getMinimum().z + 0.25f));
    ASSERT_TRUE(framesUntil([&] { return layers->pickState != 1; }, 20000)) << consoleText();
    frames(3);
    ASSERT_FALSE(layers->findWindow("ButtonSeach")->isDisabled()) << consoleText();

    // Stage 1 on the workers.
    click(layers->findWindow("ButtonSeach"));
    EXPECT_TRUE(consoleHas("正在根据指定层识别图纸中的柱、梁、墙、洞和楼板......"));
    ASSERT_TRUE(framesUntil([&] { return consoleHas("搜索成功，耗时："); }, 120000)) << consoleText();
    // The time since the search began, under a minute: seconds only.
    for (const ConsoleEntry& e : console.entries())
        if (e.text.find("搜索成功，耗时：") != std::string::npos) {
            EXPECT_EQ(e.text.find("分"), std::string::npos) << e.text;
            EXPECT_NE(e.text.find("秒......"), std::string::npos) << e.text;
        }
    ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 30000));
    frames(10);
    auto& floor = static_cast<FloorLayer&>(*objects.currentBuilding().floors.front());
    ASSERT_TRUE(floor.search);
    EXPECT_FALSE(floor.search->isRunning());
    EXPECT_EQ(floor.search->list(1).size(), 12u);
    EXPECT_EQ(floor.search->list(4).size(), 17u);
    EXPECT_EQ(floor.search->list(5).size(), 6u);

    // The colour legend opens once for a new user; closed, and the view over the whole floor.
    if (main->keyTips && main->keyTips->isVisible())
        main->keyTips->setVisible(false);
    main->zoomExtents();
    frames(5);
    // The results in their kinds' colours (the program's colour table); the slab regions' outlines
    // lie on the beams' and columns' edges, drawn over by them.
    const float columnColour[3] = {0.0275f, 0.2706f, 0.4667f}, beamColour[3] = {1.0f, 1.0f, 0.0f};
    int columns = 0, beams = 0;
    apptest::waitUntil(
        [&] {
            frames(3);
            const apptest::Picture p = apptest::shoot("recognise_results.png");
            columns = pixelsOf(p, columnColour), beams = pixelsOf(p, beamColour);
            return columns > 40 && beams > 400;
        },
        30000, 500);
    EXPECT_GT(columns, 40);
    EXPECT_GT(beams, 400);

    // Stage 2 through the model settings panel of phase 1.
    ASSERT_NO_FATAL_FAILURE(buildModelOfAllFloors());
    size_t columnMembers = 0, beamMembers = 0, slabRegions = 0;
    for (const auto& c : floor.getChildren()) {
        if (c->isRemoved())
            continue;
        columnMembers += dynamic_cast<Column2*>(c.get()) != nullptr;
        beamMembers += dynamic_cast<Beam2*>(c.get()) != nullptr;
        slabRegions += dynamic_cast<Plate*>(c.get()) != nullptr;
    }
    EXPECT_EQ(columnMembers, 12u) << consoleText();
    EXPECT_EQ(beamMembers, 17u);
    EXPECT_EQ(slabRegions, 6u);
    // A turned view over the members.
    const auto [left, top, w, h] = main->viewportPixelRect();
    main->orbitView(int(left + w / 2), int(top + h / 2), int(left + w / 2 + 150), int(top + h / 2 - 120));
    main->zoomExtents();
    frames(10);
    apptest::shoot("recognise_members.png");
}

}  // namespace
