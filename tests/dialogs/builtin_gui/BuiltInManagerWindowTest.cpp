// The settings library manager in the running program under a virtual X server: opened as the
// ribbon's "beam/beammgr" opens it on the plan notations in a window of its own titled by the kind; the
// list shows a record in use in black, one in use with undefined grades in red and an unused one
// in grey (probed on a screenshot, builtin_manager_beams.png in the working folder); a width
// typed into the record's box goes into the record, is taken back by undo inside the dialog, is
// typed again and carried to the beams by "mApplyAllChanges"; Ctrl+S saves the project, which
// a child process (this program again, one reading test picked) reads back with the record's
// width in the record and in its beams. The column page shows a section preview
// (builtin_manager_column.png), reads column details from a drawing and takes hoops picked in
// the preview. Run under xvfb-run -a -s "-screen 0 1600x1200x24".
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>

#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/ViewPixels.h"
#include "command/CommandManager.h"
#include "TestSupport.h"
#include "app/AppWindow.h"
#include "app/Shortcuts.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ColumnSectionPreview.h"
#include "column/Column2.h"
#include "dxf/DXF_IO.h"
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
#include "wall/WallBuildIn_base.h"
#include "vorn/core/Camera.h"
#include "ui/ToolBarManager.h"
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
        getPropertyLibrary(kPropertyCableBox).clear();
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
    // A list's item chosen by two clicks: the list's button, then the item's row in the drop
    // list (the pointer enters the list over its first row, then moves to the item).
    void chooseListItem(const std::string& dialogX, CEGUI::Combobox& list, size_t index, size_t count)
    {
        click(dialogX, list.getPushButton());
        CEGUI::ComboDropList* drop = list.getDropList();
        ASSERT_TRUE(framesUntil([&] { return drop->isEffectiveVisible(); }, 10000));
        ASSERT_EQ(drop->getItemCount(), count);
        const CEGUI::Rectf area = drop->getListRenderArea();
        const CEGUI::Rectf outer = drop->getUnclippedOuterRect().get();
        float above = 0;
        for (size_t i = 0; i < index; ++i)
            above += drop->getListboxItemFromIndex(i)->getPixelSize().d_height;
        const float first = drop->getListboxItemFromIndex(0)->getPixelSize().d_height;
        const float own = drop->getListboxItemFromIndex(index)->getPixelSize().d_height;
        const std::map<std::string, int> g = geometryOf(dialogX);
        const int x = g.at("X") + int(outer.left() + area.left() + area.getWidth() / 2);
        const int top = g.at("Y") + int(outer.top() + area.top());
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(top + int(first / 2))});
        frames(3);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(top + int(above + own / 2))});
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(3);
        apptest::xdotool({"mouseup", "1"});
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
        // The keys go to the box's X window: with no window manager a click does not move the
        // keyboard focus, which a line typed into the main window left there.
        apptest::xdotool({"windowfocus", "--sync", xid});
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

    // The screen pixel of a world point (on the horizontal plane through it).
    bool screenOf(const VORN::Vector3& p, int& sx, int& sy)
    {
        if (!apptest::viewPixelOf(GUI_Main::getSingleton(), p, sx, sy))
            return false;
        const std::map<std::string, int> g = geometryOf(mainX);
        sx += g.at("X"), sy += g.at("Y");
        return true;
    }
    // The pointer comes from an empty corner of the view to the pixel and clicks once the hover
    // found something there. The view asks for the hover when the pointer moves, so the way in is
    // taken again while the pick tree may still be catching up with a change.
    bool hoverAndClick(int x, int y)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        const auto [left, top, w, h] = main.viewportPixelRect();
        const std::map<std::string, int> g = geometryOf(mainX);
        bool found = false;
        for (int attempt = 0; attempt < 10 && !found; ++attempt) {
            apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(left + w - 20)),
                              std::to_string(g.at("Y") + int(top + h - 20))});
            frames(5);
            apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
            found = framesUntil([&] { return main.hasHover(); }, 500);
        }
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(8);
        return found;
    }
    // A ribbon control clicked on its page, through its tab.
    void clickRibbon(const std::string& path)
    {
        ToolBarManager* bars = ToolBarManager::instance();
        ASSERT_NE(bars, nullptr);
        CEGUI::Window* page = bars->findWindow(path.substr(0, path.find('/')));
        ASSERT_NE(page, nullptr) << path;
        if (!page->isEffectiveVisible())
            for (const auto& [tab, shown] : bars->tabButtons())
                if (shown == page)
                    click(mainX, tab);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }, 10000)) << path;
        CEGUI::Window* control = bars->findWindow(path);
        ASSERT_TRUE(control && control->isEffectiveVisible()) << path;
        click(mainX, control);
    }
    // A line typed into the command line of the main window.
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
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
    // "u" typed on the main window's command line takes it back inside the dialog.
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] {
        return std::fabs(getBeam2DData("KL1")->width - 0.3f) < 1e-6f && std::string(width->getText().c_str()) == "300";
    }, 10000)) << width->getText().c_str() << "\n" << consoleText();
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

// A form-tie hole type on the beam built-in page: its tie-hole direction is chosen in the list
// by two clicks (the list, then its second item), goes into the record and is shown again.
TEST_F(BuiltInManagerWindow, TieHoleDirectionChosenInTheListGoesIntoTheRecord)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    library.clear();
    auto hole = std::dynamic_pointer_cast<BeamBuildInProperty>(library.getOrCreate("拉模孔A"));
    ASSERT_TRUE(hole);
    hole->type = 2;
    hole->halfSize_x = 0.01f;
    GUI_CustomBuildInManager& manager = *main.customBuildInManager;
    manager.openKind(kPropertyBeamBuildIn);
    manager.setVisible(true);
    ASSERT_TRUE(framesUntil([&] { return manager.isVisible(); }, 20000)) << consoleText();
    frames(20);
    const std::string dialogX = windowNamed("梁预埋件管理器");
    ASSERT_FALSE(dialogX.empty());
    auto* list = dynamic_cast<CEGUI::Combobox*>(manager.pageWidget(kPropertyBeamBuildIn, "mPullMouldEle"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isEffectiveVisible());
    EXPECT_EQ(std::string(list->getText().c_str()), "到预制面");

    ASSERT_NO_FATAL_FAILURE(chooseListItem(dialogX, *list, 1, 2));
    // The library swaps an edited copy in: the record is looked up again.
    const auto direction = [&] {
        auto now = std::dynamic_pointer_cast<BeamBuildInProperty>(library.find("拉模孔A"));
        return now ? now->tieHoleDirection : -1;
    };
    ASSERT_TRUE(framesUntil([&] { return direction() == 1; }, 10000))
        << std::string(list->getText().c_str()) << "\n" << consoleText();
    frames(5);
    EXPECT_EQ(std::string(list->getText().c_str()), "到板面");
    manager.setVisible(false);
    frames(5);
    library.clear();
}

// A beam built-in type changed in the type list: the items of that type whose height follows the
// type (placed through the height) go to half the beam's height when it stops being a form-tie
// hole and back to the bottom when it becomes one again; items across the width and items of
// other types stay where they are.
TEST_F(BuiltInManagerWindow, BeamBuiltInTypeChangeMovesTheItemsThatFollowIt)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    library.clear();
    auto hole = std::dynamic_pointer_cast<BeamBuildInProperty>(library.getOrCreate("拉模孔T"));
    ASSERT_TRUE(hole);
    hole->type = 2;
    hole->halfSize_x = 0.01f;
    library.getOrCreate("圆孔X");
    const auto item = [](float x, float y, const char* name, bool vertical) {
        auto i = std::make_shared<WallBuildIn_base>(VORN::Vector2(x, y), uint8_t(1), name);
        i->reservedFlag = vertical ? 1 : 0;
        return i;
    };
    const auto following = item(1.0f, 0.0f, "拉模孔T", true), across = item(2.0f, 0.2f, "拉模孔T", false),
               other = item(3.0f, 0.1f, "圆孔X", true);
    a->builtIns = {following, across};
    b->builtIns = {other};
    const float half = a->resolveAutoDrawingValue() * 0.5f;
    ASSERT_GT(half, 0.1f);

    GUI_CustomBuildInManager& manager = *main.customBuildInManager;
    manager.confirm = [](const std::string&) { return true; };
    manager.openKind(kPropertyBeamBuildIn);
    manager.setVisible(true);
    ASSERT_TRUE(framesUntil([&] { return manager.isVisible(); }, 20000)) << consoleText();
    frames(20);
    const std::string dialogX = windowNamed("梁预埋件管理器");
    ASSERT_FALSE(dialogX.empty());
    // The first record of the library is the one shown.
    ASSERT_EQ(manager.currentRecord(kPropertyBeamBuildIn), library.find("拉模孔T"));
    auto* types = dynamic_cast<CEGUI::Combobox*>(manager.pageWidget(kPropertyBeamBuildIn, "type"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(std::string(types->getText().c_str()), "拉模孔");
    const auto typeNow = [&] {
        auto now = std::dynamic_pointer_cast<BeamBuildInProperty>(library.find("拉模孔T"));
        return now ? now->type : -1;
    };

    ASSERT_NO_FATAL_FAILURE(chooseListItem(dialogX, *types, 0, 3));
    ASSERT_TRUE(framesUntil([&] { return typeNow() == 0; }, 10000)) << consoleText();
    EXPECT_FLOAT_EQ(following->position.y, half);
    EXPECT_FLOAT_EQ(across->position.y, 0.2f);
    EXPECT_FLOAT_EQ(other->position.y, 0.1f);

    ASSERT_NO_FATAL_FAILURE(chooseListItem(dialogX, *types, 2, 3));
    ASSERT_TRUE(framesUntil([&] { return typeNow() == 2; }, 10000)) << consoleText();
    EXPECT_FLOAT_EQ(following->position.y, 0.0f);
    EXPECT_FLOAT_EQ(across->position.y, 0.2f);
    EXPECT_FLOAT_EQ(other->position.y, 0.1f);
    manager.setVisible(false);
    frames(5);
    a->builtIns.clear();
    b->builtIns.clear();
    library.clear();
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
    // The main view beside the dialog's own window: the section lies in the middle of the view,
    // far from the model.
    apptest::xdotool({"windowmove", "--sync", mainX, "0", "240"});
    apptest::xdotool({"windowmove", "--sync", dialogX, "760", "420"});
    frames(20);
    const auto& preview = ColumnSectionPreview::instance();
    ASSERT_TRUE(preview.root);
    const VORN::Vector3 centre = preview.root->getWorldBounds(true, 0xFFFFFFFFu).getCenter();
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    int x = 0, y = 0;
    EXPECT_TRUE(screenOf(centre, x, y));
    apptest::shoot((previous / "builtin_manager_column.png").string());
    manager.setVisible(false);
    frames(5);
}

// Column details read from a drawing and hoops picked, as a user does it: "column/columnmgr" on
// the ribbon opens the column page in a window of its own titled by the kind; "mImportDwg" reads
// a drawing written by python3-ezdxf (the file dialog scripted); each layer button takes a click
// on a line of its layer in the main view (builtin_manager_layers.png); "mAsignArea" takes the range by two clicks, the marked area
// following the pointer between them (builtin_manager_range.png); "mSearchColumn2d" makes KZ1
// (KZ2 with four bars is ignored), matches it to the recognised column KZ1 and previews it far
// from the model (builtin_manager_preview.png). Four bars clicked in the preview after "mAddHoop"
// (pick, then generate) give one hoop on the next press (builtin_manager_hoops.png), which "u"
// takes back inside the dialog and a further pick and press gives again; hiding the dialog
// carries the record to the column, and the saved project, read back by a child process, holds
// the record with its hoops and the column using it.
TEST_F(BuiltInManagerWindow, ColumnDetailsReadFromADrawingAndHoopsPickedInThePreview)
{
    GUI_Main& main = GUI_Main::getSingleton();
    // The recognised column KZ1, 700 x 500, away from the drawing.
    auto result = floor->search->createResult(1);
    result->name = "KZ1";
    result->columnSettingName = "KZ1";
    result->prefab = result->prefabEnabled = true;
    for (const auto& [x, z] : {std::pair{20.0f, 0.0f}, {20.7f, 0.0f}, {20.7f, 0.5f}, {20.0f, 0.5f}})
        result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
    const std::shared_ptr<Column2> column = floor->makeColumnFromResult(result);
    ASSERT_TRUE(column);

    // The detail drawing, and where the import puts its points (the same reader tells).
    const std::string dxf = (start.path() / "column_details.dxf").string();
    std::string out;
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/python3", std::string(KVTA_SOURCE_DIR) + "/tests/data/column_details/write_details.py", dxf},
                  &out),
              0)
        << out;
    DXF_IO scratchReader;
    StrReferenceGraph scratch;
    ASSERT_TRUE(scratchReader.importDrawing(false, scratch, &dxf));
    const double cx = scratchReader.pointSum[0], cy = scratchReader.pointSum[1];
    // Its shapes would lie in the scene under the imported ones.
    scratch.clear();
    const auto at = [&](double x, double y) {
        return VORN::Vector3(float((x - cx) / 1000.0), 0.0f, float(-(y - cy) / 1000.0));
    };
    RenderPackage* package = main.currentPackage();
    ASSERT_TRUE(package && package->camera);
    // A view straight down on the drawing plane around two drawing corners (millimetres).
    const auto frameDrawing = [&](double x0, double y0, double x1, double y1) {
        const VORN::Vector3 p = at(x0, y0), q = at(x1, y1);
        package->camera->setOrientation(VORN::Quaternion(VORN::Radian(-1.5707963267948966f), VORN::Vector3::UNIT_X));
        package->zoomToBox(VORN::Aabb::newFromExtents(VORN::Vector3(std::min(p.x, q.x), -0.01f, std::min(p.z, q.z)),
                                                     VORN::Vector3(std::max(p.x, q.x), 0.01f, std::max(p.z, q.z))));
        frames(10);
    };

    main.switchPhase(2);
    frames(10);
    ASSERT_NO_FATAL_FAILURE(clickRibbon("column/columnmgr"));
    GUI_CustomBuildInManager& manager = *main.customBuildInManager;
    ASSERT_TRUE(framesUntil([&] { return manager.isVisible(); }, 20000)) << consoleText();
    EXPECT_EQ(manager.currentKind, kPropertyColumnSection);
    const std::string dialogX = windowNamed("柱详图管理器");
    ASSERT_FALSE(dialogX.empty()) << (manager.viewWindow() ? manager.viewWindow()->title : std::string("no view window"));
    // The dialog's own window is moved off the main view's left part.
    apptest::xdotool({"windowmove", "--sync", dialogX, "1000", "420"});
    frames(10);
    const auto button = [&](const char* name) {
        CEGUI::Window* w = manager.pageWidget(kPropertyColumnSection, name);
        EXPECT_TRUE(w && w->isEffectiveVisible()) << name;
        return w;
    };

    files.answers = {std::vector<std::string>{dxf}};
    click(dialogX, button("mImportDwg"));
    ASSERT_TRUE(framesUntil([&] { return manager.detailDrawing && !manager.detailDrawing->entityLayerMap["BAR"].empty(); },
                            20000))
        << consoleText();
    StrReferenceGraph& drawing = *manager.detailDrawing;

    // The three layers, each by a click on one of its lines in a view close on KZ1.
    frameDrawing(-150, 750, 750, -150);
    apptest::shoot((previous / "builtin_manager_layers.png").string());
    struct LayerPick {
        const char* button;
        int32_t mode, category;
        double x, y;
        const char* layer;
    };
    const LayerPick picks[] = {{"mAsignColumnCon", 5, 10, 300, 0, "COLU"},
                               {"mAsignVertical", 3, 11, 392, 60, "BAR"},
                               {"mAsignHoop", 4, 12, 30, 300, "HOOP"}};
    for (const LayerPick& pick : picks) {
        SCOPED_TRACE(pick.button);
        click(dialogX, button(pick.button));
        ASSERT_EQ(manager.pickMode, pick.mode) << consoleText();
        int x = 0, y = 0;
        ASSERT_TRUE(screenOf(at(pick.x, pick.y), x, y));
        EXPECT_TRUE(hoverAndClick(x, y));
        ASSERT_TRUE(framesUntil([&] { return !drawing.entityCategory(pick.category).empty(); }, 10000))
            << consoleText();
        EXPECT_EQ(drawing.entityCategory(pick.category).size(), drawing.entityLayerMap[pick.layer].size());
    }

    // The range by two clicks around all three sections, the mark following the pointer.
    frameDrawing(-800, 1500, 9000, -1500);
    click(dialogX, button("mAsignArea"));
    ASSERT_EQ(main.mode, GUI_Main::kModePanelRect1);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, xm = 0, ym = 0;
    ASSERT_TRUE(screenOf(at(-300, 900), x0, y0));
    ASSERT_TRUE(screenOf(at(2500, 100), xm, ym));
    ASSERT_TRUE(screenOf(at(4900, -700), x1, y1));
    auto moveTo = [&](int x, int y) {
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(4);
    };
    auto clickHere = [&] {
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    };
    moveTo(x0, y0);
    clickHere();
    ASSERT_EQ(main.mode, GUI_Main::kModePanelRect2);
    moveTo((x0 + xm) / 2, (y0 + ym) / 2);
    moveTo(xm, ym);
    ASSERT_TRUE(manager.rangeMark);
    EXPECT_NE(manager.rangeMark->displayFlags & BaseObject::kVisible, 0u);
    const float firstWidth = manager.rangeMark->cornerB.x - manager.rangeMark->cornerA.x;
    EXPECT_GT(firstWidth, 0.0f);
    EXPECT_FALSE(manager.hasRange);
    apptest::shoot((previous / "builtin_manager_range.png").string());
    moveTo(x1, y1);
    EXPECT_GT(manager.rangeMark->cornerB.x - manager.rangeMark->cornerA.x, firstWidth);
    clickHere();
    frames(5);
    ASSERT_TRUE(manager.hasRange);
    EXPECT_FLOAT_EQ(manager.rangeMin[0], manager.rangeMark->cornerA.x);
    EXPECT_FLOAT_EQ(manager.rangeMax[0], manager.rangeMark->cornerB.x);
    // The clicked pixels within a few millimetres of the aimed points.
    EXPECT_NEAR(manager.rangeMin[0], at(-300, 900).x, 0.05f);
    EXPECT_NEAR(manager.rangeMin[1], at(-300, 900).z, 0.05f);
    EXPECT_NEAR(manager.rangeMax[0], at(4900, -700).x, 0.05f);
    EXPECT_NEAR(manager.rangeMax[1], at(4900, -700).z, 0.05f);

    // The search: KZ1 new with its bar notes, KZ2 ignored, the unnamed section skipped; KZ1
    // matched to the recognised 700 x 500 outline.
    click(dialogX, button("mSearchColumn2d"));
    ASSERT_TRUE(framesUntil([&] { return getColumn2DData("KZ1") && !manager.detailDrawing; }, 20000)) << consoleText();
    EXPECT_TRUE(consoleHas("共处理 2 个详图，其中 : 新增 ( 1 ) 更新 ( 0 ) 忽略 ( 1 )")) << consoleText();
    EXPECT_TRUE(consoleHas("已匹配 1 个柱详图设置")) << consoleText();
    EXPECT_FALSE(manager.rangeMark);
    const auto kz1 = getColumn2DData("KZ1");
    EXPECT_FALSE(getColumn2DData("KZ2"));
    EXPECT_FLOAT_EQ(kz1->rbRadius_Conner, 0.0125f);
    EXPECT_FLOAT_EQ(kz1->rbRadius_BSide, 0.011f);
    EXPECT_FLOAT_EQ(kz1->rbRadius_HSide, 0.011f);
    EXPECT_FLOAT_EQ(kz1->hoopRadius, 0.004f);
    EXPECT_FLOAT_EQ(kz1->hoopSpace1, 0.1f);
    EXPECT_FLOAT_EQ(kz1->hoopSpace2, 0.2f);
    EXPECT_EQ(kz1->rebarIntensity_vertical, 2);
    // The square record takes the longer side of the outline as its H.
    EXPECT_NEAR(kz1->size_x, 0.5f, 1e-4f);
    EXPECT_NEAR(kz1->size_y, 0.7f, 1e-4f);
    EXPECT_TRUE(manager.pendingChanges[kPropertyColumnSection].count("KZ1"));

    const size_t hoopsBefore = kz1->hoops.size();
    EXPECT_GE(hoopsBefore, 1u);

    // Hoops picked in the preview of KZ1, which the search left shown: the main window to the
    // left, the dialog beside it with its hoop buttons on the screen.
    apptest::xdotool({"windowmove", "--sync", mainX, "0", "240"});
    apptest::xdotool({"windowmove", "--sync", dialogX, "760", "420"});
    frames(10);
    ColumnSectionPreview& preview = ColumnSectionPreview::instance();
    ASSERT_TRUE(framesUntil(
        [&] {
            const auto current = manager.currentRecordAs<Column2D_Data>(kPropertyColumnSection);
            return current && current->name == "KZ1" && preview.root && current->preview.shown;
        },
        10000))
        << consoleText();
    frames(20);
    apptest::shoot((previous / "builtin_manager_preview.png").string());
    // The four middle bars of the two B sides (the second and third of the four along x, at the
    // smallest and the largest z), by their markers' centres.
    struct Marker {
        int32_t index;
        VORN::Vector3 centre;
        float radius;
    };
    std::vector<Marker> markers;
    for (size_t i = 0; i < preview.barMarkers.size(); ++i)
        if (const auto& m = preview.barMarkers[i]; m && (m->displayFlags & BaseObject::kVisible)) {
            const VORN::Aabb box = m->getWorldBounds(true, 0xFFFFFFFFu);
            markers.push_back({int32_t(i), box.getCenter(), box.getMaximum().x - box.getCenter().x});
        }
    ASSERT_EQ(markers.size(), 12u);
    std::vector<float> xs;
    for (const Marker& m : markers)
        xs.push_back(m.centre.x);
    std::sort(xs.begin(), xs.end());
    float zLow = markers[0].centre.z, zHigh = zLow;
    for (const Marker& m : markers) {
        zLow = std::min(zLow, m.centre.z);
        zHigh = std::max(zHigh, m.centre.z);
    }
    std::vector<Marker> inner;
    for (const Marker& m : markers)
        if (m.centre.x > xs.front() + 1e-3f && m.centre.x < xs.back() - 1e-3f &&
            (std::fabs(m.centre.z - zLow) < 1e-3f || std::fabs(m.centre.z - zHigh) < 1e-3f))
            inner.push_back(m);
    ASSERT_EQ(inner.size(), 4u);
    std::vector<int32_t> expected;
    for (const Marker& m : inner)
        expected.push_back(m.index);
    std::sort(expected.begin(), expected.end());

    CEGUI::Window* addHoop = button("mAddHoop");
    CEGUI::Window* generateLater = button("mAddHoopType_1");
    click(dialogX, generateLater);
    auto* radio = dynamic_cast<CEGUI::ToggleButton*>(generateLater);
    EXPECT_TRUE(radio && radio->isSelected());
    click(dialogX, addHoop);
    ASSERT_TRUE(manager.hoopPicking);
    EXPECT_EQ(std::string(addHoop->getText().c_str()), "生成箍筋");
    auto pickInner = [&] {
        for (const Marker& m : inner) {
            int x = 0, y = 0;
            // On the marker's circle.
            ASSERT_TRUE(screenOf(m.centre + VORN::Vector3(m.radius, 0, 0), x, y));
            EXPECT_TRUE(hoverAndClick(x, y));
        }
        EXPECT_EQ(main.selection.objects.size(), 4u) << main.selection.outlineLines.size();
    };
    ASSERT_NO_FATAL_FAILURE(pickInner());
    click(dialogX, addHoop);
    auto hoopsText = [] {
        std::string text;
        for (const auto& hoop : getColumn2DData("KZ1")->hoops) {
            for (const int32_t bar : hoop)
                text += std::to_string(bar) + " ";
            text += "\n";
        }
        return text;
    };
    ASSERT_TRUE(framesUntil([&] { return getColumn2DData("KZ1")->hoops.size() == hoopsBefore + 1; }, 10000))
        << hoopsText() << main.selection.objects.size() << "\n" << consoleText();
    {
        std::vector<int32_t> hoop = getColumn2DData("KZ1")->hoops.back();
        EXPECT_EQ(hoop.front(), expected.front());
        std::sort(hoop.begin(), hoop.end());
        EXPECT_EQ(hoop, expected);
    }
    frames(20);
    apptest::shoot((previous / "builtin_manager_hoops.png").string());
    // Ctrl+Z takes the hoop back inside the dialog; a further pick and press gives it again.
    UndoStack& undo = UndoStack::getSingleton();
    EXPECT_TRUE(undo.secondListActive());
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return getColumn2DData("KZ1")->hoops.size() == hoopsBefore; }, 10000)) << consoleText();
    EXPECT_TRUE(manager.hoopPicking);
    ASSERT_NO_FATAL_FAILURE(pickInner());
    click(dialogX, addHoop);
    ASSERT_TRUE(framesUntil([&] { return getColumn2DData("KZ1")->hoops.size() == hoopsBefore + 1; }, 10000))
        << consoleText();

    // Hiding applies the record to the column; the project saved and read back elsewhere.
    manager.setVisible(false);
    frames(10);
    EXPECT_TRUE(manager.pendingChanges[kPropertyColumnSection].empty());
    const auto used = column->findDrawingSetting();
    ASSERT_TRUE(used);
    EXPECT_EQ(used->name, "KZ1");
    EXPECT_EQ(used->hoops.size(), hoopsBefore + 1);
    const fs::path project = start.path() / "builtin_columns.kvtx";
    system->projectPath = project.string();
    ASSERT_TRUE(system->saveProject()) << consoleText();
    const fs::path listing = start.path() / "builtin_columns.txt";
    ::setenv("KVTA_BUILTIN_PROJECT", project.c_str(), 1);
    ::setenv("KVTA_BUILTIN_LISTING", listing.c_str(), 1);
    ::setenv("KVTA_BUILTIN_START", start.str().c_str(), 1);
    const int rc = testsupport::runProgram(
        {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=BuiltInManagerSavedProject.ColumnDetailsReadBack"},
        &out);
    ::unsetenv("KVTA_BUILTIN_PROJECT");
    ::unsetenv("KVTA_BUILTIN_LISTING");
    ::unsetenv("KVTA_BUILTIN_START");
    ASSERT_EQ(rc, 0) << out;
    std::istringstream in(testsupport::readFileBytes(listing));
    float sizeX = 0, sizeY = 0, corner = 0, spacing = 0;
    size_t hoops = 0, users = 0;
    in >> sizeX >> sizeY >> corner >> spacing >> users >> hoops;
    EXPECT_NEAR(sizeX, 0.5f, 1e-4f) << out;
    EXPECT_NEAR(sizeY, 0.7f, 1e-4f);
    EXPECT_FLOAT_EQ(corner, 0.0125f);
    EXPECT_FLOAT_EQ(spacing, 0.2f);
    EXPECT_EQ(users, 1u);
    ASSERT_EQ(hoops, hoopsBefore + 1);
    for (size_t i = 0; i < hoops; ++i) {
        size_t n = 0;
        in >> n;
        std::vector<int32_t> hoop(n, -1);
        for (int32_t& bar : hoop)
            in >> bar;
        EXPECT_EQ(hoop, used->hoops[i]);
    }
}

// The column cable-box command as a user runs it: the precast column clicked in the view, the
// ribbon's "column/add_cablebox" opens the manager on its cable-box page and starts the command;
// the type's width typed into the manager and applied; the ribbon's front view; a click half
// way up the column's face puts a box of that type there (the preview shows first), a click beside
// the column puts none. The project saved and opened again holds the box. The command keeps no
// undo record of a box (its Ctrl+Z takes nothing back): no undo is checked here.
TEST_F(BuiltInManagerWindow, ColumnCableBoxFromTheRibbonSizedInTheManagerAndClickedOnTheFace)
{
    GUI_Main& main = GUI_Main::getSingleton();
    // A 400 x 600 precast column between the beams, and the cable-box type the manager lists
    // (the library's records come with the project; adding one is the manager's own test).
    auto section =
        std::dynamic_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).getOrCreate("Z46"));
    section->size_x = 0.4f;
    section->size_y = 0.6f;
    section->relayout();
    auto type = std::dynamic_pointer_cast<CableBoxProperty2>(getPropertyLibrary(kPropertyCableBox).getOrCreate("CB86"));
    ASSERT_TRUE(type);
    auto result = floor->search->createResult(1);
    result->columnSettingName = "Z46";
    result->prefab = result->prefabEnabled = true;
    for (const auto& [x, z] : {std::pair{2.8f, 0.8f}, {3.2f, 0.8f}, {3.2f, 1.4f}, {2.8f, 1.4f}})
        result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
    std::shared_ptr<Column2> column = floor->makeColumnFromResult(result);
    ASSERT_TRUE(column);
    column->setDetailFlag(1);
    main.switchPhase(2);
    frames(20);
    const auto boxes = [&] {
        size_t n = 0;
        for (const auto& item : column->builtIns)
            n += item && !item->removed && item->typeCode == Column2::kCableBoxKind ? 1 : 0;
        return n;
    };

    // The column clicked in the plan.
    const VORN::Vector3 foot = column->getPosition();
    int x = 0, y = 0;
    ASSERT_TRUE(screenOf(VORN::Vector3(3.0f, foot.y + 1.5f, 1.1f), x, y));
    ASSERT_TRUE(hoverAndClick(x, y)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return main.selection.objects.size() == 1 && main.selection.objects.front() == column; },
                            10000))
        << consoleText();

    // The ribbon button: the manager on its cable-box page, the command at its point step.
    ASSERT_NO_FATAL_FAILURE(clickRibbon("column/add_cablebox"));
    GUI_CustomBuildInManager& manager = *main.customBuildInManager;
    CommandManager& commands = CommandManager::getSingleton();
    ASSERT_TRUE(framesUntil([&] { return manager.isVisible() && commands.hasActiveCommand(); }, 20000)) << consoleText();
    EXPECT_EQ(manager.currentKind, kPropertyCableBox);
    const std::string dialogX = windowNamed("线盒管理器");
    ASSERT_FALSE(dialogX.empty());
    CEGUI::Window* width = manager.pageWidget(kPropertyCableBox, "cableBox_Width");
    ASSERT_TRUE(width && width->isEffectiveVisible());
    typeInto(dialogX, width, "120");
    CEGUI::Window* apply = manager.rootWindow()->getChild("mApplyAllChanges");
    ASSERT_TRUE(framesUntil([&] { return apply->isEffectiveVisible() && !apply->isDisabled(); }, 10000));
    click(dialogX, apply);
    // The record of the library, as the command looks it up.
    const auto typeWidth = [] {
        const auto record = getCableBoxProperty("CB86");
        return record ? record->width : -1;
    };
    ASSERT_TRUE(framesUntil([&] { return typeWidth() == 120 && manager.pendingChanges.empty(); }, 10000))
        << typeWidth() << "\n" << consoleText();
    apptest::shoot((previous / "column_cablebox_manager.png").string());
    // The manager's window moved down off the view, as a user drags it aside.
    apptest::xdotool({"windowmove", "--sync", dialogX, "0", "1150"});

    // The front view by the ribbon's view page, then the pointer half way up the column's face.
    ASSERT_NO_FATAL_FAILURE(clickRibbon("view/front"));
    const std::map<std::string, int> g = geometryOf(mainX);
    // The view turns to look across the column's z faces.
    const bool facing = framesUntil(
        [&] { return apptest::viewPixelOf(main, VORN::Vector3(3.0f, foot.y + 1.5f, 1.1f), x, y, VORN::Vector3::UNIT_Z); },
        10000);
    apptest::shoot((previous / "column_cablebox_front.png").string());
    ASSERT_TRUE(facing);
    const auto previewShown = [&] {
        return !commands.previewPool.empty() && commands.previewPool[0] &&
               (commands.previewPool[0]->displayFlags & BaseObject::kVisible);
    };
    int step = 0;
    ASSERT_TRUE(framesUntil([&] {
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + x + step++ % 2), std::to_string(g.at("Y") + y)});
        frames(2);
        return previewShown();
    }, 20000)) << consoleText();
    apptest::shoot((previous / "column_cablebox_preview.png").string());
    apptest::xdotool({"mousedown", "1"});
    frames(2);
    apptest::xdotool({"mouseup", "1"});
    ASSERT_TRUE(framesUntil([&] { return boxes() == 1; }, 10000)) << consoleText();
    const auto placed = column->builtIns.back();
    EXPECT_EQ(placed->name, "CB86");
    EXPECT_NEAR(placed->position.y, 1.5f, 0.05f);
    // Beside the column nothing is added.
    const size_t off = consoleCount("点不在柱上");
    int bx = 0, by = 0;
    ASSERT_TRUE(apptest::viewPixelOf(main, VORN::Vector3(4.0f, foot.y + 1.5f, 1.1f), bx, by, VORN::Vector3::UNIT_Z));
    apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + bx), std::to_string(g.at("Y") + by)});
    frames(3);
    apptest::xdotool({"mousedown", "1"});
    frames(2);
    apptest::xdotool({"mouseup", "1"});
    ASSERT_TRUE(framesUntil([&] { return consoleCount("点不在柱上") > off; }, 10000)) << consoleText();
    EXPECT_EQ(boxes(), 1u);
    apptest::xdotool({"windowfocus", "--sync", mainX});
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(framesUntil([&] { return !commands.hasActiveCommand(); }, 10000)) << consoleText();

    // Saved and opened again: the column holds the box of that type.
    const fs::path saved = start.path() / "column_cablebox.kvtx";
    ASSERT_TRUE(system->writeProject(saved.string(), true, 0)) << consoleText();
    column.reset();
    a.reset();
    b.reset();
    floor.reset();
    system->startNewProject();
    frames(5);
    ASSERT_TRUE(system->loadProject(saved.string(), kProjectOpen)) << consoleText();
    frames(10);
    size_t read = 0;
    std::string name;
    for (const auto& f : ObjectManager::getSingleton().currentBuilding().floors)
        for (const auto& child : f->getChildren())
            if (auto* c = dynamic_cast<Column2*>(child.get()); c && !c->isRemoved())
                for (const auto& item : c->builtIns)
                    if (item && !item->removed && item->typeCode == Column2::kCableBoxKind) {
                        ++read;
                        name = item->name;
                    }
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(name, "CB86");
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

// The reading half of the column save above, run only in the child that test starts: the record
// KZ1's size, corner radius, second spacing, the number of columns using it and its hoops.
TEST(BuiltInManagerSavedProject, ColumnDetailsReadBack)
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
    const auto record = getColumn2DData("KZ1");
    ASSERT_TRUE(record);
    size_t users = 0;
    for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
        for (const auto& child : floor->getChildren())
            if (auto* column = dynamic_cast<Column2*>(child.get()); column && !column->isRemoved())
                if (const auto setting = column->findDrawingSetting(); setting && setting->name == "KZ1")
                    ++users;
    std::ofstream out(listing);
    out << record->size_x << ' ' << record->size_y << ' ' << record->rbRadius_Conner << ' ' << record->hoopSpace2 << ' '
        << users << ' ' << record->hoops.size() << '\n';
    for (const auto& hoop : record->hoops) {
        out << hoop.size();
        for (const int32_t bar : hoop)
            out << ' ' << bar;
        out << '\n';
    }
    out.close();
    ASSERT_TRUE(out);
}

}  // namespace
}  // namespace zel
