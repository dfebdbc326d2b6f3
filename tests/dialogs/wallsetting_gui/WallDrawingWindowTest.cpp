// The wall settings dialog in the running program under a virtual X server: the wall page's item
// "wall/mBtWallSettingManager" opens it; on its drawing page "ButtonImport" reads a wall elevation
// written by python3-ezdxf (the file dialog scripted), "BtnCapholeslayer" and a click on a hole's
// line in the view make that layer a hole layer, "ButtonBasePoint", a clicked point and a click
// on the precast wall link the drawing to the wall (Escape ends each mode), and "ButtonEnter"
// gives the wall its holes. The project is written and read back with them. Clicks and keys go
// through xdotool; screenshots wall_drawing_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "dialogs/GUI_SubWallSettingManager.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Camera.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/SubWallSettingManager.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

class WallDrawingWindow : public apptest::ViewLabelTyping<apptest::LayerPanelWindowTest> {
protected:
    void SetUp() override
    {
        apptest::LayerPanelWindowTest::SetUp();
        viewWindow = mainX;
    }
    void openWallItem(const char* item)
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* page = ribbon->findWindow("wall");
        ASSERT_NE(page, nullptr);
        for (const auto& [tab, p] : ribbon->tabButtons())
            if (p == page)
                click(tab);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }));
        CEGUI::Window* button = main->mainMenu->control(item);
        ASSERT_NE(button, nullptr);
        click(button);
    }
    // A click on a window of the dialog, which floats in an X window of its own.
    void clickIn(const std::string& xid, const CEGUI::Window* target)
    {
        ASSERT_NE(target, nullptr);
        const std::map<std::string, int> g = geometryOf(xid);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    // Escape typed into the main window (the dialog's window had the keyboard since its click).
    void pressEscape()
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        frames(2);
        apptest::xdotool({"key", "Escape"});
    }
    CEGUI::Window* child(GUI_SubWallSettingManager& dialog, const char* name)
    {
        CEGUI::Window* w = dialog.rootWindow()->getChildRecursive(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The built-in items (name, x, y) of the walls of the last floor of the project at path.
    std::vector<std::tuple<std::string, float, float>> itemsIn(const fs::path& path)
    {
        std::vector<std::tuple<std::string, float, float>> out;
        if (!system->loadProject(path.string(), ProjectLoadMode{}))
            return out;
        const auto& floors = ObjectManager::getSingleton().currentBuilding().floors;
        if (floors.empty())
            return out;
        for (const auto& c : floors.back()->children)
            if (auto w = std::dynamic_pointer_cast<Wall_prefab3D>(c))
                for (const auto& item : w->buildIns)
                    out.emplace_back(item->name, item->position.x, item->position.y);
        return out;
    }
};

TEST_F(WallDrawingWindow, ALinkedElevationGivesThePrecastWallItsHolesAndTheyAreSaved)
{
    const fs::path dxf = start.path() / "elevation.dxf";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3",
                                       std::string(KVTA_SOURCE_DIR) + "/tests/wall/reference/wall_elevation.py",
                                       dxf.string()},
                                      &out),
              0)
        << out;
    std::istringstream in(out);
    std::string word;
    double baseX = 0, baseY = 0, skip = 0;
    in >> word >> baseX >> baseY >> word >> skip >> skip;
    struct Expected {
        std::string kind;
        double cx, cy, hx, hy;
    };
    std::vector<Expected> holes;
    Expected e;
    while (in >> e.kind >> e.cx >> e.cy >> e.hx >> e.hy)
        if (e.kind != "box")
            holes.push_back(e);
    ASSERT_EQ(holes.size(), 2u) << out;

    ObjectManager& objects = ObjectManager::getSingleton();
    main->switchPhase(2);
    frames(10);
    auto floor = objects.currentBuilding().addFloor(1);
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3.0f, 2.9f, 0.2f};
    wall->layoutSegments(true);
    floor->addChild(wall);
    frames(10);

    ASSERT_NE(main->subWallSettingManager, nullptr);
    GUI_SubWallSettingManager& dialog = *main->subWallSettingManager;
    ASSERT_NO_FATAL_FAILURE(openWallItem("wall/mBtWallSettingManager"));
    ASSERT_TRUE(framesUntil([&] { return dialog.isVisible(); }, 20000)) << consoleText();
    frames(5);
    ASSERT_NE(dialog.viewWindow(), nullptr);
    const std::string dialogX = xWindow(dialog.viewWindow()->title);
    ASSERT_FALSE(dialogX.empty()) << dialog.viewWindow()->title;
    apptest::shoot("wall_drawing_dialog.png");

    // The dialog opens on its drawing page.
    ASSERT_TRUE(dialog.drawingPage);
    SubWallSettingManager* store = SubWallSettingManager::getSingletonPtr();
    ASSERT_NE(store, nullptr);
    files.answers = {std::vector<std::string>{dxf.string()}};
    clickIn(dialogX, child(dialog, "ButtonImport"));
    ASSERT_TRUE(framesUntil([&] { return store->referenceDrawings.size() == 1; }, 20000))
        << files.asked.size() << " file dialogs\n" << consoleText();
    StrReferenceGraph& drawing = *store->referenceDrawings[0];
    ASSERT_TRUE(drawing.entityLayerMap.count("HOLE")) << consoleText();
    frames(5);
    apptest::shoot("wall_drawing_imported.png");

    // The import centres the drawing; its box gives the drawing point of the DXF corner (0, 2900).
    const VORN::Aabb box = drawing.boundingBox();
    ASSERT_FALSE(box.isNull());
    const auto worldOf = [&](double x, double y) {
        return VORN::Vector3(box.getMinimum().x + float(x / 1000), 0, box.getMinimum().z + float((2900 - y) / 1000));
    };
    // Part of the drawing lies under the dialog's window: the window goes beside the view, where
    // the user would drag it.
    apptest::xdotool({"windowmove", "--sync", dialogX, "1260", "120"});
    ASSERT_TRUE(framesUntil([&] { return geometryOf(dialogX).at("X") >= 1200; }, 20000));
    frames(5);
    const auto onHoleLayer = [&](const std::shared_ptr<BaseObject>& o) {
        const auto& holeLayer = drawing.entityLayerMap["HOLE"];
        return o && std::find(holeLayer.begin(), holeLayer.end(), o) != holeLayer.end();
    };

    // The hole layer: its mode, then a click on the rectangular hole's left side.
    clickIn(dialogX, child(dialog, "BtnCapholeslayer"));
    EXPECT_EQ(dialog.mode, GUI_SubWallSettingManager::kHoleLayers);
    ASSERT_TRUE(clickWhenHovered(worldOf(500, 1000), onHoleLayer)) << "the hole's line is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(2).size() == 1u; }, 20000)) << consoleText();
    apptest::shoot("wall_drawing_hole_layer.png");
    // Escape in the main window leaves the mode.
    pressEscape();
    ASSERT_TRUE(framesUntil([&] { return dialog.mode == GUI_SubWallSettingManager::kIdle; }, 20000)) << consoleText();

    // The front elevation's base point (the bottom middle of the drawn wall) clicked, then the
    // wall clicked in the model view the pick goes back to.
    clickIn(dialogX, child(dialog, "ButtonBasePoint"));
    EXPECT_EQ(dialog.mode, GUI_SubWallSettingManager::kFrontBasePoint);
    const VORN::Vector3 base = worldOf(baseX, baseY);
    ASSERT_TRUE(pointTo(base));
    apptest::xdotool({"click", "1"});
    ASSERT_TRUE(framesUntil([&] { return dialog.mode == GUI_SubWallSettingManager::kLinkWalls; }, 20000))
        << consoleText();
    // The point clicked, within a pixel or two of the drawn one (the pick may snap to the line).
    const VORN::Vector3 picked = dialog.basePoint;
    EXPECT_NEAR(picked.x, base.x, 0.02f);
    EXPECT_NEAR(picked.z, base.z, 0.02f);
    frames(10);
    apptest::shoot("wall_drawing_link.png");
    VORN::Vector3 wallMax, wallMin;
    {
        const VORN::Aabb wallBox = wall->getWorldBounds(true, 0xFFFFFFFFu);
        ASSERT_FALSE(wallBox.isNull());
        wallMax = wallBox.getMaximum(), wallMin = wallBox.getMinimum();
    }
    const auto isWall = [&](const std::shared_ptr<BaseObject>& o) {
        return o && (o == wall || o->getOwner().lock() == wall);
    };
    ASSERT_TRUE(clickWhenHovered((wallMax + wallMin) * 0.5f, isWall)) << "the wall is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return wall->referenceDrawing.get() == &drawing; }, 20000)) << consoleText();
    EXPECT_TRUE(wall->autoHoleFlag);
    EXPECT_EQ(wall->auxVector, VORN::Vector3(picked.x, 0, picked.z));
    pressEscape();
    ASSERT_TRUE(framesUntil([&] { return dialog.mode == GUI_SubWallSettingManager::kIdle; }, 20000)) << consoleText();

    clickIn(dialogX, child(dialog, "ButtonEnter"));
    ASSERT_TRUE(framesUntil([&] { return !dialog.isVisible(); }, 20000));
    frames(10);
    ASSERT_EQ(wall->buildIns.size(), 2u) << consoleText();
    std::vector<std::tuple<std::string, float, float>> want;
    for (const Expected& h : holes)
        want.emplace_back("", float(1.5 + (h.cx - baseX) / 1000) - (picked.x - base.x),
                          float((h.cy - baseY) / 1000) + (picked.z - base.z));
    auto byX = [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); };
    std::sort(want.begin(), want.end(), byX);
    std::vector<std::tuple<std::string, float, float>> got;
    for (const auto& item : wall->buildIns)
        got.emplace_back(item->name, item->position.x, item->position.y);
    std::sort(got.begin(), got.end(), byX);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(std::get<1>(got[i]), std::get<1>(want[i]), 1e-3f) << i;
        EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(want[i]), 1e-3f) << i;
    }
    // Nothing in the catalogue matched: each hole made a type of its own shape and size.
    const auto rect = std::dynamic_pointer_cast<WallBuildInProperty>(
        getPropertyLibrary(kPropertyWallBuildIn).find(std::get<0>(got[0])));
    const auto round = std::dynamic_pointer_cast<WallBuildInProperty>(
        getPropertyLibrary(kPropertyWallBuildIn).find(std::get<0>(got[1])));
    ASSERT_TRUE(rect && round);
    EXPECT_EQ(rect->type, 3);
    EXPECT_NEAR(rect->halfSize_x, 0.1f, 1e-4f);
    EXPECT_NEAR(rect->halfSize_y, 0.05f, 1e-4f);
    EXPECT_EQ(round->type, 2);
    EXPECT_NEAR(round->halfSize_x, 0.05f, 1e-4f);

    // The wall with its new holes, seen from the front (the side bar's front view).
    CEGUI::Window* root = main->rootWindow();
    ASSERT_NE(root, nullptr);
    // The side bar still lies over the view after the clicks in it.
    VORN::Camera* camera = main->currentPackage()->camera;
    click(root->getChildRecursive("front"));
    ASSERT_TRUE(framesUntil([&] { return std::fabs(camera->getDirection().y) < 0.01f; }, 20000))
        << "the view looks along " << camera->getDirection().y;
    frames(30);
    apptest::shoot("wall_drawing_holes.png");

    const fs::path project = start.path() / "wall_holes.kvta";
    ASSERT_TRUE(system->writeProject(project.string(), true, 0)) << consoleText();
    wall.reset();
    floor.reset();
    const auto saved = itemsIn(project);
    ASSERT_EQ(saved.size(), 2u) << consoleText();
    auto sorted = saved;
    std::sort(sorted.begin(), sorted.end(), byX);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::get<0>(sorted[i]), std::get<0>(got[i]));
        EXPECT_NEAR(std::get<1>(sorted[i]), std::get<1>(got[i]), 1e-5f);
        EXPECT_NEAR(std::get<2>(sorted[i]), std::get<2>(got[i]), 1e-5f);
    }
}

}  // namespace
