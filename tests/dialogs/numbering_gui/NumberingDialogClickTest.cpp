// The numbering dialog used as a user uses it, under a virtual X server: the sample project is
// opened with the columns of its first floor made precast; the column page's numbering button of
// the ribbon opens the dialog with the column kind, and in the dialog's own window the pointer
// clicks the order, the grouping, the start number box and the scope buttons: the selected-area
// scope without an area is refused, the whole building numbers the precast columns from the typed
// start number. "u" on the main window's command line takes the numbering back in one step;
// Ctrl+Y and Ctrl+Z redo and undo it as well; redone, the project is saved and read back. Screenshots numbering_*.png lie in the
// working folder. Label gui.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../app/gui/InProcessWindow.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/SampleProject.h"
#include "building/ModelArchive.h"
#include "column/Column2.h"
#include "dialogs/GUI_CreateNameID.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ViewWindow.h"

// Last: it brings the X11 headers and their macros.
#include <SDL2/SDL_syswm.h>

namespace zel {
namespace {

namespace fs = std::filesystem;

// Number and shown name of each column of the first floor, precast or not, in child order.
struct ColumnState {
    bool precast = false;
    int64_t number = -1;
    std::string shown;
    bool operator==(const ColumnState&) const = default;
};

class NumberingDialogClicks : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }

    void click(const std::string& xId, const CEGUI::Window* target)
    {
        ASSERT_NE(target, nullptr);
        const std::map<std::string, int> g = geometryOf(xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }
    void shoot(const std::string& name)
    {
        frames(5);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }

    void openSample()
    {
        frames(5);
        std::string problem;
        ASSERT_TRUE(makeSampleProject(*system,
                                      (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                      project.string(), problem))
            << problem;
        system->startNewProject();
        ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
        system->projectPath = project.string();
        frames(30);
        FloorLayer* first = firstFloor();
        ASSERT_NE(first, nullptr);
        for (Column2* column : first->childrenOfType<Column2>()) {
            column->setDetailFlag(1);
            column->regenerate();
        }
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->clear();
        frames(30);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    static FloorLayer* firstFloor()
    {
        BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
        return building.floors.empty() ? nullptr : dynamic_cast<FloorLayer*>(building.floors.front().get());
    }
    static std::vector<ColumnState> columns()
    {
        std::vector<ColumnState> out;
        if (FloorLayer* first = firstFloor())
            for (Column2* column : first->childrenOfType<Column2>())
                if (!column->isRemoved())
                    out.push_back({column->layerColours != 0, column->number, makeQualifiedName(*column, false)});
        return out;
    }
    static size_t allColumns()
    {
        size_t n = 0;
        for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
            if (floor && !floor->isRemoved())
                for (Column2* column : floor->childrenOfType<Column2>())
                    n += column->isRemoved() ? 0 : 1;
        return n;
    }
    // The project written under a new name, then read back in place of the open one; the first
    // floor's columns as read.
    std::vector<ColumnState> saveAndReadBack(const std::string& name)
    {
        const fs::path copy = start.path() / name;
        EXPECT_TRUE(system->writeProject(copy.string(), true, 0)) << consoleText();
        system->startNewProject();
        frames(5);
        EXPECT_TRUE(system->loadProject(copy.string(), kProjectOpen)) << consoleText();
        frames(10);
        return columns();
    }

    // The column page of the ribbon by its tab, then its numbering button.
    void openFromTheRibbon()
    {
        ToolBarManager* bars = ToolBarManager::instance();
        ASSERT_NE(bars, nullptr);
        CEGUI::Window* page = bars->findWindow("column");
        ASSERT_NE(page, nullptr);
        if (!page->isEffectiveVisible())
            for (const auto& [tab, shown] : bars->tabButtons())
                if (shown == page)
                    click(mainX, tab);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }, 10000));
        CEGUI::Window* button = bars->findWindow("column/plateresetid");
        ASSERT_NE(button, nullptr);
        GUI_CreateNameID& dialog = *GUI_Main::getSingleton().createNameID;
        const std::map<std::string, int> g = geometryOf(mainX);
        if (button->isEffectiveVisible() && button->getUnclippedOuterRect().get().right() < float(g.at("WIDTH"))) {
            click(mainX, button);
        } else {
            // Beyond the window's right edge: pressed as the overflow row presses it.
            CEGUI::WindowEventArgs args(button);
            button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
            frames(5);
        }
        ASSERT_TRUE(framesUntil([&] { return dialog.isVisible(); }, 10000)) << consoleText();
        // The dialog's own X window, by its SDL window (its title changes with the kind).
        ASSERT_NE(dialog.viewWindow(), nullptr);
        ASSERT_NE(dialog.viewWindow()->sdlWindow, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(dialog.viewWindow()->sdlWindow, &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        dialogX = std::to_string(static_cast<unsigned long>(info.info.x11.window));
        std::string title;
        framesUntil([&] {
            title = apptest::capture({"/usr/bin/xdotool", "getwindowname", dialogX});
            return title.find("柱编号编辑") != std::string::npos;
        }, 10000);
        EXPECT_NE(title.find("柱编号编辑"), std::string::npos) << title;
        frames(20);
    }

    // A renumber button clicked; frames until a console line after the click starts with one of
    // the texts; that line.
    std::string clickAndWait(const char* button, const std::vector<std::string>& finish)
    {
        GUI_CreateNameID& dialog = *GUI_Main::getSingleton().createNameID;
        const size_t from = console.entries().size();
        click(dialogX, dialog.child(button));
        std::string line;
        framesUntil(
            [&] {
                const auto& entries = console.entries();
                for (size_t i = from; i < entries.size(); ++i)
                    for (const std::string& f : finish)
                        if (entries[i].text.rfind(f, 0) == 0) {
                            line = entries[i].text;
                            return true;
                        }
                return false;
            },
            20000);
        return line;
    }

    fs::path project = start.path() / "sample.kvtx";
    std::string mainX, dialogX;
    fs::path previous;
};

TEST_F(NumberingDialogClicks, ColumnsNumberedByClicksSavedAndUndone)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    const std::vector<ColumnState> before = columns();
    const size_t precast = size_t(std::count_if(before.begin(), before.end(), [](const ColumnState& c) { return c.precast; }));
    ASSERT_GE(precast, 2u);

    ASSERT_NO_FATAL_FAILURE(openFromTheRibbon());
    GUI_CreateNameID& dialog = *GUI_Main::getSingleton().createNameID;
    EXPECT_EQ(dialog.memberKind, 4);
    EXPECT_EQ(dialog.caption, "柱编号编辑");
    ASSERT_NE(dialog.viewWindow(), nullptr);
    ASSERT_NE(dialog.viewWindow()->titleBar, nullptr);
    EXPECT_EQ(std::string(dialog.viewWindow()->titleBar->getText().c_str()), "柱编号编辑");
    EXPECT_TRUE(dialog.child("CheckboxTj")->isVisible());
    EXPECT_EQ(std::string(dialog.child("CheckboxTj")->getText().c_str()), "包含柱详图编号");
    shoot("numbering_dialog.png");
    // The column box ticked by a click: the columns without a name of their own then read as
    // their detail name, a dash and their number.
    setIncludeColumnDetailName(false);
    dialog.refresh();
    click(dialogX, dialog.child("CheckboxTj"));
    EXPECT_TRUE(dialog.selected("CheckboxTj"));

    // The order and grouping by clicks, then the start number typed into its box.
    for (const char* radio : {"RadiobuttonMultiLU", "RadioButtonC", "Auto"}) {
        click(dialogX, dialog.child(radio));
        EXPECT_TRUE(dialog.selected(radio)) << radio;
    }
    CEGUI::Window* start = dialog.child("startnumb");
    click(dialogX, start);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+a"});
    frames(2);
    apptest::xdotool({"type", "--delay", "60", "5"});
    ASSERT_TRUE(framesUntil([&] { return std::string(start->getText().c_str()).find('5') != std::string::npos; }, 5000));
    start->setText("5");  // whatever the box held before the typed digit
    frames(2);

    // No numbering area selected: refused, nothing changes.
    EXPECT_EQ(clickAndWait("mButtonReID_selectedArea", {"没有选中的编号前缀区域"}),
              "没有选中的编号前缀区域，请确认选择是否正确......")
        << consoleText();
    EXPECT_EQ(columns(), before);

    // The whole building: every column counted, the precast ones numbered from 5.
    EXPECT_EQ(clickAndWait("mButtonReID_FullBuilding", {"共更改了 "}),
              "共更改了 " + std::to_string(allColumns()) + " 个构件编号")
        << consoleText();
    shoot("numbering_done.png");
    const std::vector<ColumnState> numbered = columns();
    ASSERT_EQ(numbered.size(), before.size());
    std::set<int64_t> numbers;
    for (const ColumnState& c : numbered) {
        if (!c.precast) {
            EXPECT_EQ(c.number, -1);
            continue;
        }
        EXPECT_GE(c.number, 5) << c.shown;
        numbers.insert(c.number);
        EXPECT_NE(c.shown.find(std::to_string(c.number)), std::string::npos) << c.shown;
    }
    EXPECT_EQ(*numbers.begin(), 5);
    EXPECT_TRUE(includeColumnDetailName());
    EXPECT_TRUE(dialog.selected("CheckboxTj"));
    size_t detailNamed = 0;
    for (Column2* column : firstFloor()->childrenOfType<Column2>()) {
        const SearchResult* group = column->getSearchResult();
        if (column->isRemoved() || column->number < 0 || !column->name.empty() || !group ||
            group->columnSettingName.empty())
            continue;
        EXPECT_EQ(column->getName(), group->columnSettingName + "-" + std::to_string(column->number));
        ++detailNamed;
    }
    EXPECT_GT(detailNamed, 0u);
    EXPECT_EQ(ObjectManager::getSingleton().numberingOptions & 0x00FFFFFFu, 0x060002u);

    // Undo from the main window: one step back to the unnumbered columns.
    const size_t steps = UndoStack::getSingleton().cursorIndex();
    // "u" typed into the main window's command line after a click on it.
    // The dialog closed by its title bar's close button first: the main window has the keyboard.
    CEGUI::Window* titleBar = dialog.viewWindow()->titleBar;
    ASSERT_TRUE(titleBar->isChild("titlebar_close"));
    ASSERT_NO_FATAL_FAILURE(click(dialogX, titleBar->getChild("titlebar_close")));
    ASSERT_TRUE(framesUntil([&] { return !dialog.isVisible(); }, 10000));
    frames(10);
    apptest::xdotool({"windowfocus", "--sync", mainX});
    ASSERT_NO_FATAL_FAILURE(click(mainX, console.inputLine()));
    apptest::xdotool({"type", "--delay", "40", "u"});
    frames(5);
    apptest::xdotool({"key", "Return"});
    const bool undone = framesUntil([&] { return UndoStack::getSingleton().cursorIndex() < steps; }, 10000);
    shoot("numbering_undo_typed.png");
    ASSERT_TRUE(undone) << consoleText() << steps << " " << UndoStack::getSingleton().cursorIndex();
    frames(5);
    EXPECT_EQ(columns(), before);
    shoot("numbering_undone.png");
    // Ctrl+Y makes the numbering again, Ctrl+Z takes it back as "u" did, and Ctrl+Y once more.
    apptest::focusWindow(mainX);
    const auto pressUntil = [&](const char* keys, const std::vector<ColumnState>& expected) {
        apptest::xdotool({"key", "--clearmodifiers", keys});
        return framesUntil([&] { return columns() == expected; }, 10000);
    };
    ASSERT_TRUE(pressUntil("ctrl+y", numbered)) << consoleText();
    shoot("numbering_redone_ctrl_y.png");
    ASSERT_TRUE(pressUntil("ctrl+z", before)) << consoleText();
    shoot("numbering_undone_ctrl_z.png");
    ASSERT_TRUE(pressUntil("ctrl+y", numbered)) << consoleText();
    // Written and read back: the numbers and names the dialog gave.
    EXPECT_EQ(saveAndReadBack("numbered.kvtx"), numbered);
    // The project keeps the switch: written set, cleared in the program, read back set.
    ASSERT_TRUE(includeColumnDetailName());
    const fs::path copy = project.parent_path() / "detail_named.kvtx";
    ASSERT_TRUE(system->writeProject(copy.string(), true, 0)) << consoleText();
    system->startNewProject();
    frames(5);
    setIncludeColumnDetailName(false);
    ASSERT_TRUE(system->loadProject(copy.string(), kProjectOpen)) << consoleText();
    frames(10);
    EXPECT_TRUE(includeColumnDetailName());
    EXPECT_EQ(columns(), numbered);
    setIncludeColumnDetailName(false);
}

}  // namespace
}  // namespace zel
