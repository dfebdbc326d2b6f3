// The prefabrication property panels of the plan-design phase in the running window system under
// a virtual X server: a floor with two 2D walls and a recognised slab group; the ribbon's
// "function/planedesign" enters work phase 4, a click in the top view selects a wall, and the
// panels of the selection-property column set its prefabricated flag, wall type, thickness
// (typed, Return) and enclosure finish type, then two walls' common thickness and the slab
// group's room type. The edits keep no undo record: "u" afterwards leaves them. The project
// is saved and a fresh process of this test program reads it back. Clicks and keys go through
// xdotool; screenshots prefab_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../../app/AppProcess.h"
#include "../../app/gui/InProcessWindow.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_Partition_OrnamentType.h"
#include "dialogs/GUI_PlaneDesignTables.h"
#include "dialogs/GUI_PrefebProperty.h"
#include "dialogs/GUI_Retaining_OrnamentType.h"
#include "dialogs/GUI_RoomType.h"
#include "dialogs/GUI_SetPrefab.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/TextElement.h"
#include "render/RenderPackage.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "vorn/core/Camera.h"
#include "wall/Wall2D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReadBackProject = "KVTA_PREFAB_READ_PROJECT";
constexpr const char* kReadBackListing = "KVTA_PREFAB_READ_LISTING";
constexpr const char* kReadBackStart = "KVTA_PREFAB_READ_START";

// What the saved floor holds: per 2D wall (in plan order of z) kind, thickness in mm, prefab
// flag and enclosure finish type; the slab group's room type.
std::string savedPropertiesOf(const fs::path& project)
{
    GraphicsSystem graphics;
    graphics.createProjectServices();
    if (!graphics.loadProject(project.string(), ProjectLoadMode{}))
        return "not loaded";
    std::map<float, std::string> walls;
    std::ostringstream out;
    for (const auto& object : ObjectManager::getSingleton().currentBuilding().floors) {
        auto* floor = dynamic_cast<FloorLayer*>(object.get());
        if (!floor)
            continue;
        for (const auto& child : floor->getChildren())
            if (auto* wall = dynamic_cast<Wall2D*>(child.get()); wall && !wall->isRemoved() && wall->outline) {
                std::ostringstream w;
                w << "wall kind " << wall->wallKind << " thickness " << std::lround(wall->thickness * 1000.0f)
                  << " prefab " << int(wall->layerColours != 0) << " finish " << wall->enclosureFinishType() << "\n";
                walls[wall->outline->lines.front().vertices.front().z] = w.str();
            }
        if (floor->search)
            for (const auto& room : floor->search->results[kResultSlab])
                out << "room type " << room->subKind << "\n";
    }
    std::string all;
    for (const auto& [z, text] : walls)
        all += text;
    return all + out.str();
}

// Run as a fresh process of this program by the window test: reads the project it is given.
TEST(PrefabPanelsReadBack, WritesWhatTheSavedProjectHolds)
{
    const char* project = std::getenv(kReadBackProject);
    const char* listing = std::getenv(kReadBackListing);
    const char* startFolder = std::getenv(kReadBackStart);
    if (!project || !listing || !startFolder)
        GTEST_SKIP() << "Started by the window test with a saved project";
    setStartupFolderForTesting(startFolder);
    setCurrentUserName("");
    std::ofstream(listing) << savedPropertiesOf(project);
}

class PrefabPanelsWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The model goes with the graphics system: nothing of it may outlive the teardown.
        wallA.reset();
        wallB.reset();
        room.reset();
        apptest::InProcessWindowTest::TearDown();
    }

    // Two kind-0 walls along x from (0, z): 4 m at z = 0 (0.25 thick, prefabricated) and at
    // z = 1.5 (0.2 thick, cast in place); a slab group over (0, 3)-(4, 6).
    void buildFloor()
    {
        system->startNewProject();
        ObjectManager& objects = ObjectManager::getSingleton();
        FloorLayer& f = *objects.currentBuilding().addFloor(1);
        f.storeyHeight = 3.0f;
        if (!f.search)
            f.search = std::make_shared<BPCSearch>();
        wallA = addWall(f, 0.0f, 0.25f, true);
        wallB = addWall(f, 1.5f, 0.2f, false);
        room = f.search->createResult(kResultSlab);
        for (auto [x, z] : {std::pair{0.0f, 3.0f}, {4.0f, 3.0f}, {4.0f, 6.0f}, {0.0f, 6.0f}})
            room->recognisedOutline.push_back({x, 0, z});
        room->subKind = 0;
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->clear();
        frames(10);
    }
    static std::shared_ptr<Wall2D> addWall(FloorLayer& f, float z, float thickness, bool prefab)
    {
        auto w = makeObject<Wall2D>();
        f.addChild(w);
        w->outline = std::make_shared<MultiLine>();
        w->outline->addPoint({0, 0, z});
        w->outline->addPoint({4, 0, z});
        w->outline->closeCurrentLine(false);
        w->setWallKind(0);
        w->thickness = thickness;
        w->setDetailFlag(prefab ? 1 : 0);
        return w;
    }

    void click(const std::string& xId, const CEGUI::Window* target)
    {
        ASSERT_NE(target, nullptr);
        const std::map<std::string, int> g = geometryOf(xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        clickAt(g.at("X") + int(r.left() + r.getWidth() / 2), g.at("Y") + int(r.top() + r.getHeight() / 2));
    }
    void clickAt(int x, int y, const char* modifier = nullptr)
    {
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(3);
        if (modifier)
            apptest::xdotool({"keydown", modifier});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(2);
        if (modifier)
            apptest::xdotool({"keyup", modifier});
        frames(3);
    }
    // The screen pixel of a plan point (x, 0, z) in the main window's 3D view.
    std::pair<int, int> screenOf(float x, float z)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        const VORN::Camera& camera = *main.currentPackage()->camera;
        const VORN::Vector3 ndc = camera.getProjectionMatrix() * (camera.getViewMatrix() * VORN::Vector3(x, 0, z));
        const auto [left, top, width, height] = main.viewportPixelRect();
        const std::map<std::string, int> g = geometryOf(mainX);
        return {g.at("X") + int(std::lround(left + (ndc.x + 1) / 2 * width)),
                g.at("Y") + int(std::lround(top + (1 - ndc.y) / 2 * height))};
    }
    // Esc clears the selection, then a click on the plan point selects what lies there; with
    // Ctrl held the selection stays and the click adds to it.
    void clickPlan(float x, float z, const char* modifier = nullptr)
    {
        if (!modifier) {
            apptest::focusWindow(mainX);
            apptest::xdotool({"key", "Escape"});
            framesUntil([] { return GUI_Main::getSingleton().selection.objects.empty(); }, 10000);
        }
        const auto [px, py] = screenOf(x, z);
        clickAt(px, py, modifier);
        frames(10);
    }
    bool selected(const std::shared_ptr<BaseObject>& object) const
    {
        for (const auto& o : GUI_Main::getSingleton().selection.objects)
            if (o == object)
                return true;
        return false;
    }
    // A click into the box, Backspace over what it shows (unless the click selected it all, which
    // the typing then replaces), the text and Return.
    void typeInto(CEGUI::Window* box, const std::string& text, bool clickSelectsAll = false)
    {
        // Keys go to the focused window: without a window manager a click does not focus it.
        apptest::focusWindow(mainX);
        click(mainX, box);
        if (!clickSelectsAll) {
            apptest::xdotool({"key", "End"});
            frames(2);
            for (size_t i = box->getText().length(); i > 0; --i)
                apptest::xdotool({"key", "BackSpace"});
            framesUntil([&] { return box->getText().empty(); }, 10000);
        }
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        apptest::xdotool({"key", "Return"});
        frames(5);
    }
    // Typed into the program's command line, then Return.
    void typeLine(const std::string& text)
    {
        apptest::focusWindow(mainX);
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(10);
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    static std::string text(const CEGUI::Window* w) { return w ? std::string(w->getText().c_str()) : "<none>"; }

    // The ribbon's function page shown by a click on its tab, then a click on its button.
    void clickFunctionButton(const std::string& control)
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* functionPage = ribbon->findWindow("function");
        ASSERT_NE(functionPage, nullptr);
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == functionPage)
                click(mainX, tab);
        ASSERT_TRUE(framesUntil([&] { return functionPage->isEffectiveVisible(); }));
        click(mainX, GUI_Main::getSingleton().mainMenu->control(control));
    }
    // The plan-design button: work phase 4.
    void enterPlanDesign()
    {
        GUI_Main& main = GUI_Main::getSingleton();
        ASSERT_NO_FATAL_FAILURE(clickFunctionButton("function/planedesign"));
        ASSERT_TRUE(framesUntil([&] { return main.planeDesignTables->isVisible(); }, 20000)) << consoleText();
        EXPECT_EQ(system->workPhase, 4);
        // The calculator chooser's own window moved off the plan, as a user drags it aside.
        const std::string chooserX = xWindow(GUI_PlaneDesignTables::kTitle);
        ASSERT_FALSE(chooserX.empty());
        apptest::xdotool({"windowmove", "--sync", chooserX, "0", "980"});
        frames(10);
    }
    // The recognition-phase button: work phase 1.
    void enterRecognition()
    {
        GUI_Main& main = GUI_Main::getSingleton();
        ASSERT_NO_FATAL_FAILURE(clickFunctionButton("function/widgetsetting"));
        ASSERT_TRUE(framesUntil([&] { return system->workPhase == 1 && main.setPrefab->isVisible(); }, 20000))
            << consoleText();
        frames(10);
    }

    // The saved project as a fresh process of this program reads it.
    std::string readBack(const fs::path& project)
    {
        const fs::path listing = start.path() / "readback.txt";
        apptest::Child reader = apptest::startChild(
            {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=PrefabPanelsReadBack.*"}, start.path(),
            {std::string(kReadBackProject) + "=" + project.string(),
             std::string(kReadBackListing) + "=" + listing.string(),
             std::string(kReadBackStart) + "=" + start.str()},
            start.path() / "readback-output.txt");
        if (apptest::waitChild(reader, 60000) != 0)
            return "reader failed: " + testsupport::readFileBytes(start.path() / "readback-output.txt");
        return testsupport::readFileBytes(listing);
    }

    fs::path previous;
    std::string mainX;
    std::shared_ptr<Wall2D> wallA, wallB;
    std::shared_ptr<SearchResult> room;
};

TEST_F(PrefabPanelsWindow, ClickedWallsAndRoomTakeTheirPropertiesAndKeepThemSaved)
{
    frames(5);
    buildFloor();
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    ASSERT_NO_FATAL_FAILURE(enterPlanDesign());
    GUI_Main& main = GUI_Main::getSingleton();
    main.viewTop();
    frames(20);
    shoot("prefab_phase.png");

    // A click on the first wall: the prefab panel shows its flag, type and thickness.
    clickPlan(1.0f, 0.0f);
    ASSERT_TRUE(framesUntil([&] { return selected(wallA); }, 10000)) << consoleText();
    EXPECT_EQ(main.selection.objects.size(), 1u);
    GUI_PrefebProperty& prefab = *main.prefebProperty;
    ASSERT_TRUE(framesUntil([&] { return prefab.isVisible() && prefab.wallFrame()->isEffectiveVisible(); }, 10000));
    EXPECT_TRUE(isToggleSelected(prefab.prefabBox()));
    EXPECT_TRUE(isToggleSelected(prefab.wallTypeButton(0)));
    EXPECT_EQ(text(prefab.thicknessBox()), "250");
    GUI_Retaining_OrnamentType& finish = *main.retainingOrnamentType;
    EXPECT_TRUE(finish.isVisible());
    shoot("prefab_wall_selected.png");

    UndoStack& undo = UndoStack::getSingleton();
    const size_t records = undo.activeRecords().size();

    // Cast in place by a click on the check box.
    click(mainX, prefab.prefabBox());
    ASSERT_TRUE(framesUntil([&] { return wallA->layerColours == 0; }, 10000));
    EXPECT_FALSE(isToggleSelected(prefab.prefabBox()));

    // The enclosure finish type while the wall is of type 0.
    ASSERT_TRUE(finish.typeButton(2)->isEffectiveVisible());
    click(mainX, finish.typeButton(2));
    ASSERT_TRUE(framesUntil([&] { return wallA->enclosureFinishType() == 2; }, 10000));

    // A typed thickness; zero is refused and the stored value comes back.
    typeInto(prefab.thicknessBox(), "240");
    ASSERT_TRUE(framesUntil([&] { return wallA->thickness == 0.24f; }, 10000)) << wallA->thickness;
    EXPECT_EQ(text(prefab.thicknessBox()), "240");
    typeInto(prefab.thicknessBox(), "0");
    frames(5);
    EXPECT_EQ(wallA->thickness, 0.24f);
    EXPECT_EQ(text(prefab.thicknessBox()), "240");

    // Wall type 2 (inner): colour class 8; the finish panel of outer walls goes.
    click(mainX, prefab.wallTypeButton(2));
    ASSERT_TRUE(framesUntil([&] { return wallA->wallKind == 2; }, 10000));
    EXPECT_EQ(wallA->lineStyle & 0xF, 8);
    EXPECT_EQ(wallA->enclosureFinishType(), 2);
    EXPECT_TRUE(framesUntil([&] { return !finish.isVisible(); }, 10000));
    EXPECT_TRUE(main.partitionOrnamentType->isVisible());
    EXPECT_TRUE(isToggleSelected(prefab.wallTypeButton(2)));
    shoot("prefab_wall_edited.png");

    // None of these edits is an undo step: "u" on the command line leaves them.
    EXPECT_EQ(undo.activeRecords().size(), records);
    typeLine("u");
    EXPECT_EQ(wallA->wallKind, 2);
    EXPECT_EQ(wallA->thickness, 0.24f);
    EXPECT_EQ(wallA->layerColours, 0u);

    // Both walls: differing thicknesses show "*多种*"; a typed one goes to both.
    clickPlan(1.0f, 0.0f);
    clickPlan(1.0f, 1.5f, "ctrl");
    ASSERT_TRUE(framesUntil([&] { return selected(wallA) && selected(wallB); }, 10000)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return prefab.wallFrame()->isEffectiveVisible(); }, 10000));
    EXPECT_EQ(text(prefab.thicknessBox()), "*多种*");
    EXPECT_TRUE(isToggleSelected(prefab.wallTypeMultiple()));
    typeInto(prefab.thicknessBox(), "300", true);
    ASSERT_TRUE(framesUntil([&] { return wallA->thickness == 0.3f && wallB->thickness == 0.3f; }, 10000))
        << wallA->thickness << " " << wallB->thickness;
    shoot("prefab_two_walls.png");

    // The slab group: a room type.
    clickPlan(2.0f, 6.0f);
    ASSERT_TRUE(framesUntil([&] { return room->model && selected(room->model); }, 10000)) << consoleText();
    GUI_RoomType& rooms = *main.roomType;
    ASSERT_TRUE(framesUntil([&] { return rooms.isVisible() && rooms.typeButton(3)->isEffectiveVisible(); }, 10000))
        << main.selection.objects.size() << consoleText();
    EXPECT_TRUE(isToggleSelected(rooms.typeButton(0)));
    EXPECT_FALSE(prefab.wallFrame()->isEffectiveVisible());
    // The button says what the room's label will say.
    EXPECT_EQ(text(rooms.typeButton(3)), "集成卫生间（湿式）");
    click(mainX, rooms.typeButton(3));
    ASSERT_TRUE(framesUntil([&] { return room->subKind == 3; }, 10000));
    EXPECT_TRUE(framesUntil([&] { return room->slabLabel && room->slabLabel->text.asUTF8() == "集成卫生间（湿式）"; }, 10000));
    shoot("prefab_room.png");

    const fs::path project = start.path() / "prefab.kvtx";
    ASSERT_TRUE(system->writeProject(project.string(), true, 0)) << consoleText();
    EXPECT_EQ(readBack(project),
              "wall kind 2 thickness 300 prefab 0 finish 2\n"
              "wall kind 0 thickness 300 prefab 0 finish 0\n"
              "room type 3\n");
}

// The recognition phase: a beam group and a slab group clicked in the view (the second with Ctrl
// held) are made prefabricated by a click on "Prefab" (the panel showed "UnPrefab" for them), in
// one undo step that "u" on the command line takes back.
TEST_F(PrefabPanelsWindow, ClickedGroupsAreMadePrefabricatedInOneUndoStep)
{
    frames(5);
    system->startNewProject();
    FloorLayer& f = *ObjectManager::getSingleton().currentBuilding().addFloor(1);
    f.storeyHeight = 3.0f;
    if (!f.search)
        f.search = std::make_shared<BPCSearch>();
    auto group = [&](int32_t kind, float x0, float z0, float x1, float z1) {
        auto r = f.search->createResult(kind);
        for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
            r->recognisedOutline.push_back({x, 0, z});
        r->setPrefab(false);
        return r;
    };
    std::shared_ptr<SearchResult> beam = group(kResultBeam, 0, 0, 6, 0.3f);
    std::shared_ptr<SearchResult> slab = group(kResultSlab, 0, 2, 6, 6);
    UndoStack::getSingleton().clear();
    frames(10);
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    ASSERT_NO_FATAL_FAILURE(enterRecognition());
    GUI_Main& main = GUI_Main::getSingleton();
    main.viewTop();
    frames(20);

    clickPlan(3.0f, 0.0f);
    clickPlan(3.0f, 6.0f, "ctrl");
    ASSERT_TRUE(framesUntil([&] { return beam->model && slab->model && selected(beam->model) && selected(slab->model); },
                            10000))
        << main.selection.objects.size() << "\n"
        << consoleText();
    EXPECT_EQ(main.selection.objects.size(), 2u);

    GUI_SetPrefab& panel = *main.setPrefab;
    CEGUI::Window* prefab = panel.window("Prefab");
    ASSERT_NE(prefab, nullptr);
    ASSERT_TRUE(framesUntil([&] { return prefab->isEffectiveVisible(); }, 10000));
    UndoStack& undo = UndoStack::getSingleton();
    const size_t records = undo.activeRecords().size();
    click(mainX, prefab);
    ASSERT_TRUE(framesUntil([&] { return beam->isPrefab() && slab->isPrefab(); }, 10000)) << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    shoot("prefab_recognition_groups.png");

    typeLine("u");
    EXPECT_TRUE(framesUntil([&] { return !beam->isPrefab() && !slab->isPrefab(); }, 10000)) << consoleText();
}

}  // namespace
}  // namespace zel
