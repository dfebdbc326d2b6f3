// The slab panel commands in the running program under a virtual X server, on the sample project
// (its split slab regions made by the program's own sample code): a panel is opened, "ac" and a
// click of the pointer inside it place a cable box that a save and a reload keep; "ah", "g", a
// typed size "300*200" and a click cut a hole; "wd" with "90" turns the panel's trusses; one
// Ctrl+Z per run takes each back. "ep" shows the outline markers, two markers
// clicked in the view move by two clicks, and one Ctrl+Z takes the whole run back; the plate page's outline button
// starts the same command. The hole button's placement by size shows the hole dialog beside the
// command: the command line keeps the keys, a size typed into the dialog becomes the hole's, and
// Escape in the dialog ends the command. Screenshots slab_cmd_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "app/SampleProject.h"
#include "catalogue/PropertyLibrary.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "commands/AddObjectDialog.h"
#include "commands/Command_EditPlate.h"
#include "commands/Command_AddStiffenerLine.h"
#include "commands/Command_Plate_AddHole.h"
#include "dialogs/GUI_HoleProperty.h"
#include "dialogs/GUI_StiffenerEdit.h"
#include "model/Shape3D.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/Toolbar_Plate.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

void collectPanels(const BaseObject& object, std::vector<std::shared_ptr<subPlate>>& out)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        if (child->getTypeFlag() == subPlate::kTypeFlag)
            out.push_back(std::static_pointer_cast<subPlate>(child));
        collectPanels(*child, out);
    }
}

size_t linesOfKind(const subPlate& panel, int32_t kind)
{
    size_t n = 0;
    for (const auto& line : panel.baseOutline.lines)
        n += line.kind == kind ? 1 : 0;
    return n;
}

class SlabCommandsWindow : public apptest::ViewLabelTyping<apptest::InProcessWindowTest> {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        panel.reset();
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    std::string activeKeyword() const
    {
        CommandManager* commands = CommandManager::getSingletonPtr();
        return commands && commands->activeCommand() ? commands->activeCommand()->keyword : std::string();
    }
    // Typed into the program as the user types: the characters go to its command line.
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        if (!text.empty())
            apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
    // Keys typed where the keyboard is now (no window given the focus first), then Return once
    // the command line shows them.
    void typeHere(const std::string& text)
    {
        if (!text.empty()) {
            apptest::xdotool({"type", "--delay", "40", text});
            const auto shown = [&] {
                const std::string line = GUI_Main::getSingleton().console()->inputText();
                return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
            };
            ASSERT_TRUE(framesUntil(shown, kInputMs))
                << "not on the command line: " << text << " (keyboard in " << focusedX() << ", main window "
                << mainX << ")";
        }
        apptest::xdotool({"key", "Return"});
    }
    static std::string focusedX()
    {
        std::string focused = apptest::capture({"/usr/bin/xdotool", "getwindowfocus"});
        while (!focused.empty() && (focused.back() == '\n' || focused.back() == ' '))
            focused.pop_back();
        return focused;
    }
    // A box of a floating dialog clicked and its text typed anew; true once the box shows it.
    void retype(CEGUI::Window* box, const std::string& dialogX, const std::string& text)
    {
        clickWindow(box, dialogX);
        ASSERT_TRUE(framesUntil([&] { return box->isActive() && focusedX() == dialogX; }, kInputMs))
            << "keyboard in " << focusedX() << ", dialog " << dialogX;
        apptest::xdotool({"key", "End"});
        for (size_t i = box->getText().size(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        apptest::xdotool({"type", "--delay", "40", text});
        ASSERT_TRUE(framesUntil([&] { return std::string(box->getText().c_str()) == text; }, kInputMs))
            << box->getText().c_str();
    }
    // Ctrl+Z in the main window; true once the undo history is back at step.
    void undoTo(size_t step)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
        ASSERT_TRUE(framesUntil([&] { return UndoStack::getSingletonPtr()->cursorIndex() == step; }, kInputMs))
            << consoleText();
    }
    void key(const std::string& combination)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"key", "--clearmodifiers", combination});
        frames(8);
    }
    // The pointer over a world point (the shared view harness finds its pixel).
    void pointAtWorld(const VORN::Vector3& world)
    {
        const auto [x, y] = pixelOver(world);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(5);
    }
    void clickAt(const VORN::Vector3& world)
    {
        pointAtWorld(world);
        apptest::xdotool({"click", "1"});
        frames(8);
    }
    // A click of the pointer at the middle of a GUI window (of the X window xId, the main
    // window's when empty).
    void clickWindow(const CEGUI::Window* target, const std::string& xId = std::string())
    {
        const std::map<std::string, int> g = geometryOf(xId.empty() ? mainX : xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2), y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(3);
        apptest::xdotool({"click", "1"});
        frames(8);
    }
    // The ribbon's plate page by its tab, then one of its buttons.
    void clickPlateButton(const std::string& path)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* page = ribbon->findWindow("plate");
        ASSERT_NE(page, nullptr);
        if (!page->isEffectiveVisible())
            for (const auto& [tab, shown] : ribbon->tabButtons())
                if (shown == page)
                    clickWindow(tab);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }, 10000));
        CEGUI::Window* button = main.plateBar ? main.plateBar->button(path) : nullptr;
        ASSERT_NE(button, nullptr) << path;
        EXPECT_FALSE(button->isDisabled()) << path;
        clickWindow(button);
    }
    // A plan point of the panel (its own coordinates) in the world.
    VORN::Vector3 worldOf(const VORN::Vector3& local) const
    {
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        panel->worldTransform(position, orientation, scale);
        return orientation * local + position;
    }
    // The first of the panel's plan points (fractions of its plan bounds) that the window of a
    // dialog shown beside a command (X window dialogX) leaves open to a click: the dialog opens
    // over the middle of the view.
    VORN::Vector3 pointClearOf(const std::string& dialogX, const std::vector<std::pair<float, float>>& fractions)
    {
        VORN::Vector3 max, min;
        panel->baseOutline.getBounds(max, min);
        const std::map<std::string, int> box = geometryOf(dialogX);
        for (const auto& [fx, fz] : fractions) {
            const VORN::Vector3 local(min.x + (max.x - min.x) * fx, 0, min.z + (max.z - min.z) * fz);
            const auto [x, y] = pixelOver(worldOf(local));
            if (x < box.at("X") || x >= box.at("X") + box.at("WIDTH") || y < box.at("Y") || y >= box.at("Y") + box.at("HEIGHT"))
                return local;
        }
        ADD_FAILURE() << "the dialog covers every point of the panel tried";
        return VORN::Vector3((min.x + max.x) / 2, 0, (min.z + max.z) / 2);
    }

    void openSampleAndPanel()
    {
        frames(5);
        std::string problem;
        ASSERT_TRUE(makeSampleProject(*system,
                                      (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                      project.string(), problem))
            << problem;
        system->startNewProject();
        ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
        frames(30);
        std::vector<std::shared_ptr<subPlate>> panels;
        for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
            if (floor && panels.empty())
                collectPanels(*floor, panels);
        ASSERT_FALSE(panels.empty());
        // The largest panel: room for the items.
        panel = panels.front();
        for (const auto& p : panels)
            if (p->sizeInMillimetres().first * p->sizeInMillimetres().second >
                panel->sizeInMillimetres().first * panel->sizeInMillimetres().second)
                panel = p;
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
        viewWindow = mainX;
        GUI_Main& main = GUI_Main::getSingleton();
        // Prepared in code: the largest panel is found by its size among the whole floor, and until the
        // view is isolated and framed on it a click would land on its neighbours as readily as on it.
        main.selectObjects({panel}, true, nullptr, true, false);
        main.isolateSelection(nullptr, true);
        frames(5);
        main.viewTop();
        // Framed on the panel alone (zoom to the selection), so that it fills the view: framed on
        // the whole floor it is a few pixels across wherever the sample puts it, and the dialogs
        // shown beside the commands may cover it.
        main.selectObjects({panel}, true, nullptr, true, false);
        main.zoomExtents();
        main.clearSelection(nullptr, true, false);
        frames(20);
        ASSERT_FALSE(main.isolationStack.empty());
        shoot("slab_cmd_opened.png");
    }

    fs::path previous;
    fs::path project = start.path() / "sample.kvtx";
    std::shared_ptr<subPlate> panel;
    std::string mainX;
};

TEST_F(SlabCommandsWindow, OpenedPanelTakesCableBoxHoleAndTrussTurn)
{
    ASSERT_NO_FATAL_FAILURE(openSampleAndPanel());
    const auto [length, width] = panel->sizeInMillimetres();
    ASSERT_GT(length, 800);
    ASSERT_GT(width, 500);
    // The panel's own plan: a point a quarter in and one three quarters in.
    VORN::Vector3 max, min;
    panel->baseOutline.getBounds(max, min);
    const VORN::Vector3 quarter(min.x + (max.x - min.x) * 0.3f, 0, min.z + (max.z - min.z) * 0.5f);
    const VORN::Vector3 threeQuarters(min.x + (max.x - min.x) * 0.7f, 0, min.z + (max.z - min.z) * 0.5f);
    UndoStack& undo = *UndoStack::getSingletonPtr();

    // ---- a cable box by the alias and a click ----
    if (getPropertyLibrary(kPropertyCableBox).size() == 0)
        getPropertyLibrary(kPropertyCableBox).getOrCreate("XH-test");
    builtInDialog()->chosenCableBox = 0;
    // The placing commands show the built-in manager; its floating window opens below the main
    // window, so that the clicks on the panel reach the view.
    builtInDialog()->x = 0;
    builtInDialog()->y = 1000;
    const size_t boxesBefore = linesOfKind(*panel, 3);
    typeLine("ac");
    ASSERT_EQ(activeKeyword(), "addcablebox") << consoleText();
    const size_t stepBefore = undo.cursorIndex();
    clickAt(worldOf(quarter));
    shoot("slab_cmd_cablebox.png");
    ASSERT_EQ(linesOfKind(*panel, 3), boxesBefore + 1) << consoleText();
    EXPECT_EQ(undo.cursorIndex(), stepBefore + 1);
    key("Escape");
    EXPECT_EQ(activeKeyword(), "");
    EXPECT_EQ(linesOfKind(*panel, 3), boxesBefore + 1);
    // The ribbon's button starts the same command. The cable-box commands show the built-in
    // manager, whose undo list is the active one while it is shown; closed without a change of
    // its own, it hands the boxes' steps on to the main list: Ctrl+Z takes the second box back
    // and Ctrl+Y brings it again.
    ASSERT_NO_FATAL_FAILURE(clickPlateButton("plate/add_cablebox"));
    ASSERT_EQ(activeKeyword(), "addcablebox") << consoleText();
    clickAt(worldOf(threeQuarters));
    EXPECT_EQ(linesOfKind(*panel, 3), boxesBefore + 2) << consoleText();
    key("Escape");
    key("ctrl+z");
    EXPECT_EQ(linesOfKind(*panel, 3), boxesBefore + 1);
    key("ctrl+y");
    EXPECT_EQ(linesOfKind(*panel, 3), boxesBefore + 2);
    // Saved: the file holds the boxes (read back at the end).
    const fs::path saved = start.path() / "with_box.kvtx";
    ASSERT_TRUE(system->writeProject(saved.string(), true, 0)) << consoleText();

    // ---- a hole by size and a click ----
    const size_t holesBefore = linesOfKind(*panel, 1) + linesOfKind(*panel, 2);
    typeLine("ah");
    ASSERT_EQ(activeKeyword(), "Plate_AddHole") << consoleText();
    typeLine("g");
    typeLine("s");
    typeLine("300*200");
    const std::string holeDialogX = xWindow(GUI_HoleProperty::kTitle);
    ASSERT_FALSE(holeDialogX.empty());
    clickAt(worldOf(pointClearOf(holeDialogX, {{0.7f, 0.5f}, {0.7f, 0.25f}, {0.7f, 0.75f}, {0.85f, 0.5f}})));
    typeLine("");
    shoot("slab_cmd_hole.png");
    EXPECT_EQ(activeKeyword(), "");
    ASSERT_EQ(linesOfKind(*panel, 1) + linesOfKind(*panel, 2), holesBefore + 1) << consoleText();
    EXPECT_TRUE(consoleHas("完成添加洞口"));
    key("ctrl+z");
    EXPECT_EQ(linesOfKind(*panel, 1) + linesOfKind(*panel, 2), holesBefore);

    // ---- the truss direction by a typed angle ----
    // Prepared in code: the panel chosen again for the next command; a click inside it here can pick
    // one of the lines or items drawn on it just before rather than the panel itself.
    GUI_Main::getSingleton().selectObjects({panel}, true, nullptr, true, false);
    frames(5);
    const VORN::Vector3 axisBefore = panel->getWorldXAxis();
    typeLine("wd");
    typeLine("90");
    const VORN::Vector3 axis = panel->getWorldXAxis();
    if (std::fabs(axisBefore.z) < 0.99f) {
        EXPECT_NEAR(axis.z, -1.0f, 1e-3f) << consoleText();
        EXPECT_TRUE(consoleHas("成功旋转"));
        key("ctrl+z");
        ASSERT_TRUE(framesUntil([&] { return panel->getWorldXAxis().dotProduct(axisBefore) > 1.0f - 1e-3f; }, 10000))
            << consoleText();
    }
    shoot("slab_cmd_truss.png");

    // ---- the saved project keeps the cable box ----
    const std::string name = panel->name;
    panel.reset();
    system->startNewProject();
    frames(5);
    ASSERT_TRUE(system->loadProject(saved.string(), kProjectOpen)) << consoleText();
    frames(10);
    std::vector<std::shared_ptr<subPlate>> reloaded;
    for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
        if (floor)
            collectPanels(*floor, reloaded);
    size_t boxes = 0;
    for (const auto& p : reloaded)
        boxes += linesOfKind(*p, 3);
    EXPECT_GE(boxes, boxesBefore + 1);
}

TEST_F(SlabCommandsWindow, HoleSizeTypedIntoTheDialogBesideTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(openSampleAndPanel());
    GUI_Main& main = GUI_Main::getSingleton();
    ASSERT_NE(main.holeProperty, nullptr);
    GUI_HoleProperty& dialog = *main.holeProperty;
    CommandManager& commands = *CommandManager::getSingletonPtr();
    const auto hole = [&] { return dynamic_cast<Command_Plate_AddHole*>(commands.activeCommand()); };
    const auto promptHas = [&](const std::string& text) {
        return commands.activeCommand() && commands.activeCommand()->prompt().find(text) != std::string::npos;
    };

    ASSERT_NO_FATAL_FAILURE(clickPlateButton("plate/add_hole"));
    ASSERT_TRUE(framesUntil([&] { return hole() != nullptr; }, kInputMs)) << consoleText();
    apptest::xdotool({"windowfocus", "--sync", mainX});
    ASSERT_NO_FATAL_FAILURE(typeHere("g"));
    // Placing by size: the dialog shows the size and the command line keeps the keyboard.
    ASSERT_TRUE(framesUntil([&] { return dialog.isVisible() && promptHas("点击添加"); }, kInputMs)) << consoleText();
    const std::string dialogX = xWindow(GUI_HoleProperty::kTitle);
    ASSERT_FALSE(dialogX.empty());
    EXPECT_EQ(std::string(dialog.lengthBox->getText().c_str()), std::to_string(std::lround(hole()->size1 * 1000)));
    frames(10);
    shoot("slab_cmd_hole_dialog.png");
    ASSERT_NO_FATAL_FAILURE(typeHere("h"));
    ASSERT_TRUE(framesUntil([&] { return promptHas("请指定洞类型"); }, kInputMs)) << consoleText();
    ASSERT_NO_FATAL_FAILURE(typeHere("r"));
    ASSERT_TRUE(framesUntil([&] { return promptHas("点击添加"); }, kInputMs)) << consoleText();

    // A size typed into the dialog's boxes is the command's.
    ASSERT_NO_FATAL_FAILURE(retype(dialog.lengthBox, dialogX, "400"));
    ASSERT_NO_FATAL_FAILURE(retype(dialog.widthBox, dialogX, "250"));
    ASSERT_TRUE(framesUntil([&] { return promptHas("( 400*250 )"); }, kInputMs)) << hole()->prompt();
    shoot("slab_cmd_hole_dialog_typed.png");
    // Return in the dialog gives the keyboard back: the size step shows the typed size.
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(framesUntil([&] { return focusedX() == mainX; }, kInputMs));
    ASSERT_NO_FATAL_FAILURE(typeHere("s"));
    ASSERT_TRUE(framesUntil([&] { return promptHas("< 400*250 >"); }, kInputMs)) << consoleText();
    ASSERT_NO_FATAL_FAILURE(typeHere(""));
    ASSERT_TRUE(framesUntil([&] { return promptHas("点击添加"); }, kInputMs)) << consoleText();

    // The hole placed by a click inside the panel, beside the dialog, is 400 by 250.
    const size_t holesBefore = linesOfKind(*panel, 1) + linesOfKind(*panel, 2);
    const size_t stepBefore = UndoStack::getSingletonPtr()->cursorIndex();
    clickAt(worldOf(pointClearOf(dialogX, {{0.5f, 0.5f}, {0.5f, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.75f}, {0.75f, 0.5f}})));
    ASSERT_TRUE(framesUntil([&] { return promptHas("是否剪切钢筋"); }, kInputMs)) << consoleText();
    ASSERT_NO_FATAL_FAILURE(typeHere(""));
    ASSERT_TRUE(framesUntil([&] { return !commands.activeCommand(); }, kInputMs)) << consoleText();
    ASSERT_EQ(linesOfKind(*panel, 1) + linesOfKind(*panel, 2), holesBefore + 1) << consoleText();
    EXPECT_FALSE(dialog.isVisible());
    const SingleLine& added = panel->baseOutline.lines.back();
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const auto& v : added.vertices)
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
    EXPECT_EQ(std::lround((x1 - x0) * 1000), 400);
    EXPECT_EQ(std::lround((z1 - z0) * 1000), 250);
    shoot("slab_cmd_hole_by_dialog.png");
    // One step of the undo history, taken back by Ctrl+Z.
    EXPECT_EQ(UndoStack::getSingletonPtr()->cursorIndex(), stepBefore + 1);
    ASSERT_NO_FATAL_FAILURE(undoTo(stepBefore));
    EXPECT_EQ(linesOfKind(*panel, 1) + linesOfKind(*panel, 2), holesBefore);

    // Escape in the dialog ends the command, which hides the dialog.
    ASSERT_NO_FATAL_FAILURE(clickPlateButton("plate/add_hole"));
    ASSERT_TRUE(framesUntil([&] { return hole() != nullptr; }, kInputMs)) << consoleText();
    apptest::xdotool({"windowfocus", "--sync", mainX});
    ASSERT_NO_FATAL_FAILURE(typeHere("g"));
    ASSERT_TRUE(framesUntil([&] { return dialog.isVisible(); }, kInputMs)) << consoleText();
    clickWindow(dialog.lengthBox, xWindow(GUI_HoleProperty::kTitle));
    ASSERT_TRUE(framesUntil([&] { return dialog.lengthBox->isActive(); }, kInputMs));
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(framesUntil([&] { return !commands.activeCommand() && !dialog.isVisible(); }, kInputMs))
        << consoleText();
}

TEST_F(SlabCommandsWindow, StiffenerSetInTheDialogBesideTheLinePickIsLaidAlongThePickedEdge)
{
    ASSERT_NO_FATAL_FAILURE(openSampleAndPanel());
    GUI_Main& main = GUI_Main::getSingleton();
    ASSERT_NE(main.stiffenerEdit, nullptr);
    GUI_StiffenerEdit& dialog = *main.stiffenerEdit;
    auto* through = dynamic_cast<CEGUI::ToggleButton*>(dialog.longBox);
    ASSERT_NE(through, nullptr);
    CommandManager& commands = *CommandManager::getSingletonPtr();
    const auto stiffener = [&] { return dynamic_cast<Command_AddStiffenerLine*>(commands.activeCommand()); };
    const auto promptHas = [&](const std::string& text) {
        return commands.activeCommand() && commands.activeCommand()->prompt().find(text) != std::string::npos;
    };

    // The ribbon's button, then the answers typed into the command line: not through the length,
    // 10 mm.
    ASSERT_NO_FATAL_FAILURE(clickPlateButton("plate/add_line_stiffener"));
    ASSERT_TRUE(framesUntil([&] { return stiffener() != nullptr; }, kInputMs)) << consoleText();
    apptest::xdotool({"windowfocus", "--sync", mainX});
    ASSERT_NO_FATAL_FAILURE(typeHere("n"));
    ASSERT_TRUE(framesUntil([&] { return stiffener() && stiffener()->stepPosition() == 1; }, kInputMs))
        << consoleText();
    ASSERT_NO_FATAL_FAILURE(typeHere("10"));
    // The dialog beside the command shows both answers; the keyboard stays in the main window.
    ASSERT_TRUE(framesUntil([&] { return dialog.isVisible() && promptHas("开始添加"); }, kInputMs)) << consoleText();
    const std::string dialogX = xWindow(GUI_StiffenerEdit::kTitle);
    ASSERT_FALSE(dialogX.empty());
    EXPECT_FALSE(through->isSelected());
    EXPECT_EQ(std::string(dialog.diameterBox->getText().c_str()), "10");
    EXPECT_TRUE(framesUntil([&] { return focusedX() == mainX; }, kInputMs)) << focusedX();
    frames(10);
    shoot("slab_cmd_stiffener_dialog.png");

    // Through the length and 16 mm set in the dialog; Return gives the keyboard back.
    clickWindow(through, dialogX);
    ASSERT_TRUE(framesUntil([&] { return through->isSelected() && stiffener() && stiffener()->throughLength; }, kInputMs));
    ASSERT_NO_FATAL_FAILURE(retype(dialog.diameterBox, dialogX, "16"));
    ASSERT_TRUE(framesUntil([&] { return promptHas("当前直径：16"); }, kInputMs)) << stiffener()->prompt();
    shoot("slab_cmd_stiffener_dialog_set.png");
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(framesUntil([&] { return focusedX() == mainX; }, kInputMs)) << focusedX();

    // The pointer moved along the panel's edges that run along an axis (outside the dialog's
    // window), on them or a pixel or two inside, until the view holds one of the panel's edges
    // under it (as a user looks for the highlighted line; beams and bars lie along most of
    // them); a click there lays the stiffener.
    const std::map<std::string, int> box = geometryOf(dialogX);
    const auto underDialog = [&](int px, int py) {
        return px >= box.at("X") && px < box.at("X") + box.at("WIDTH") && py >= box.at("Y") &&
               py < box.at("Y") + box.at("HEIGHT");
    };
    const auto panelEdgeHeld = [&] {
        VORN::Vector3 a, b;
        uint32_t kind = 0;
        return commands.getHost()->capturedLine(a, b, kind) && kind == subPlate::kTypeFlag;
    };
    const auto barsIn = [&](bool z) {
        const RebarBatch* group = z ? panel->czBars : panel->cxBars;
        return group ? group->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>();
    };
    ASSERT_FALSE(panel->baseOutline.lines.empty());
    std::vector<VORN::Vector3> outer;
    for (const auto& v : panel->baseOutline.lines.front().vertices)
        outer.emplace_back(v.x, v.y, v.z);
    VORN::Vector3 centre = VORN::Vector3::ZERO;
    for (const VORN::Vector3& v : outer)
        centre += v / float(outer.size());
    const size_t stepBefore = UndoStack::getSingletonPtr()->cursorIndex();
    bool alongZ = false, laid = false;
    size_t barsBefore = 0;
    for (size_t i = 0; i < outer.size() && !laid; ++i) {
        const VORN::Vector3& a = outer[i];
        const VORN::Vector3& b = outer[(i + 1) % outer.size()];
        const bool x = std::fabs(a.z - b.z) < 1e-3f && std::fabs(a.x - b.x) > 0.5f;
        const bool z = std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.z - b.z) > 0.5f;
        if (!x && !z)
            continue;
        alongZ = z;
        barsBefore = barsIn(alongZ).size();
        const VORN::Vector3 middle = (a + b) * 0.5f;
        const VORN::Vector3 inwards = x ? VORN::Vector3(0, 0, centre.z - middle.z > 0 ? 1.0f : -1.0f)
                                        : VORN::Vector3(centre.x - middle.x > 0 ? 1.0f : -1.0f, 0, 0);
        for (const float t : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f}) {
            const VORN::Vector3 onEdge = a + (b - a) * t;
            const auto [x0, y0] = pixelOver(worldOf(onEdge));
            const auto [x1, y1] = pixelOver(worldOf(onEdge + inwards));
            const float length = std::hypot(float(x1 - x0), float(y1 - y0));
            for (int k = 0; k <= 2 && !laid && length > 0; ++k) {
                const int px = x0 + int(std::lround((x1 - x0) * k / length));
                const int py = y0 + int(std::lround((y1 - y0) * k / length));
                if (underDialog(px, py))
                    continue;
                apptest::xdotool({"mousemove", "--sync", std::to_string(px), std::to_string(py)});
                if (!framesUntil(panelEdgeHeld, 1000))
                    continue;
                apptest::xdotool({"click", "1"});
                laid = framesUntil([&] { return barsIn(alongZ).size() == barsBefore + 1; }, 2000);
            }
            if (laid)
                break;
        }
    }
    ASSERT_TRUE(laid) << "no stiffener laid along an edge of the panel" << consoleText();
    EXPECT_NEAR(barsIn(alongZ).back()->radius * 2000, 16.0f, 1e-3f);
    EXPECT_EQ(UndoStack::getSingletonPtr()->cursorIndex(), stepBefore + 1);
    frames(10);
    shoot("slab_cmd_stiffener_laid.png");

    // Escape, typed where the keyboard went back to, ends the command and hides the dialog; one
    // Ctrl+Z takes the stiffener back.
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(framesUntil([&] { return !commands.activeCommand() && !dialog.isVisible(); }, kInputMs))
        << consoleText();
    ASSERT_NO_FATAL_FAILURE(undoTo(stepBefore));
    EXPECT_EQ(barsIn(alongZ).size(), barsBefore);
}

TEST_F(SlabCommandsWindow, OutlineMarkersMoveAndOneUndoRestores)
{
    ASSERT_NO_FATAL_FAILURE(openSampleAndPanel());
    UndoStack& undo = *UndoStack::getSingletonPtr();
    const SingleLine start = panel->baseOutline.lines.at(0);
    ASSERT_GE(start.vertices.size(), 3u);
    const size_t stepBefore = undo.cursorIndex();

    typeLine("ep");
    ASSERT_EQ(activeKeyword(), "editplate") << consoleText();
    auto* command = static_cast<Command_EditPlate*>(CommandManager::getSingleton().activeCommand());
    size_t shown = 0;
    std::vector<std::shared_ptr<BaseObject>> picked;
    for (size_t i = 0; i < command->endpointMarkers.size(); ++i) {
        const auto& tag = command->markerTags[i];
        if (!tag.panel)
            continue;
        ++shown;
        if (tag.panel == panel.get() && tag.line == 0 && (tag.point == 0 || tag.point == 1))
            picked.push_back(command->endpointMarkers[i]);
    }
    EXPECT_GE(shown, start.vertices.size());
    ASSERT_EQ(picked.size(), 2u);
    shoot("slab_cmd_editplate_markers.png");

    // The two markers of the first edge clicked one after the other (a click adds to the
    // selection), then Enter for the move.
    // The wheel over the edge's middle brings the view close enough for the markers' crosses.
    const VORN::Vector3 edgeAt = (picked[0]->getPosition() + picked[1]->getPosition()) * 0.5f;
    pointAtWorld(edgeAt);
    // Each notch is waited for until the program has taken it (the marker's pixel moves), and the
    // view until it stands still, so that the clicks below meet the markers where they are drawn.
    // A notch that takes a marker out of the view (the edge is long, the window may be small) is
    // taken back.
    const VORN::Vector3 far = picked[1]->getPosition();
    const auto inView = [&](const VORN::Vector3& world) {
        const std::map<std::string, int> g = geometryOf(viewWindow);
        const auto rect = GUI_Main::getSingleton().viewportPixelRect();
        const auto [x, y] = pixelOver(world);
        const float vx = float(x - g.at("X")), vy = float(y - g.at("Y"));
        return vx >= rect[0] + 20 && vx <= rect[0] + rect[2] - 20 && vy >= rect[1] + 20 && vy <= rect[1] + rect[3] - 20;
    };
    const auto markersInView = [&] {
        return std::all_of(picked.begin(), picked.end(), [&](const auto& marker) { return inView(marker->getPosition()); });
    };
    for (int notch = 0; notch < 6; ++notch) {
        const std::pair<int, int> before = pixelOver(far);
        apptest::xdotool({"click", "4"});
        ASSERT_TRUE(framesUntil([&] { return pixelOver(far) != before; }, 10000)) << "wheel notch " << notch;
        if (!markersInView()) {
            const std::pair<int, int> in = pixelOver(far);
            apptest::xdotool({"click", "5"});
            ASSERT_TRUE(framesUntil([&] { return pixelOver(far) != in; }, 10000)) << "wheel back";
            break;
        }
    }
    ASSERT_TRUE(markersInView());
    {
        std::pair<int, int> last = pixelOver(far);
        int still = 0;
        ASSERT_TRUE(framesUntil([&] {
            const std::pair<int, int> now = pixelOver(far);
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 5;
        }, 10000));
    }
    shoot("slab_cmd_editplate_close.png");
    // One marker at a time, each click waited for until the command holds its point.
    const auto endpointsOfTheEdge = [&] {
        const auto found = command->selectedEndpoints.find(panel.get());
        return found != command->selectedEndpoints.end() && found->second.count(0) ? found->second.at(0).size()
                                                                                   : size_t(0);
    };
    // The pointer is over a marker once the program hovers it: the panel's edges run along walls
    // and beams whose labels can lie over a marker's middle, so the points around it are tried.
    const auto hoverMarker = [&](const std::shared_ptr<BaseObject>& marker) {
        const auto [x, y] = pixelOver(marker->getPosition());
        for (int r = 0; r <= 8; r += 2)
            for (int dx = -r; dx <= r; dx += std::max(r, 1))
                for (int dy = -r; dy <= r; dy += std::max(r, 1)) {
                    apptest::xdotool({"mousemove", "--sync", std::to_string(x + dx), std::to_string(y + dy)});
                    if (framesUntil([&] { return GUI_Main::getSingleton().selection.hoveredObject == marker; }, 1500))
                        return true;
                }
        return false;
    };
    for (size_t i = 0; i < picked.size(); ++i) {
        ASSERT_TRUE(hoverMarker(picked[i])) << "marker " << i << " is never under the pointer";
        apptest::xdotool({"click", "1"});
        ASSERT_TRUE(framesUntil([&] { return endpointsOfTheEdge() == i + 1; }, 5000))
            << "marker " << i << "\n" << consoleText() << " selected " << GUI_Main::getSingleton().selection.objects.size();
    }
    ASSERT_EQ(command->selectedEndpoints.size(), 1u);
    typeLine("");
    ASSERT_EQ(command->stepPosition(), 1) << consoleText();
    // From the middle of the panel a quarter of its shorter side towards its middle point.
    VORN::Vector3 max, min;
    panel->baseOutline.getBounds(max, min);
    const VORN::Vector3 middle((min.x + max.x) / 2, 0, (min.z + max.z) / 2);
    const VORN::Vector3 edgeMiddle((start.vertices[0].x + start.vertices[1].x) / 2, 0,
                                   (start.vertices[0].z + start.vertices[1].z) / 2);
    const VORN::Vector3 step = (middle - edgeMiddle) * 0.25f;
    // Close to a short edge the panel's middle may lie outside the view: the wheel, turned back
    // over the view's middle, brings both points of the move into it.
    for (int notch = 0; notch < 10 && !(inView(worldOf(middle)) && inView(worldOf(middle + step))); ++notch) {
        const std::map<std::string, int> g = geometryOf(viewWindow);
        const auto rect = GUI_Main::getSingleton().viewportPixelRect();
        const int cx = g.at("X") + int(rect[0] + rect[2] / 2), cy = g.at("Y") + int(rect[1] + rect[3] / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(cx), std::to_string(cy)});
        const std::pair<int, int> before = pixelOver(far);
        apptest::xdotool({"click", "5"});
        ASSERT_TRUE(framesUntil([&] { return pixelOver(far) != before; }, 10000)) << "wheel out " << notch;
    }
    ASSERT_TRUE(inView(worldOf(middle)) && inView(worldOf(middle + step)));
    clickAt(worldOf(middle));
    pointAtWorld(worldOf(middle + step));
    frames(5);
    shoot("slab_cmd_editplate_drag.png");
    clickAt(worldOf(middle + step));
    EXPECT_EQ(command->stepPosition(), 0) << consoleText();
    const auto& moved = panel->baseOutline.lines.at(0).vertices;
    ASSERT_EQ(moved.size(), start.vertices.size());
    for (int i : {0, 1}) {
        EXPECT_NEAR(moved[i].x - start.vertices[i].x, step.x, 0.05f) << consoleText();
        EXPECT_NEAR(moved[i].z - start.vertices[i].z, step.z, 0.05f) << consoleText();
    }
    EXPECT_NEAR(moved[2].x, start.vertices[2].x, 1e-5f);
    typeLine("x");
    EXPECT_EQ(activeKeyword(), "");
    EXPECT_TRUE(consoleHas("没有找到重叠的端点")) << consoleText();
    EXPECT_EQ(undo.cursorIndex(), stepBefore + 1);
    frames(20);
    shoot("slab_cmd_editplate_moved.png");

    // One undo (Ctrl+Z) takes the whole run back.
    key("ctrl+z");
    EXPECT_EQ(undo.cursorIndex(), stepBefore) << consoleText();
    const auto& back = panel->baseOutline.lines.at(0).vertices;
    ASSERT_EQ(back.size(), start.vertices.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].x, start.vertices[i].x, 1e-5f) << i;
        EXPECT_NEAR(back[i].z, start.vertices[i].z, 1e-5f) << i;
    }

    // The plate page's outline button starts the same command; "x" ends it.
    ASSERT_NO_FATAL_FAILURE(clickPlateButton("plate/plateoutline"));
    ASSERT_EQ(activeKeyword(), "editplate") << consoleText();
    typeLine("x");
    EXPECT_EQ(activeKeyword(), "");
}

}  // namespace
}  // namespace zel
