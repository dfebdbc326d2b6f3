// The wall settings panel in the running program under a virtual X server: two prefabricated
// walls (kinds 0 and 3) are selected in work phase 2, the selection-properties panel shows the
// panel, the pointer clicks into the cover box and the keyboard types a cover and Return: both
// walls take it in one undo step. The project is written and read back with the new cover, the
// step is undone and the project written again with the old one. The help button's message is
// answered through KVTA_MESSAGE_ANSWERS. A screenshot (wall_setting_panel.png in the working
// folder) is probed for blue glyphs in the cover box, red ones in the wall-kind list of the two
// differing kinds and a disabled box of the outer leaf that neither wall has.
// The user's whole path: the shear wall clicked in the plan, its boxes of three fold windows typed
// into, the truss wall added by a box drawn around it, the cover and the mould name typed for both,
// "u" taking back one edit at a time, the project saved through the ribbon and read back in a
// process of its own (wall_setting_clicked*.png); a value beyond the clicked truss wall's range
// refused and Tab committing the next one (wall_setting_refused.png); the weight-reduce, grout-
// sleeve library, code-rules and wall-split buttons clicked (wall_setting_weight_reduce.png and
// the others). For every wall kind the content windows that the kind arrangement places lie
// inside their fold windows on the screen (wall_setting_kind*.png).
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "app/GraphicsSystem.h"
#include "app/WindowProjectFrontEnd.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_WallSetting.h"
#include "dialogs/GUI_WallSplit.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_keyTips_rules.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_FoldWin.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class WallSettingWindow : public apptest::InProcessWindowTest {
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
        a = wall(0, 0.0f);
        b = wall(3, 3.0f);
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
        unsetenv("KVTA_MESSAGE_ANSWERS");
        if (!previous.empty())
            fs::current_path(previous);
    }

    std::shared_ptr<Wall_prefab3D> wall(int32_t kind, float z)
    {
        auto w = makeObject<Wall_prefab3D>();
        w->mainSetting->wallPrefabType = kind;
        w->size = {3.0f, 2.9f, 0.2f};
        w->setPositionPlain(VORN::Vector3(0, 0, z));
        floor->addChild(w);
        float x = 0.0f;
        for (int i = 0; i < 3; ++i) {
            std::shared_ptr<subwall_base> part;
            if (i == 1)
                part = makeObject<subwall_flat>();
            else
                part = makeObject<subwall_endpoint>();
            w->addChild(part);
            w->segments.push_back(std::make_unique<WallSegment>(w.get(), 1.0f));
            w->segments.back()->parts.push_back(part.get());
            part->setPositionPlain(VORN::Vector3(x, 0, 0));
            part->setSize(VORN::Vector3(1.0f, 2.8f, 0.2f));
            x += 1.0f;
        }
        return w;
    }

    // Moves the pointer to the screen pixel; xdotool's wait for the motion would hang when the
    // pointer stands there already.
    static void pointTo(int x, int y)
    {
        std::map<std::string, int> at;
        std::istringstream location(apptest::capture({"/usr/bin/xdotool", "getmouselocation", "--shell"}));
        for (std::string line; std::getline(location, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                at[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        if (at["X"] != x || at["Y"] != y)
            apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    }
    void click(const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2);
        const int y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        pointTo(x, y);
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    // Clicks into the box, replaces its text by typing and ends with the key (Return or Tab).
    void typeInto(CEGUI::Window* box, const std::string& text, const char* finish = "Return")
    {
        click(box);
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        apptest::xdotool({"key", finish});
        frames(5);
    }
    int pixelsNear(const apptest::Picture& shot, const CEGUI::Window* box, int r, int g, int bl, int tolerance = 60)
    {
        const std::map<std::string, int> geometry = geometryOf(mainX);
        const CEGUI::Rectf rect = box->getUnclippedOuterRect().get();
        int n = 0;
        for (int y = int(rect.top()) + 2; y < int(rect.bottom()) - 2; ++y)
            for (int x = int(rect.left()) + 2; x < int(rect.right()) - 2; ++x) {
                const int sx = geometry.at("X") + x, sy = geometry.at("Y") + y;
                if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height)
                    continue;
                const unsigned char* p = shot.at(sx, sy);
                n += std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance && std::abs(p[2] - bl) < tolerance;
            }
        return n;
    }
    // The covers of the two prefabricated walls of the project at path, read into the model.
    std::vector<float> coversOf(const fs::path& path)
    {
        std::vector<float> covers;
        if (!system->loadProject(path.string(), ProjectLoadMode{}))
            return covers;
        // The floor read from the file is the last one of the building.
        const auto& floors = ObjectManager::getSingleton().currentBuilding().floors;
        if (floors.empty())
            return covers;
        for (const auto& child : floors.back()->children)
            if (auto w = std::dynamic_pointer_cast<Wall_prefab3D>(child))
                covers.push_back(w->mainSetting->protection_Layer_Thickness);
        return covers;
    }

    // Only fold window i open, then the column scrolled by the wheel until the window shows whole.
    void bringIntoView(GUI_WallSetting& panel, size_t fold, CEGUI::Window* box)
    {
        for (size_t i = 0; i < panel.foldWindows().size(); ++i)
            if (i == fold)
                panel.foldWindows()[i]->unfold();
            else
                panel.foldWindows()[i]->fold();
        frames(5);
        Widget_AutoScroll* column = GUI_Main::getSingleton().selectionProperty->column();
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf view = column->outer->getUnclippedOuterRect().get();
        pointTo(g.at("X") + int(view.left() + 20), g.at("Y") + int(view.top() + view.getHeight() / 2));
        frames(2);
        for (int turn = 0; turn < 60; ++turn) {
            const CEGUI::Rectf r = box->getUnclippedOuterRect().get();
            if (r.top() >= view.top() && r.bottom() <= view.bottom() - 4)
                return;
            apptest::xdotool({"click", r.top() < view.top() ? "4" : "5"});
            frames(2);
        }
        ADD_FAILURE() << box->getNamePath() << " stays out of the panel's view";
    }
    // The panel as the screen shows it: every shown fold window holds its content windows one below
    // the other inside its own rectangle and under its title, the fold windows stand one below the
    // other, and each content window holds its shown widgets.
    void expectFoldsHoldTheirContent(GUI_WallSetting& panel)
    {
        float above = -1e9f;
        for (size_t i = 0; i < panel.foldWindows().size(); ++i) {
            Widget_FoldWin& fold = *panel.foldWindows()[i];
            if (!fold.outer->isEffectiveVisible())
                continue;
            SCOPED_TRACE("fold " + std::to_string(i));
            const CEGUI::Rectf outer = fold.outer->getUnclippedOuterRect().get();
            EXPECT_GE(outer.top(), above - 1.5f);
            above = outer.bottom();
            float top = fold.titleWin->getUnclippedOuterRect().get().bottom();
            for (size_t c = 0; c < fold.content->getChildCount(); ++c) {
                CEGUI::Window* window = fold.content->getChildAtIdx(c);
                if (!window->isVisible())
                    continue;
                SCOPED_TRACE(window->getName().c_str());
                EXPECT_TRUE(window->isEffectiveVisible());
                const CEGUI::Rectf r = window->getUnclippedOuterRect().get();
                EXPECT_GT(r.getHeight(), 10.0f);
                EXPECT_GE(r.top(), top - 1.5f);
                EXPECT_LE(r.bottom(), outer.bottom() + 1.5f);
                EXPECT_GE(r.left(), outer.left() - 1.5f);
                EXPECT_LE(r.right(), outer.right() + 1.5f);
                top = r.bottom();
                for (size_t k = 0; k < window->getChildCount(); ++k) {
                    const CEGUI::Window* item = window->getChildAtIdx(k);
                    if (!item->isVisible() || item->isAutoWindow())
                        continue;
                    // A list's rectangle takes in its drop list: its edit box is what shows.
                    const auto* list = dynamic_cast<const CEGUI::Combobox*>(item);
                    const CEGUI::Rectf w = (list ? list->getEditbox() : item)->getUnclippedOuterRect().get();
                    EXPECT_LE(w.bottom(), r.bottom() + 1.5f) << item->getName().c_str();
                    EXPECT_LE(w.right(), r.right() + 1.5f) << item->getName().c_str();
                }
            }
        }
    }

    void moveTo(int x, int y)
    {
        pointTo(x, y);
        frames(6);
    }
    // The ground point under a screen pixel (the main window's hit point).
    VORN::Vector3 planAt(int x, int y)
    {
        moveTo(x, y);
        return GUI_Main::getSingleton().hitPoint;
    }
    // The linear map from plan points to screen pixels, from the hit points at two pixels left of
    // the panels.
    void calibrate()
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        cx = g.at("X") + g.at("WIDTH") / 3;
        cy = g.at("Y") + g.at("HEIGHT") / 2;
        p0 = planAt(cx, cy);
        const VORN::Vector3 p1 = planAt(cx + 100, cy + 100);
        sx = (p1.x - p0.x) / 100.0;
        sz = (p1.z - p0.z) / 100.0;
        ASSERT_GT(std::fabs(sx), 1e-5);
        ASSERT_GT(std::fabs(sz), 1e-5);
    }
    int pixelX(double x) const { return cx + int(std::lround((x - p0.x) / sx)); }
    int pixelY(double z) const { return cy + int(std::lround((z - p0.z) / sz)); }

    bool hovers(const std::shared_ptr<Wall_prefab3D>& wall) const
    {
        const std::shared_ptr<BaseObject>& o = GUI_Main::getSingleton().selection.hoveredObject;
        return o && (o == wall || o->getOwner().lock() == wall);
    }
    // The pointer comes from an empty plan point onto the wall near (x, z) (its top face may stand
    // a few pixels off the ground's map) and clicks once the wall is hovered.
    bool clickWall(const std::shared_ptr<Wall_prefab3D>& wall, double x, double z)
    {
        for (int dy : {0, -3, 3, -6, 6, -9, 9, -12, 12, -16, 16, -20, 20}) {
            moveTo(pixelX(x), pixelY(z - 1.4));
            moveTo(pixelX(x), pixelY(z) + dy);
            if (!hovers(wall))
                continue;
            apptest::xdotool({"mousedown", "1"});
            frames(2);
            apptest::xdotool({"mouseup", "1"});
            frames(5);
            return true;
        }
        return false;
    }
    // A box drawn with the pointer from one empty plan corner to the other.
    void drawBox(double x0, double z0, double x1, double z1)
    {
        moveTo(pixelX(x0), pixelY(z0));
        apptest::xdotool({"mousedown", "1"});
        frames(3);
        for (int i = 1; i <= 8; ++i)
            moveTo(pixelX(x0 + (x1 - x0) * i / 8), pixelY(z0 + (z1 - z0) * i / 8));
        apptest::xdotool({"mouseup", "1"});
        frames(6);
    }
    bool selected(const std::shared_ptr<Wall_prefab3D>& wall) const
    {
        for (const auto& o : GUI_Main::getSingleton().selection.objects)
            if (o == wall)
                return true;
        return false;
    }

    // The plan's map, then both walls (a near its middle, b beside it) picked by clicks from an
    // empty selection; Escape drops a selection there is.
    void selectByClicks(const std::vector<std::shared_ptr<Wall_prefab3D>>& walls)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        ASSERT_NO_FATAL_FAILURE(calibrate());
        if (!main.selection.objects.empty()) {
            pressKeys("Escape");
            ASSERT_TRUE(framesUntil([&] { return main.selection.objects.empty(); }, 10000)) << consoleText();
        }
        for (const auto& w : walls) {
            const double z = w == b ? 3.1 : 0.1;
            ASSERT_TRUE(clickWall(w, 1.5, z)) << "the pointer finds no wall there\n" << consoleText();
            ASSERT_TRUE(framesUntil([&] { return selected(w); }, 20000)) << consoleText();
        }
        ASSERT_EQ(main.selection.objects.size(), walls.size()) << consoleText();
    }

    fs::path previous;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Wall_prefab3D> a, b;
    std::string mainX;
    int cx = 0, cy = 0;
    VORN::Vector3 p0;
    double sx = 1, sz = 1;
};

TEST_F(WallSettingWindow, ATypedCoverChangesBothWallsInOneUndoStepAndIsSaved)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a, b}));
    ASSERT_NE(main.wallSetting, nullptr) << consoleText();
    GUI_WallSetting& panel = *main.wallSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    // Folded from the geometry to the bars under the window, the outer leaf's bars come up.
    for (size_t i = 1; i < 8; ++i)
        panel.foldWindows()[i]->fold();
    frames(10);

    CEGUI::Window* cover = panel.widget("mMainSetting", "mProtection_Layer_Thickness");
    ASSERT_TRUE(cover->isEffectiveVisible());
    EXPECT_EQ(std::string(cover->getText().c_str()), "20");
    UndoStack& undo = UndoStack::getSingleton();
    const size_t before = undo.activeRecords().size();
    typeInto(cover, "30");
    ASSERT_TRUE(framesUntil(
        [&] {
            return std::fabs(a->mainSetting->protection_Layer_Thickness - 0.03f) < 1e-6f &&
                   std::fabs(b->mainSetting->protection_Layer_Thickness - 0.03f) < 1e-6f;
        },
        10000))
        << a->mainSetting->protection_Layer_Thickness << "\n" << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), before + 1);
    EXPECT_EQ(std::string(cover->getText().c_str()), "30");

    // The help button's message box, answered by the script.
    setenv("KVTA_MESSAGE_ANSWERS", "ok", 1);
    click(panel.widget("mMainSetting0", "parminfo"));
    frames(5);
    EXPECT_NEAR(a->mainSetting->protection_Layer_Thickness, 0.03f, 1e-6f);

    frames(10);
    const apptest::Picture shot = apptest::shoot((previous / "wall_setting_panel.png").string());
    ASSERT_GT(shot.width, 0);
    CEGUI::Window* kind = panel.widget("mMainSetting", "mWallPrefabType");
    CEGUI::Window* leaf = panel.widget("mOutwallSetting", "mConRebea_Len");
    EXPECT_EQ(std::string(kind->getText().c_str()), "\xE2\x80\x94");
    EXPECT_GT(pixelsNear(shot, cover, 0x0a, 0x7a, 0xea), 3);
    EXPECT_GT(pixelsNear(shot, kind, 0xed, 0x0e, 0x0e), 3);
    EXPECT_TRUE(leaf->isDisabled());
    // Two kinds of wall: only the main fold window is arranged, the outer leaf's is hidden.
    EXPECT_FALSE(leaf->isEffectiveVisible());

    const fs::path first = start.path() / "walls_cover30.kvta";
    const fs::path second = start.path() / "walls_undone.kvta";
    ASSERT_TRUE(system->writeProject(first.string(), true, 0)) << consoleText();
    // Ctrl+Z takes the step back for both walls.
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] {
        return a->mainSetting->protection_Layer_Thickness == 0.02f && b->mainSetting->protection_Layer_Thickness == 0.02f;
    }, 10000)) << consoleText();
    ASSERT_TRUE(system->writeProject(second.string(), true, 0)) << consoleText();
    a.reset();
    b.reset();
    floor.reset();
    // Every prefabricated wall read back carries the cover of its file.
    for (const auto& [path, expected] : {std::pair{first, 0.03f}, std::pair{second, 0.02f}}) {
        const std::vector<float> saved = coversOf(path);
        ASSERT_EQ(saved.size(), 2u) << path << "\n" << consoleText();
        for (float c : saved)
            EXPECT_NEAR(c, expected, 1e-6f) << path;
    }
}

TEST_F(WallSettingWindow, AClickedRadioButtonChangesTheWallInOneStepAndUTakesItBack)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a}));
    ASSERT_NE(main.wallSetting, nullptr) << consoleText();
    GUI_WallSetting& panel = *main.wallSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    // A shear wall: the main fold holds the top-wall settings; the other folds are closed.
    for (size_t i = 1; i < panel.foldWindows().size(); ++i)
        panel.foldWindows()[i]->fold();
    frames(10);
    CEGUI::Window* radio = panel.widget("mTopWallSetting", "mTopWallDirctionAnchorType_1");
    ASSERT_TRUE(radio->isEffectiveVisible());
    const int32_t before = a->mainSetting->topWallDirctionAnchorType;
    ASSERT_EQ(before, 0);
    UndoStack& undo = UndoStack::getSingleton();
    const size_t steps = undo.activeRecords().size();
    click(radio);
    ASSERT_TRUE(framesUntil([&] { return a->mainSetting->topWallDirctionAnchorType == 1; }, 10000)) << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), steps + 1);
    EXPECT_EQ(b->mainSetting->topWallDirctionAnchorType, 0);  // not selected
    frames(10);
    const apptest::Picture shot = apptest::shoot((previous / "wall_setting_radio.png").string());
    ASSERT_GT(shot.width, 0);
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(radio)->isSelected());
    // The two anchor length boxes follow the choice: by length, the length box.
    EXPECT_EQ(std::string(radio->getText().c_str()), "按长度");
    EXPECT_FALSE(panel.widget("mTopWallSetting", "mATopWallDirctionAnchorLen")->isDisabled());
    EXPECT_TRUE(panel.widget("mTopWallSetting", "mRTopWallDirctionAnchorLen")->isDisabled());

    const fs::path saved = start.path() / "wall_radio.kvta";
    ASSERT_TRUE(system->writeProject(saved.string(), true, 0)) << consoleText();
    // "u" typed on the command line takes the edit back.
    apptest::xdotool({"type", "--delay", "40", "u"});
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(framesUntil([&] { return a->mainSetting->topWallDirctionAnchorType == before; }, 20000))
        << consoleText();
}


TEST_F(WallSettingWindow, EveryWallKindPlacesItsContentWindowsInsideTheirFoldWindowsOnTheScreen)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    ASSERT_NE(main.wallSetting, nullptr);
    GUI_WallSetting& panel = *main.wallSetting;
    // The content windows that the kind arrangement places, with their fold windows.
    const struct {
        int32_t kind;
        std::vector<std::pair<size_t, const char*>> placed;
    } kinds[] = {
        {0,
         {{0, "mTopWallSetting"}, {1, "mGeometrySetting2"}, {4, "mVerticalRebarSettign"}, {4, "mHoopSetting"},
          {6, "mLinkwallSetting"}}},
        {1, {{3, "mPull"}, {4, "mVerticalRebarSettign_Cavity"}, {6, "mLinkwallSetting"}}},
        {2,
         {{0, "mTopWallSetting"}, {4, "mVerticalRebarSettign_filling2"}, {4, "mHoopSetting"}, {6, "mLinkwallSetting2"}}},
        {3, {{3, "mPull"}, {4, "mVerticalRebarSettign_Cavity"}, {9, "mWalking"}}},
    };
    for (const auto& c : kinds) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // The kind is the wall's own as the model made it, set here before the wall is picked
        // (the panel's kind list changes it as an edit, which another test drives); the panel
        // arranges its windows for the kind when the wall is picked again.
        a->mainSetting->wallPrefabType = c.kind;
        ASSERT_NO_FATAL_FAILURE(selectByClicks({a}));
        ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
        frames(10);
        for (const auto& [fold, name] : c.placed) {
            ASSERT_NE(panel.content(name), nullptr) << name;
            EXPECT_EQ(panel.content(name)->getParent(), panel.foldWindows()[fold]->content) << name;
            EXPECT_TRUE(panel.foldWindows()[fold]->outer->isVisible()) << name;
        }
        for (const auto& fold : panel.foldWindows())
            fold->unfold();
        frames(10);
        expectFoldsHoldTheirContent(panel);
        // The wall body's fold window on the screen, and the lifting one for the kinds with ties.
        bringIntoView(panel, 4, panel.foldWindows()[4]->titleWin);
        frames(10);
        EXPECT_GT(apptest::shoot((previous / ("wall_setting_kind" + std::to_string(c.kind) + ".png")).string()).width, 0);
        if (c.kind == 1 || c.kind == 3) {
            bringIntoView(panel, 3, panel.foldWindows()[3]->titleWin);
            frames(10);
            EXPECT_GT(apptest::shoot((previous / ("wall_setting_kind" + std::to_string(c.kind) + "_lifting.png")).string())
                          .width,
                      0);
        }
    }
}

TEST_F(WallSettingWindow, TheGroutSleeveListOpenedByItsButtonStaysOpen)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    PropertyLibrary& sleeves = getPropertyLibrary(kPropertyGroutSleeve);
    for (const char* name : {"GT-A", "GT-B"})
        sleeves.getOrCreate(name);
    // Grout-sleeve anchors on every part of the wall: the panel shows the sleeve list.
    for (const auto& child : a->getChildren()) {
        std::shared_ptr<subwall_flatHoopSetting>* hoop = nullptr;
        if (auto flat = std::dynamic_pointer_cast<subwall_flat>(child))
            hoop = &flat->hoopSetting;
        else if (auto end = std::dynamic_pointer_cast<subwall_endpoint>(child))
            hoop = &end->hoopSetting;
        if (!hoop)
            continue;
        if (!*hoop)
            *hoop = std::make_shared<subwall_flatHoopSetting>();
        (*hoop)->aPType = 5;
    }
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a}));
    ASSERT_NE(main.wallSetting, nullptr) << consoleText();
    GUI_WallSetting& panel = *main.wallSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    auto* combo = dynamic_cast<CEGUI::Combobox*>(panel.widget("mVerticalRebarSettign", "mCustomApPropertyName"));
    ASSERT_NE(combo, nullptr);
    CEGUI::Window* button = combo->getPushButton();
    bringIntoView(panel, 4, button);
    frames(10);
    ASSERT_TRUE(button->isEffectiveVisible());
    // The press and release on the list's button open the list, which stays open once the
    // release has been handled.
    CEGUI::ComboDropList* drop = combo->getDropList();
    click(button);
    ASSERT_TRUE(framesUntil([&] { return drop->isEffectiveVisible(); }, 10000)) << "the list did not open";
    frames(20);
    apptest::shoot((previous / "wall_setting_sleeve_list.png").string());
    ASSERT_TRUE(drop->isEffectiveVisible()) << "the list closed under the press that opened it";
    EXPECT_GE(drop->getItemCount(), 2u);
}

// What a project file holds of one prefabricated wall.
struct SavedWallSettings {
    int kind = -1;
    float cover = 0, onsiteTop = 0, hoistingMargin = 0, bandMargin = 0;
    std::string mould;
};

// Reads project files in processes of their own (the graphics system and the object manager are
// singletons): the reader is forked before the window system starts and forks one fresh child per
// file it is asked for.
class SavedWallsReader {
public:
    ~SavedWallsReader() { stop(); }
    void start(const fs::path& startFolder)
    {
        int ask[2], answer[2];
        if (pipe(ask) != 0)
            return;
        if (pipe(answer) != 0) {
            close(ask[0]);
            close(ask[1]);
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(ask[1]);
            close(answer[0]);
            serve(ask[0], answer[1], startFolder);
            _exit(0);
        }
        close(ask[0]);
        close(answer[1]);
        requests = ask[1];
        answers = answer[0];
    }
    void stop()
    {
        if (requests >= 0)
            close(requests);
        if (answers >= 0)
            close(answers);
        requests = answers = -1;
        if (pid > 0) {
            apptest::Child reader;
            reader.pid = pid;
            apptest::waitChild(reader, 60000);
            pid = -1;
        }
    }
    // The prefabricated walls of the file by kind; none when the file could not be read.
    std::vector<SavedWallSettings> read(const fs::path& project)
    {
        std::vector<SavedWallSettings> walls;
        const std::string line = project.string() + "\n";
        if (requests < 0 || write(requests, line.data(), line.size()) != ssize_t(line.size()))
            return walls;
        char status = 0;
        if (::read(answers, &status, 1) != 1 || status != '0')
            return walls;
        std::istringstream in(testsupport::readFileBytes(listingOf(project)));
        for (SavedWallSettings w;
             in >> w.kind >> w.cover >> w.onsiteTop >> w.hoistingMargin >> w.bandMargin >> std::quoted(w.mould);)
            walls.push_back(w);
        std::sort(walls.begin(), walls.end(), [](const auto& x, const auto& y) { return x.kind < y.kind; });
        return walls;
    }

private:
    static fs::path listingOf(const fs::path& project) { return project.string() + ".txt"; }
    static void serve(int ask, int answer, const fs::path& startFolder)
    {
        std::string path;
        char c = 0;
        while (::read(ask, &c, 1) == 1) {
            if (c != '\n') {
                path += c;
                continue;
            }
            const pid_t child = fork();
            if (child == 0)
                _exit(list(path, startFolder));
            int status = 0;
            waitpid(child, &status, 0);
            const char code = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? '0' : '1';
            if (write(answer, &code, 1) != 1)
                return;
            path.clear();
        }
    }
    // Per wall: kind, cover, top cast-in-place height, lifting offset, the first body's band bar
    // margin and the mould name.
    static int list(const fs::path& project, const fs::path& startFolder)
    {
        setStartupFolderForTesting(startFolder.string());
        setCurrentUserName("");
        GraphicsSystem graphics;
        graphics.createProjectServices();
        if (!graphics.loadProject(project.string(), ProjectLoadMode{}))
            return 2;
        std::ofstream out(listingOf(project));
        out << std::setprecision(9);
        for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
            for (const auto& child : floor->children) {
                auto* wall = dynamic_cast<Wall_prefab3D*>(child.get());
                if (!wall || wall->isRemoved())
                    continue;
                const subwall_mainSetting& m = *wall->mainSetting;
                float band = -1;
                for (const auto& part : wall->children)
                    if (auto* body = dynamic_cast<subwall_flat*>(part.get()); body && body->hoopSetting) {
                        band = body->hoopSetting->rbBandMargin;
                        break;
                    }
                out << m.wallPrefabType << ' ' << m.protection_Layer_Thickness << ' ' << m.onsiteHeight_upper_main << ' '
                    << m.hoistingMargin << ' ' << band << ' ' << std::quoted(wall->mouldName) << '\n';
            }
        out.close();
        return out ? 0 : 3;
    }

    pid_t pid = -1;
    int requests = -1, answers = -1;
};

// The walls are picked in the plan with the pointer; the files are read by the reader.
class ClickedWallSettingWindow : public WallSettingWindow {
protected:
    void SetUp() override
    {
        reader.start(start.path());
        WallSettingWindow::SetUp();
        if (system)
            // The program's own file dialogs, scripted by the test.
            system->setProjectFrontEnd(std::make_unique<WindowProjectFrontEnd>(*window));
    }
    void TearDown() override
    {
        WallSettingWindow::TearDown();
        reader.stop();
    }

    // Work phase 2 and the plan's map, then the wall clicked near (x, z): the panel showing it, or
    // null after a failure.
    GUI_WallSetting* showByClick(const std::shared_ptr<Wall_prefab3D>& wall, double x, double z)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        main.switchPhase(2);
        frames(20);
        calibrate();
        if (HasFatalFailure() || !main.wallSetting)
            return nullptr;
        GUI_WallSetting& panel = *main.wallSetting;
        if (!clickWall(wall, x, z)) {
            ADD_FAILURE() << "the pointer finds no wall there\n" << consoleText();
            return nullptr;
        }
        if (!framesUntil([&] { return selected(wall) && panel.isVisible(); }, 20000)) {
            ADD_FAILURE() << "no panel for the clicked wall\n" << consoleText();
            return nullptr;
        }
        return &panel;
    }

    // Into the command line: "u" and Return.
    void typeUndo()
    {
        click(console.inputLine());
        apptest::xdotool({"type", "--delay", "40", "u"});
        apptest::xdotool({"key", "Return"});
        frames(10);
    }
    // The ribbon's file page, then its save button.
    void saveThroughRibbon()
    {
        GUI_Main& main = GUI_Main::getSingleton();
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* page = ribbon->findWindow("file");
        ASSERT_NE(page, nullptr);
        for (const auto& [tab, shown] : ribbon->tabButtons())
            if (shown == page)
                click(tab);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }, 10000));
        CEGUI::Window* save = main.mainMenu->control("file/save");
        ASSERT_NE(save, nullptr);
        click(save);
    }

    SavedWallsReader reader;
};

TEST_F(ClickedWallSettingWindow, ClickedWallsShowTheirValuesAndEveryTypedBoxIsOneUndoStep)
{
    // The shear wall lifts with offsets and has band bars in its bodies.
    a->mainSetting->createHoisting = 1;
    a->mainSetting->setHoistingMargin = 1;
    for (const auto& part : a->children)
        if (auto* body = dynamic_cast<subwall_flat*>(part.get()))
            body->hoopSetting->createBrandRebar = 1;
        else if (auto* end = dynamic_cast<subwall_endpoint*>(part.get()))
            end->hoopSetting->createBrandRebar = 1;
    // The shear wall clicked: its panel with the folds of its kind.
    GUI_WallSetting* shown = showByClick(a, 1.5, 0.1);
    ASSERT_NE(shown, nullptr);
    GUI_WallSetting& panel = *shown;
    EXPECT_FALSE(selected(b));
    CEGUI::Window* cover = panel.widget("mMainSetting", "mProtection_Layer_Thickness");
    EXPECT_EQ(std::string(cover->getText().c_str()), "20");
    EXPECT_EQ(std::string(panel.widget("mMainSetting", "mWallPrefabType")->getText().c_str()), "混凝土剪力墙");

    UndoStack& undo = UndoStack::getSingleton();
    struct Edit {
        size_t fold;
        const char* content;
        const char* box;
        const char* typed;
        std::function<bool()> done;
    };
    auto hoopBand = [](const Wall_prefab3D& w) {
        for (const auto& part : w.children)
            if (auto* body = dynamic_cast<subwall_flat*>(part.get()))
                return body->hoopSetting->rbBandMargin;
        return -1.0f;
    };
    const float bandBefore = hoopBand(*a), bandOfB = hoopBand(*b);
    const float onsiteOfB = b->mainSetting->onsiteHeight_upper_main;
    const Edit single[] = {
        {1, "mGeometrySetting", "mOnsiteHeight_upper_main", "150",
         [&] { return std::fabs(a->mainSetting->onsiteHeight_upper_main - 0.15f) < 1e-6f; }},
        {4, "mVerticalRebarSettign", "mRbBandMargin", "40", [&] { return std::fabs(hoopBand(*a) - 0.04f) < 1e-6f; }},
        {3, "mLiftpointSetting", "mHoistingMargin", "16",
         [&] { return std::fabs(a->mainSetting->hoistingMargin - 0.016f) < 1e-6f; }},
    };
    for (const Edit& e : single) {
        SCOPED_TRACE(e.box);
        CEGUI::Window* box = panel.widget(e.content, e.box);
        ASSERT_NE(box, nullptr);
        bringIntoView(panel, e.fold, box);
        ASSERT_TRUE(box->isEffectiveVisible());
        ASSERT_FALSE(box->isDisabled());
        const size_t steps = undo.activeRecords().size();
        typeInto(box, e.typed);
        ASSERT_TRUE(framesUntil(e.done, 10000)) << consoleText();
        EXPECT_EQ(undo.activeRecords().size(), steps + 1);
        EXPECT_EQ(std::string(box->getText().c_str()), e.typed);
    }
    EXPECT_EQ(b->mainSetting->onsiteHeight_upper_main, onsiteOfB);
    EXPECT_EQ(hoopBand(*b), bandOfB);
    EXPECT_NE(bandBefore, hoopBand(*a));

    // The shown values of one wall: blue for its own values, grey for the outer leaf it lacks.
    CEGUI::Window* leaf = panel.widget("mOutwallSetting", "mConRebea_Len");
    bringIntoView(panel, 8, leaf);
    frames(10);
    apptest::Picture shot = apptest::shoot((previous / "wall_setting_clicked.png").string());
    ASSERT_GT(shot.width, 0);
    // A disabled box has the panel's grey inside, an enabled one white.
    EXPECT_TRUE(leaf->isEffectiveVisible());
    EXPECT_TRUE(leaf->isDisabled());
    EXPECT_EQ(pixelsNear(shot, leaf, 0xff, 0xff, 0xff, 8), 0);
    EXPECT_GT(pixelsNear(shot, leaf, 0xdf, 0xdf, 0xdf, 8), 100);
    CEGUI::Window* onsite = panel.widget("mGeometrySetting", "mOnsiteHeight_upper_main");
    bringIntoView(panel, 1, onsite);
    frames(10);
    shot = apptest::shoot((previous / "wall_setting_clicked_geometry.png").string());
    EXPECT_GT(pixelsNear(shot, onsite, 0xff, 0xff, 0xff, 8), 100);
    EXPECT_GT(pixelsNear(shot, onsite, 0x0a, 0x7a, 0xea), 3);

    // The truss wall joins by a box drawn around it: two kinds, only the main fold window.
    drawBox(-0.6, 2.4, 3.6, 3.8);
    ASSERT_TRUE(framesUntil([&] { return selected(a) && selected(b); }, 20000)) << consoleText();
    frames(10);
    CEGUI::Window* kind = panel.widget("mMainSetting", "mWallPrefabType");
    EXPECT_EQ(std::string(kind->getText().c_str()), "\xE2\x80\x94");
    EXPECT_FALSE(panel.foldWindows()[1]->outer->isVisible());
    bringIntoView(panel, 0, cover);
    shot = apptest::shoot((previous / "wall_setting_clicked_two.png").string());
    ASSERT_GT(shot.width, 0);
    EXPECT_GT(pixelsNear(shot, cover, 0x0a, 0x7a, 0xea), 3);
    EXPECT_GT(pixelsNear(shot, kind, 0xed, 0x0e, 0x0e), 3);

    // The cover and the mould name typed for both walls, one undo step each.
    CEGUI::Window* mould = panel.widget("mMainSetting", "mMouldName");
    size_t steps = undo.activeRecords().size();
    typeInto(cover, "30");
    ASSERT_TRUE(framesUntil(
        [&] {
            return std::fabs(a->mainSetting->protection_Layer_Thickness - 0.03f) < 1e-6f &&
                   std::fabs(b->mainSetting->protection_Layer_Thickness - 0.03f) < 1e-6f;
        },
        10000))
        << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), steps + 1);
    steps = undo.activeRecords().size();
    typeInto(mould, "WQ-7");
    ASSERT_TRUE(framesUntil([&] { return a->mouldName == "WQ-7" && b->mouldName == "WQ-7"; }, 10000))
        << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), steps + 1);
    frames(10);
    apptest::shoot((previous / "wall_setting_clicked_typed.png").string());

    // Saved through the ribbon's save button, which asks for the file once.
    const fs::path project = start.path() / "walls.kvtx";
    files.answers = {std::vector<std::string>{project.string()}};
    ASSERT_NO_FATAL_FAILURE(saveThroughRibbon());
    ASSERT_TRUE(framesUntil([&] { return fs::exists(project); }, 30000)) << consoleText();
    const fs::path edited = start.path() / "walls_edited.kvtx";
    fs::copy_file(project, edited);

    // "u" takes back the mould name, then the cover, and nothing else.
    typeUndo();
    ASSERT_TRUE(framesUntil([&] { return a->mouldName.empty() && b->mouldName.empty(); }, 20000)) << consoleText();
    EXPECT_NEAR(b->mainSetting->protection_Layer_Thickness, 0.03f, 1e-6f);
    // The panel shows what the undo left.
    EXPECT_TRUE(framesUntil([&] { return mould->getText().empty(); }, 10000)) << mould->getText().c_str();
    EXPECT_EQ(std::string(cover->getText().c_str()), "30");
    typeUndo();
    ASSERT_TRUE(framesUntil([&] { return std::fabs(b->mainSetting->protection_Layer_Thickness - 0.02f) < 1e-6f; }, 20000))
        << consoleText();
    EXPECT_NEAR(a->mainSetting->protection_Layer_Thickness, 0.02f, 1e-6f);
    EXPECT_NEAR(a->mainSetting->hoistingMargin, 0.016f, 1e-6f);
    EXPECT_TRUE(framesUntil([&] { return std::string(cover->getText().c_str()) == "20"; }, 10000))
        << cover->getText().c_str();
    frames(10);
    apptest::shoot((previous / "wall_setting_clicked_undone.png").string());
    const auto written = fs::last_write_time(project);
    ASSERT_NO_FATAL_FAILURE(saveThroughRibbon());
    ASSERT_TRUE(framesUntil([&] { return fs::last_write_time(project) != written; }, 30000)) << consoleText();
    EXPECT_EQ(files.asked.size(), 1u);

    // Both files read back in processes of their own.
    const std::vector<SavedWallSettings> first = reader.read(edited), second = reader.read(project);
    ASSERT_EQ(first.size(), 2u) << consoleText();
    ASSERT_EQ(second.size(), 2u) << consoleText();
    for (const auto* saved : {&first, &second}) {
        const SavedWallSettings& shear = (*saved)[0];
        const SavedWallSettings& truss = (*saved)[1];
        EXPECT_EQ(shear.kind, 0);
        EXPECT_EQ(truss.kind, 3);
        EXPECT_NEAR(shear.onsiteTop, 0.15f, 1e-6f);
        EXPECT_NEAR(shear.hoistingMargin, 0.016f, 1e-6f);
        EXPECT_NEAR(shear.bandMargin, 0.04f, 1e-6f);
        EXPECT_NEAR(truss.onsiteTop, onsiteOfB, 1e-6f);
        EXPECT_NEAR(truss.bandMargin, bandOfB, 1e-6f);
    }
    for (const SavedWallSettings& w : first) {
        EXPECT_NEAR(w.cover, 0.03f, 1e-6f);
        EXPECT_EQ(w.mould, "WQ-7");
    }
    for (const SavedWallSettings& w : second) {
        EXPECT_NEAR(w.cover, 0.02f, 1e-6f);
        EXPECT_EQ(w.mould, "");
    }
}

TEST_F(ClickedWallSettingWindow, AValueBeyondTheTrussWallsRangeIsRefusedAndTabCommitsAndMovesOn)
{
    GUI_WallSetting* shown = showByClick(b, 1.5, 3.1);
    ASSERT_NE(shown, nullptr);
    GUI_WallSetting& panel = *shown;
    EXPECT_FALSE(selected(a));
    EXPECT_EQ(std::string(panel.widget("mMainSetting", "mWallPrefabType")->getText().c_str()), "桁架叠合墙");

    auto* onsite = static_cast<CEGUI::Editbox*>(panel.widget("mGeometrySetting", "mOnsiteHeight_upper_main"));
    bringIntoView(panel, 1, onsite);
    const std::string stored = onsite->getText().c_str();
    const float before = b->mainSetting->onsiteHeight_upper_main;
    const float ofA = a->mainSetting->onsiteHeight_upper_main;
    UndoStack& undo = UndoStack::getSingleton();
    const size_t steps = undo.activeRecords().size();
    // 500 mm lies beyond the truss wall's 200 mm: refused, the stored value shown again, the box
    // still active with its text selected.
    typeInto(onsite, "500");
    ASSERT_TRUE(framesUntil([&] { return consoleHas(GUI_WallSetting::kRefusedMessage); }, 10000)) << consoleText();
    EXPECT_EQ(b->mainSetting->onsiteHeight_upper_main, before);
    EXPECT_EQ(undo.activeRecords().size(), steps);
    EXPECT_EQ(std::string(onsite->getText().c_str()), stored);
    EXPECT_TRUE(onsite->isActive());
    EXPECT_EQ(onsite->getSelectionLength(), onsite->getText().length());
    frames(10);
    apptest::shoot((previous / "wall_setting_refused.png").string());

    // 150 and Tab: stored in one step, the next box of the group takes the focus.
    typeInto(onsite, "150", "Tab");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(b->mainSetting->onsiteHeight_upper_main - 0.15f) < 1e-6f; }, 10000))
        << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), steps + 1);
    EXPECT_EQ(a->mainSetting->onsiteHeight_upper_main, ofA);  // not selected
    EXPECT_FALSE(onsite->isActive());
    EXPECT_TRUE(panel.widget("mGeometrySetting", "mOutSideWall_mKeyPointHeight")->isActive());
}

TEST_F(ClickedWallSettingWindow, ThePanelsButtonsPlaceAndEraseWeightReduceBlocksAndOpenTheirPanels)
{
    GUI_WallSetting* shown = showByClick(a, 1.5, 0.1);
    ASSERT_NE(shown, nullptr);
    GUI_WallSetting& panel = *shown;

    auto blocks = [this] {
        size_t n = 0;
        for (const auto& part : a->children)
            if (auto* body = dynamic_cast<subwall_flat*>(part.get()))
                n += body->weightReduceBlocks().size();
        return n;
    };
    UndoStack& undo = UndoStack::getSingleton();
    for (const auto& [name, placing] :
         {std::pair{"mBtPlaceWeightReduce", true}, std::pair{"mBtEraseWeightReduce", false}}) {
        SCOPED_TRACE(name);
        const size_t steps = undo.activeRecords().size();
        CEGUI::Window* button = panel.widget("mGeometrySetting2", name);
        bringIntoView(panel, 1, button);
        click(button);
        ASSERT_TRUE(framesUntil([&, placing = placing] { return (blocks() > 0) == placing; }, 10000)) << consoleText();
        EXPECT_EQ(undo.activeRecords().size(), steps + 1);
        frames(10);
        if (placing)
            apptest::shoot((previous / "wall_setting_weight_reduce.png").string());
    }

    // The grout-sleeve library on its sleeve kind, the code rules of the coupling beam's bars and
    // the wall split panel.
    GUI_Main& main = GUI_Main::getSingleton();
    const struct {
        size_t fold;
        const char* content;
        const char* name;
        GUI_Base* opens;
        const char* shot;
    } opening[] = {
        {4, "mVerticalRebarSettign", "mOpenPorpertyManager", main.customBuildInManager.get(),
         "wall_setting_sleeve_library.png"},
        {5, "mBeamSetting", "show_tips_rules", main.keyTipsRules.get(), "wall_setting_code_rules.png"},
        {0, "mMainSetting0", "mWallSplit", main.wallSplit.get(), "wall_setting_split.png"},
    };
    for (const auto& o : opening) {
        SCOPED_TRACE(o.name);
        ASSERT_NE(o.opens, nullptr);
        CEGUI::Window* button = panel.widget(o.content, o.name);
        bringIntoView(panel, o.fold, button);
        click(button);
        ASSERT_TRUE(framesUntil([&] { return o.opens->isVisible(); }, 10000)) << consoleText();
        frames(10);
        apptest::shoot((previous / o.shot).string());
        o.opens->setVisible(false);
        frames(5);
    }
}

TEST_F(ClickedWallSettingWindow, ACavityWallTakesTheLiftingNumberAsItsBarDiameter)
{
    b->mainSetting->wallPrefabType = 1;
    b->mainSetting->createHoisting = 1;
    b->mainSetting->setHoistingMargin = 1;
    const float margin = b->mainSetting->hoistingMargin;
    GUI_WallSetting* shown = showByClick(b, 1.5, 3.1);
    ASSERT_NE(shown, nullptr);
    GUI_WallSetting& panel = *shown;
    EXPECT_EQ(std::string(panel.widget("mLiftpointSetting", "mHoistingMargin_Label")->getText().c_str()), "吊环直径：");

    CEGUI::Window* box = panel.widget("mLiftpointSetting", "mHoistingMargin");
    bringIntoView(panel, 3, box);
    ASSERT_FALSE(box->isDisabled());
    UndoStack& undo = UndoStack::getSingleton();
    const size_t steps = undo.activeRecords().size();
    typeInto(box, "16");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(b->mainSetting->auxiliaryRadius - 0.008f) < 1e-6f; }, 10000))
        << consoleText();
    EXPECT_EQ(b->mainSetting->hoistingMargin, margin);
    EXPECT_EQ(undo.activeRecords().size(), steps + 1);
    EXPECT_EQ(std::string(box->getText().c_str()), "16");
    frames(10);
    const apptest::Picture shot = apptest::shoot((previous / "wall_setting_cavity_lifting.png").string());
    ASSERT_GT(shot.width, 0);
    // A ticked box of the wall's own setting reads blue like an unticked one.
    CEGUI::Window* hoisting = panel.widget("mLiftpointSetting", "mCreateHoisting");
    ASSERT_TRUE(static_cast<CEGUI::ToggleButton*>(hoisting)->isSelected());
    EXPECT_GT(pixelsNear(shot, hoisting, 0x0a, 0x7a, 0xea), 3);
    EXPECT_GT(pixelsNear(shot, panel.widget("mLiftpointSetting", "mHoistingPosPercent"), 0x0a, 0x7a, 0xea), 3);
}

}  // namespace
}  // namespace zel
