// The reference-drawing panel and the workflow guide in the running window system under a
// virtual X server. "function/referencepicmgr" opens phase 5; "AddReference" imports a two-floor
// drawing written by python3-ezdxf (the file dialog scripted); per floor a row click, the range
// button with the two corners clicked in the view and the base-point button with one clicked
// point; "Determine" gives each floor its new reference drawing and the manager's "Exit" puts the camera back. The guide then
// frames a window of a floating dialog in that dialog's own window. Screenshots reference_*.png
// and guide_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <sstream>

#include <SDL2/SDL.h>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "dialogs/GUI_TutorialManager.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/ViewWindow.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Plane.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

class ReferencePanelWindow : public apptest::ViewLabelTyping<apptest::LayerPanelWindowTest> {
protected:
    void SetUp() override
    {
        apptest::LayerPanelWindowTest::SetUp();
        viewWindow = mainX;
    }
    void openFunctionItem(const char* item)
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* functionPage = ribbon->findWindow("function");
        ASSERT_NE(functionPage, nullptr);
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == functionPage)
                click(tab);
        ASSERT_TRUE(framesUntil([&] { return functionPage->isEffectiveVisible(); }));
        CEGUI::Window* button = main->mainMenu->control(item);
        ASSERT_NE(button, nullptr);
        click(button);
    }
};

TEST_F(ReferencePanelWindow, RangesAndBasePointsGiveEachFloorItsPartAndExitRestoresTheCamera)
{
    const fs::path dxf = start.path() / "two_floors.dxf";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3",
                                       std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/reference/two_floor_drawing.py",
                                       dxf.string()},
                                      &out),
              0)
        << out;
    struct DrawnRange {
        double x0, y0, x1, y1;
        size_t count;
    };
    std::vector<DrawnRange> expected;
    double cornerX = 0, cornerY = 0;
    {
        std::istringstream lines(out);
        DrawnRange r{};
        double skip = 0;
        while (lines >> r.x0 >> r.y0 >> r.x1 >> r.y1 >> r.count >> skip >> skip >> skip >> skip)
            expected.push_back(r);
        lines.clear();
        std::string word;
        lines >> word >> cornerX >> cornerY;
        ASSERT_EQ(word, "corner") << out;
    }
    ASSERT_EQ(expected.size(), 2u) << out;

    // Two floors, as the floor table of phase 0 adds them.
    main->switchPhase(0);
    frames(10);
    ObjectManager& objects = ObjectManager::getSingleton();
    objects.currentBuilding().addFloor(1);
    objects.currentBuilding().addFloor(1);
    frames(5);
    ASSERT_EQ(objects.currentBuilding().floors.size(), 2u);

    GUI_AppointReference& panel = *main->appointReference;
    ASSERT_NO_FATAL_FAILURE(openFunctionItem("function/referencepicmgr"));
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    EXPECT_EQ(system->workPhase, 5);
    VORN::Camera* camera = main->currentPackage()->camera;
    const VORN::Vector3 position = camera->getPosition();
    const VORN::Quaternion orientation = camera->getOrientation();
    frames(5);
    apptest::shoot("reference_manager.png");
    // Shown a second time with the camera moved: the camera of the first show is kept.
    camera->setPosition(position + VORN::Vector3(1, 2, 3));
    panel.setVisible(true);
    frames(2);

    files.answers = {std::vector<std::string>{dxf.string()}};
    click(panel.manager->getChild("ManagerLayer")->getChild("AddReference"));
    ASSERT_TRUE(framesUntil([&] { return panel.temporaryReference != nullptr; }, 20000)) << consoleText();
    ASSERT_EQ(panel.floorRows.size(), 2u);
    // The import centres the drawing: its corner (smallest x, largest y) tells by how much.
    const VORN::Aabb box = panel.temporaryDrawing->boundingBox();
    ASSERT_FALSE(box.isNull());
    const double cx = cornerX - 1000.0 * box.getMinimum().x, cy = cornerY + 1000.0 * box.getMinimum().z;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        click(panel.floorRows[i].row);
        EXPECT_EQ(panel.selectedFloor, int(i));
        click(panel.appointLayer->getChild("AppointRange"));
        EXPECT_EQ(main->mode & GUI_Main::kModePanelRect1, GUI_Main::kModePanelRect1);
        EXPECT_LT(camera->getDirection().y, -0.9999f) << "picks look straight down";
        const DrawnRange& r = expected[i];
        const float x0 = float((r.x0 - cx) / 1000), x1 = float((r.x1 - cx) / 1000);
        const float z0 = float((cy - r.y1) / 1000), z1 = float((cy - r.y0) / 1000);
        // The range's two corners clicked in the view, then the base point.
        ASSERT_TRUE(clickPlan(x0, z0));
        ASSERT_TRUE(framesUntil([&] { return main->mode == GUI_Main::kModePanelRect2; }, 20000)) << main->mode;
        ASSERT_TRUE(clickPlan(x1, z1));
        ASSERT_TRUE(framesUntil([&] { return panel.floorRows[i].rangeImage->isVisible(); }, 20000)) << consoleText();
        click(panel.appointLayer->getChild("AppointPoint"));
        EXPECT_EQ(main->mode & GUI_Main::kModePointInput, GUI_Main::kModePointInput);
        ASSERT_TRUE(clickPlan(x0, z1));
        ASSERT_TRUE(framesUntil([&] { return main->mode == 0u; }, 20000)) << main->mode;
        frames(3);
        EXPECT_TRUE(panel.floorRows[i].rangeImage->isVisible());
        EXPECT_TRUE(panel.floorRows[i].pointImage->isVisible());
    }
    apptest::shoot("reference_assignment.png");
    ASSERT_FALSE(panel.appointLayer->getChild("Determine")->isDisabled());
    click(panel.appointLayer->getChild("Determine"));
    frames(5);
    for (size_t i = 0; i < 2; ++i) {
        auto* floor = static_cast<FloorLayer*>(objects.currentBuilding().floors[i].get());
        ASSERT_EQ(floor->furtherReferenceDrawings.size(), 1u) << consoleText();
        size_t lines = 0;
        for (const auto& [layer, items] : floor->furtherReferenceDrawings[0]->entityLayerMap)
            for (const auto& item : items)
                lines += static_cast<const Shape3D&>(*item).outline->lines.size();
        EXPECT_EQ(lines, expected[i].count);
    }
    EXPECT_EQ(panel.manager->getParent(), panel.rootWindow());
    ASSERT_FALSE(panel.referenceRows.empty());
    EXPECT_EQ(std::string(panel.referenceRows[0].label->getText().c_str()), "two_floors");
    frames(5);
    apptest::shoot("reference_determined.png");

    click(panel.manager->getChild("ManagerLayer")->getChild("Exit"));
    ASSERT_TRUE(framesUntil([&] { return !panel.isVisible(); }, 20000));
    EXPECT_EQ(camera->getPosition(), position);
    EXPECT_EQ(camera->getOrientation(), orientation);
    EXPECT_EQ(system->workPhase, 0);
}

TEST_F(ReferencePanelWindow, GuideFramesAWindowOfAFloatingDialogInItsOwnWindow)
{
    GUI_AutoSaveSet& dialog = *main->autoSaveSet;
    dialog.setVisible(true);
    frames(10);
    ViewWindow* view = dialog.viewWindow();
    ASSERT_NE(view, nullptr);
    GUI_TutorialManager& guide = *main->tutorialManager;
    guide.setActive(true);
    guide.setVisible(true);
    frames(5);
    // The guide's own window beside the dialog, so that the dialog's frame is seen.
    ASSERT_NE(guide.viewWindow(), nullptr);
    SDL_SetWindowPosition(guide.viewWindow()->sdlWindow, 1250, 100);
    CEGUI::Window* target = dialog.rootWindow()->getChild("Always");
    ASSERT_NE(guide.showStep("自动保存", "选择保存方式。", {target}, 0), nullptr);
    CEGUI::Window* mainTarget = layers->findWindow("BtnImportDraft");
    guide.showStep("导入图纸", "可以导入DWG或DXF格式的图纸。", {mainTarget}, 0);
    frames(60);
    ASSERT_EQ(guide.shownItems.size(), 2u);
    CEGUI::Window* overlay = guide.shownItems[0]->overlay;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), view->rootWindow);
    EXPECT_NE(guide.shownItems[1]->overlay, overlay);
    CEGUI::Window* frameWindow = guide.shownItems[0]->ui->frame;
    EXPECT_EQ(frameWindow->getParent(), overlay);
    // The frame has shrunk onto the target, grown by 4 px.
    const CEGUI::Rectf t = target->getUnclippedOuterRect().get();
    const CEGUI::Rectf f = frameWindow->getUnclippedOuterRect().get();
    EXPECT_NEAR(f.left(), t.left() - 4, 1.0f);
    EXPECT_NEAR(f.top(), t.top() - 4, 1.0f);
    EXPECT_NEAR(f.right(), t.right() + 4, 1.0f);
    EXPECT_NEAR(f.bottom(), t.bottom() + 4, 1.0f);
    apptest::shoot("guide_floating.png");
    guide.setVisible(false);
    frames(30);
    EXPECT_TRUE(guide.fadingItems.empty());
    dialog.setVisible(false);
}

}  // namespace
