// The settings library manager in the running program under a virtual X server: opened as the
// ribbon's "beam/beammgr" opens it on the plan notations in a window of its own titled by the kind; the
// list shows a record in use in black, one in use with undefined grades in red and an unused one
// in grey (probed on a screenshot, builtin_manager_beams.png in the working folder); a width
// typed into the record's box goes into the record, is taken back by undo inside the dialog, is
// typed again and carried to the beams by "mApplyAllChanges"; Ctrl+S saves the project, which
// a child process (this program again, one reading test picked) reads back with the record's
// width in the record and in its beams. The column page shows a section preview
// (builtin_manager_column.png). Run under xvfb-run -a -s "-screen 0 1600x1200x24".
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>

#include "../app_gui/InProcessWindow.h"
#include "../app_gui/ScreenPicture.h"
#include "TestSupport.h"
#include "app/AppWindow.h"
#include "app/Shortcuts.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "floor/FloorLayer.h"
#include "model/Mark_Area.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Camera.h"
#include "ui/ToolBar_Function.h"
#include "ui/ViewWindow.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class BuiltInManagerWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ObjectManager& objects = ObjectManager::getSingleton();
        floor = objects.currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
        library.clear();
        for (const char* name : {"KL1", "KL2", "KL3"}) {
            auto type = std::dynamic_pointer_cast<Beam2D_Data>(library.getOrCreate(name));
            type->width = 0.3f;
            type->height = 0.6f;
            type->rebarRadius_Top = type->rebarRadius_Bottom = 0.011f;
            type->rebarCount_Top = type->rebarCount_Bottom = 4;
            type->rebarRadius_Hoop = 0.004f;
            type->rebarCount_HoopLimb = 2;
            const int32_t grade = std::string(name) == "KL2" ? 4 : 2;
            type->rebarIntensity_Top = type->rebarIntensity_Bottom = type->rebarIntensity_Hoop = grade;
        }
        a = beam(0, "KL1");
        b = beam(2, "KL2");
        frames(10);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        floor.reset();
        apptest::InProcessWindowTest::TearDown();
        getPropertyLibrary(kPropertyBeamSection).clear();
        getPropertyLibrary(kPropertyColumnSection).clear();
        if (!previous.empty())
            fs::current_path(previous);
    }

    std::shared_ptr<Beam2> beam(float z, const char* type)
    {
        auto r = floor->search->createResult(3);
        for (const VORN::Vector3& p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                       VORN::Vector3(0, 0, z + 0.3f)})
            r->recognisedOutline.push_back(p);
        r->beamSettingName = type;
        r->prefab = r->prefabEnabled = true;
        return floor->makeBeamFromResult(r);
    }

    // The manager shown on its column page in the model phase.
    GUI_CustomBuildInManager& openColumnPage(GUI_Main& main)
    {
        main.switchPhase(2);
        frames(10);
        GUI_CustomBuildInManager& manager = *main.customBuildInManager;
        manager.openKind(kPropertyColumnSection);
        manager.setVisible(true);
        return manager;
    }
    // The pointer at the middle of a GUI window of the given X window, pressed and released.
    void click(const std::string& xid, const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(xid);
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
    void typeInto(const std::string& xid, CEGUI::Window* box, const std::string& text)
    {
        click(xid, box);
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
    // The X window whose name (xdotool getwindowname) is the title; empty when none.
    std::string windowNamed(const std::string& title)
    {
        std::string found;
        framesUntil(
            [&] {
                std::istringstream ids(apptest::capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "."}));
                for (std::string id; ids >> id;) {
                    std::string name = apptest::capture({"/usr/bin/xdotool", "getwindowname", id});
                    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                        name.pop_back();
                    if (name == title)
                        found = id;
                }
                return !found.empty();
            },
            10000);
        return found;
    }
    // Pixels of the screenshot inside the rectangle (window coordinates of xid) near a colour.
    int pixelsNear(const apptest::Picture& shot, const std::string& xid, const CEGUI::Rectf& rect, int r, int g, int bl)
    {
        const std::map<std::string, int> geometry = geometryOf(xid);
        int n = 0;
        for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
            for (int x = int(rect.left()); x < int(rect.right()); ++x) {
                const int sx = geometry.at("X") + x, sy = geometry.at("Y") + y;
                if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height)
                    continue;
                const unsigned char* p = shot.at(sx, sy);
                n += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - bl) < 40;
            }
        return n;
    }

    fs::path previous;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Beam2> a, b;
    std::string mainX;
};

TEST_F(BuiltInManagerWindow, PlanNotationsFromTheRibbonWithColoursEditsUndoAndApply)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    // What the ribbon's "beam/beammgr" does (its page is not open in this test).
    ASSERT_NE(main.mainMenu ? main.mainMenu->control("beam/beammgr") : nullptr, nullptr);
    GUI_CustomBuildInManager& manager = *main.customBuildInManager;
    manager.openKind(kPropertyBeamSection);
    manager.setVisible(true);
    ASSERT_TRUE(framesUntil([&] { return manager.isVisible(); }, 20000))
        << manager.visible << " " << (manager.viewWindow() != nullptr) << " " << manager.currentKind << "\n"
        << consoleText();
    frames(20);
    EXPECT_EQ(manager.currentKind, kPropertyBeamSection);
    // The dialog's own window carries the kind's title.
    const std::string dialogX = windowNamed("梁平法设置管理器");
    ASSERT_FALSE(dialogX.empty()) << (manager.viewWindow() ? manager.viewWindow()->title : std::string("no view window"));

    const auto& entries = manager.listEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].colour, "ff000000");
    EXPECT_EQ(entries[1].colour, "ffed0e0e");
    EXPECT_EQ(entries[2].colour, "ff808080");
    const apptest::Picture shot = apptest::shoot((previous / "builtin_manager_beams.png").string());
    ASSERT_GT(shot.width, 0);
    CEGUI::Window* listFrame = manager.rootWindow()->getChild("listFrame");
    const CEGUI::Rectf listRect = listFrame->getUnclippedOuterRect().get();
    EXPECT_GT(pixelsNear(shot, dialogX, listRect, 0xed, 0x0e, 0x0e), 3);
    EXPECT_GT(pixelsNear(shot, dialogX, listRect, 0x80, 0x80, 0x80), 3);

    // A width typed into the first record, taken back inside the dialog, typed again, applied.
    CEGUI::Window* width = manager.pageWidget(kPropertyBeamSection, "mWidth");
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(width->isEffectiveVisible());
    EXPECT_EQ(std::string(width->getText().c_str()), "300");
    typeInto(dialogX, width, "350");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(getBeam2DData("KL1")->width - 0.35f) < 1e-6f; }, 10000))
        << consoleText();
    UndoStack& undo = UndoStack::getSingleton();
    EXPECT_TRUE(undo.secondListActive());
    undo.undo();
    // What the undo stack's listener passes to the registered panels (none is installed here).
    main.onUndoApplied(nullptr);
    frames(5);
    EXPECT_NEAR(getBeam2DData("KL1")->width, 0.3f, 1e-6f);
    EXPECT_EQ(std::string(width->getText().c_str()), "300");
    typeInto(dialogX, width, "350");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(getBeam2DData("KL1")->width - 0.35f) < 1e-6f; }, 10000));
    CEGUI::Window* apply = manager.rootWindow()->getChild("mApplyAllChanges");
    ASSERT_TRUE(apply->isEffectiveVisible() && !apply->isDisabled());
    click(dialogX, apply);
    ASSERT_TRUE(framesUntil([&] { return manager.pendingChanges.empty(); }, 10000));
    EXPECT_TRUE(apply->isDisabled());
    frames(20);
    EXPECT_TRUE(undo.activeRecords().empty());
    apptest::shoot((previous / "builtin_manager_applied.png").string());

    // Hiding leaves the main undo list active and empty.
    manager.setVisible(false);
    frames(5);
    EXPECT_FALSE(undo.secondListActive());
    EXPECT_TRUE(undo.activeRecords().empty());
    // The beams were made again from the record.
    EXPECT_NEAR(a->resolveWidth(), 0.35f, 1e-6f);

    // Ctrl+S on the main window, routed as the program routes its shortcuts.
    const fs::path project = start.path() / "builtin_manager.kvtx";
    system->projectPath = project.string();
    window->setHandlers({[this](ShortcutAction action) {
                             if (action == ShortcutAction::SaveProject)
                                 system->saveProject();
                         },
                         nullptr, [] { return GUI_Main::getSingletonPtr()->isVisible(); }});
    apptest::xdotool({"windowfocus", "--sync", mainX});
    frames(3);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
    ASSERT_TRUE(framesUntil([&] { return fs::exists(project); }, 20000)) << consoleText();
    frames(5);

    // Read back by a fresh process: this program with only the reading test, told where by the
    // environment.
    const fs::path listing = start.path() / "builtin_manager.txt";
    ::setenv("KVTA_BUILTIN_PROJECT", project.c_str(), 1);
    ::setenv("KVTA_BUILTIN_LISTING", listing.c_str(), 1);
    ::setenv("KVTA_BUILTIN_START", start.str().c_str(), 1);
    std::string out;
    const int rc = testsupport::runProgram(
        {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=BuiltInManagerSavedProject.ReadBack"}, &out);
    ::unsetenv("KVTA_BUILTIN_PROJECT");
    ::unsetenv("KVTA_BUILTIN_LISTING");
    ::unsetenv("KVTA_BUILTIN_START");
    ASSERT_EQ(rc, 0) << out;
    std::istringstream in(testsupport::readFileBytes(listing));
    float recordWidth = 0;
    int beams = 0;
    in >> recordWidth >> beams;
    EXPECT_NEAR(recordWidth, 0.35f, 1e-6f) << out;
    EXPECT_EQ(beams, 2) << out;
    std::map<std::string, float> widths;
    for (std::string type; in >> type;)
        in >> widths[type];
    EXPECT_NEAR(widths["KL1"], 0.35f, 1e-6f);
    EXPECT_NEAR(widths["KL2"], 0.3f, 1e-6f);
}

TEST_F(BuiltInManagerWindow, ColumnPageTitleAndPreview)
{
    GUI_Main& main = GUI_Main::getSingleton();
    GUI_CustomBuildInManager& manager = openColumnPage(main);
    manager.addRecord();
    manager.selectRecord(0);
    ASSERT_TRUE(manager.acceptNumber(kPropertyColumnSection, "mSize_x", "500"));
    manager.refresh();
    manager.showColumnPreview();
    frames(30);
    const std::string dialogX = windowNamed("柱详图管理器");
    ASSERT_FALSE(dialogX.empty());
    EXPECT_EQ(std::string(manager.pageWidget(kPropertyColumnSection, "mSize_x")->getText().c_str()), "500");
    const auto column = manager.currentRecordAs<Column2D_Data>(kPropertyColumnSection);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->hoops.size(), 1u);
    apptest::shoot((previous / "builtin_manager_column.png").string());
    manager.setVisible(false);
    frames(5);
}

// The detail range of the column page dragged in the main view: the first click fixes a corner,
// the marked area follows the pointer, the second click takes the range
// (builtin_manager_range.png shows the drag running).
TEST_F(BuiltInManagerWindow, ColumnDetailRangeFollowsTheDrag)
{
    GUI_Main& main = GUI_Main::getSingleton();
    GUI_CustomBuildInManager& manager = openColumnPage(main);
    frames(10);
    // The dialog's own window is moved off the main view's left part.
    if (const std::string dialogX = windowNamed("柱详图管理器"); !dialogX.empty()) {
        apptest::xdotool({"windowmove", "--sync", dialogX, "1000", "600"});
        frames(10);
    }
    // Straight down on the drawing plane, as reading a detail drawing leaves the view.
    RenderPackage* package = main.currentPackage();
    ASSERT_TRUE(package && package->camera);
    package->camera->setOrientation(VORN::Quaternion(VORN::Radian(-1.5707963267948966f), VORN::Vector3::UNIT_X));
    package->zoomToBox(VORN::Aabb(VORN::Vector3(-10, -1, -10), VORN::Vector3(10, 1, 10)));
    frames(5);
    manager.detailDrawing = std::make_unique<StrReferenceGraph>();
    manager.startAssignMode(2);
    ASSERT_EQ(main.mode, GUI_Main::kModePanelRect1);
    ASSERT_FALSE(main.viewports.empty());
    CEGUI::Window* image = main.viewports[main.currentViewport].imageWindow;
    ASSERT_NE(image, nullptr);
    const CEGUI::Rectf view = image->getUnclippedOuterRect().get();
    const std::map<std::string, int> g = geometryOf(mainX);
    auto moveTo = [&](float fx, float fy) {
        const int x = g.at("X") + int(view.left() + view.getWidth() * fx);
        const int y = g.at("Y") + int(view.top() + view.getHeight() * fy);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(4);
    };
    auto clickHere = [&] {
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    };
    moveTo(0.1f, 0.2f);
    clickHere();
    ASSERT_EQ(main.mode, GUI_Main::kModePanelRect2);
    moveTo(0.2f, 0.3f);
    moveTo(0.3f, 0.45f);
    ASSERT_TRUE(manager.rangeMark);
    EXPECT_NE(manager.rangeMark->displayFlags & BaseObject::kVisible, 0u);
    const float firstWidth = manager.rangeMark->cornerB.x - manager.rangeMark->cornerA.x;
    EXPECT_GT(firstWidth, 0.0f);
    EXPECT_FALSE(manager.hasRange);
    apptest::shoot((previous / "builtin_manager_range.png").string());
    moveTo(0.4f, 0.55f);
    EXPECT_GT(manager.rangeMark->cornerB.x - manager.rangeMark->cornerA.x, firstWidth);
    clickHere();
    frames(5);
    EXPECT_TRUE(manager.hasRange);
    EXPECT_FLOAT_EQ(manager.rangeMin[0], manager.rangeMark->cornerA.x);
    EXPECT_FLOAT_EQ(manager.rangeMax[0], manager.rangeMark->cornerB.x);
    manager.setVisible(false);
    frames(5);
}

// The reading half of the save above, run only in the child the window test starts: the
// project loaded in a process of its own, the plan notation's width and each beam's width listed.
TEST(BuiltInManagerSavedProject, ReadBack)
{
    const char* project = std::getenv("KVTA_BUILTIN_PROJECT");
    const char* listing = std::getenv("KVTA_BUILTIN_LISTING");
    const char* start = std::getenv("KVTA_BUILTIN_START");
    if (!project || !listing || !start)
        GTEST_SKIP() << "Run by the window test to read its saved project";
    setStartupFolderForTesting(start);
    setCurrentUserName("");
    GraphicsSystem graphics;
    graphics.createProjectServices();
    ASSERT_TRUE(graphics.loadProject(project, ProjectLoadMode{}));
    const auto record = getBeam2DData("KL1");
    ASSERT_TRUE(record);
    std::vector<std::pair<std::string, float>> beams;
    for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
        for (const auto& child : floor->getChildren())
            if (auto* beam = dynamic_cast<Beam2*>(child.get()); beam && !beam->isRemoved())
                if (const auto setting = beam->findDrawingSetting())
                    beams.emplace_back(setting->name, beam->resolveWidth());
    std::ofstream out(listing);
    out << record->width << ' ' << beams.size() << '\n';
    for (const auto& [type, width] : beams)
        out << type << ' ' << width << '\n';
    out.close();
    ASSERT_TRUE(out);
}

}  // namespace
}  // namespace zel
