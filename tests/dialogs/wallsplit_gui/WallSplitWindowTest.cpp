// The wall split panel in the running program under a virtual X server: a floor of two plain
// walls meeting in an L, the ribbon's wall/mBtWallSplit opens the panel in its own window, the
// pointer presses "mPreProcessorAll" (grouped on the worker pool) and "mAutoSplit", enters the
// split-point mode and clicks a point on the long wall in the plan, a length is typed into a
// dimension and "mApplySplit" generates the walls. The project is written and read back with its
// prefabricated walls; "u" takes the generation back and the project written again holds plain
// walls only. Screenshots (wall_split_panel.png, wall_split_done.png in the working folder).
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_WallSplit.h"
#include "dialogs/WallSplitGroup.h"
#include "floor/FloorLayer.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/TextElement.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class WallSplitWindow : public apptest::InProcessWindowTest {
protected:
    WallSplitWindow() : apptest::InProcessWindowTest(2) {}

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
        floor->displayFlags |= BaseObject::kVisible | BaseObject::kDrawable;
        plainWall({{0, 0}, {6, 0}, {6, 0.2f}, {0, 0.2f}});
        plainWall({{5.8f, 0.2f}, {6, 0.2f}, {6, 3}, {5.8f, 3}});
        frames(10);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    void TearDown() override
    {
        floor.reset();
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }

    void plainWall(const std::vector<std::pair<float, float>>& outline)
    {
        auto wall = makeObjectByType(Wall::kTypeFlag);
        floor->addChild(wall);
        auto result = floor->search->createResult(kResultWall);
        for (const auto& [x, z] : outline)
            result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
        wall->linkReference(result);
        wall->markRenderDataDirty();
    }

    void clickAt(int x, int y)
    {
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    void click(const std::string& xId, const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        clickAt(g.at("X") + int(r.left() + r.getWidth() / 2), g.at("Y") + int(r.top() + r.getHeight() / 2));
    }
    void shoot(const std::string& name)
    {
        frames(10);
        const apptest::Picture shot = apptest::shoot((previous / name).string());
        EXPECT_GT(shot.width, 0) << name;
    }
    // The pointer's plan point after a move to the screen pixel (the main window's hit point).
    VORN::Vector3 planAt(int x, int y)
    {
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(6);
        return GUI_Main::getSingleton().hitPoint;
    }
    // Counts of live plain and prefabricated walls on the last floor of the project at path.
    std::pair<int, int> wallsOf(const fs::path& path)
    {
        if (!system->loadProject(path.string(), ProjectLoadMode{}))
            return {-1, -1};
        const auto& floors = ObjectManager::getSingleton().currentBuilding().floors;
        if (floors.empty())
            return {-1, -1};
        std::pair<int, int> n{0, 0};
        for (const auto& child : floors.back()->children)
            if (child && !child->isRemoved()) {
                n.first += child->getTypeFlag() == Wall::kTypeFlag;
                n.second += child->getTypeFlag() == Wall_prefab3D::kTypeFlag;
            }
        return n;
    }

    fs::path previous;
    std::shared_ptr<FloorLayer> floor;
    std::string mainX;
};

TEST_F(WallSplitWindow, PlainWallsAreSplitIntoPrefabricatedWallsAndUTakesThemBack)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    ASSERT_NE(main.wallSplit, nullptr);
    GUI_WallSplit& panel = *main.wallSplit;

    // The ribbon's wall page, then its split button.
    ToolBarManager* ribbon = ToolBarManager::instance();
    ASSERT_NE(ribbon, nullptr);
    CEGUI::Window* wallPage = ribbon->findWindow("wall");
    ASSERT_NE(wallPage, nullptr);
    for (const auto& [tab, page] : ribbon->tabButtons())
        if (page == wallPage)
            click(mainX, tab);
    ASSERT_TRUE(framesUntil([&] { return wallPage->isEffectiveVisible(); }));
    CEGUI::Window* splitButton = main.mainMenu->control("wall/mBtWallSplit");
    ASSERT_NE(splitButton, nullptr);
    click(mainX, splitButton);
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    std::string panelX;
    ASSERT_TRUE(framesUntil([&] { return !(panelX = xWindow(GUI_WallSplit::kTitle)).empty(); }, 20000));
    frames(10);

    click(panelX, panel.child("mPreProcessorAll"));
    ASSERT_TRUE(framesUntil([&] { return panel.mode == GUI_WallSplit::kModeReady; }, 30000)) << consoleText();
    ASSERT_EQ(panel.groups.size(), 1u);
    click(panelX, panel.child("mAutoSplit"));
    frames(5);
    ASSERT_FALSE(panel.groups[0].splitMap.empty());

    // The long wall's line (along x) and its positions.
    PairCenterLine_DoublePrecission* longLine = nullptr;
    for (PairCenterLine_DoublePrecission* line : panel.groups[0].lineList())
        if (std::fabs(line->dir.x) > 0.9)
            longLine = line;
    ASSERT_NE(longLine, nullptr);
    const size_t before = panel.groups[0].splitMap[longLine].size();

    // A split point clicked on the long wall at x = 3.0 of the plan: the pixel found from two
    // pointer positions of the (linear) plan view.
    const size_t panelRecordsBefore = UndoStack::getSingleton().activeRecords().size();
    click(panelX, panel.child("mAddSplitPoint"));
    ASSERT_EQ(panel.mode, GUI_WallSplit::kModePlacing);
    // The panel's window out of the way of the plan's middle.
    const std::map<std::string, int> g = geometryOf(mainX);
    apptest::xdotool({"windowmove", panelX, std::to_string(g.at("X") + g.at("WIDTH") - int(panel.width) - 10),
                      std::to_string(g.at("Y") + g.at("HEIGHT") - int(panel.height) - 60)});
    frames(10);
    shoot("wall_split_placing.png");
    const int cx = g.at("X") + g.at("WIDTH") / 2, cy = g.at("Y") + g.at("HEIGHT") / 2;
    const VORN::Vector3 p0 = planAt(cx, cy), p1 = planAt(cx + 100, cy + 100);
    ASSERT_GT(std::fabs(p1.x - p0.x), 1e-4f) << g.at("X") << " " << g.at("Y") << " " << g.at("WIDTH") << " " << g.at("HEIGHT");
    ASSERT_GT(std::fabs(p1.z - p0.z), 1e-4f);
    const double sx = (p1.x - p0.x) / 100.0, sz = (p1.z - p0.z) / 100.0;
    const int px = cx + int(std::lround((3.0 - p0.x) / sx)), py = cy + int(std::lround((0.1 - p0.z) / sz));
    clickAt(px, py);
    ASSERT_TRUE(framesUntil([&] { return panel.groups[0].splitMap[longLine].size() == before + 1; }, 10000))
        << consoleText() << " hit " << main.hitPoint.x << " " << main.hitPoint.z;
    EXPECT_TRUE(consoleHas("成功添加切分点，可继续添加，右键退出"));
    // A right click leaves the mode.
    apptest::xdotool({"click", "3"});
    ASSERT_TRUE(framesUntil([&] { return panel.mode == GUI_WallSplit::kModeReady; }, 10000));
    // A clicked point makes no undo record: the panel's undo list is as it was.
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), panelRecordsBefore);

    // 1000 typed into the first editable dimension of the long line: its first piece starts at 1.0.
    frames(5);
    std::shared_ptr<DimItem> first;
    const VORN::Vector3 lineStart(float(longLine->start.x), 0, float(longLine->start.y));
    float nearest = 1e9f;
    for (const auto& item : panel.dimensionBatch->items())
        if (item->label && item->label->enabled && std::fabs(item->start.z - item->end.z) < 1e-4f &&
            std::fabs(item->start.x - lineStart.x) < nearest) {
            nearest = std::fabs(item->start.x - lineStart.x);
            first = item;
        }
    ASSERT_NE(first, nullptr);
    first->label->setTextUtf8("1000");
    first->onValueEdited();
    frames(5);
    EXPECT_NEAR(panel.groups[0].splitMap[longLine].front(), 1.0f, 1e-3f);
    shoot("wall_split_panel.png");

    UndoStack& undo = UndoStack::getSingleton();
    click(panelX, panel.child("mApplySplit"));
    ASSERT_TRUE(framesUntil([&] { return !panel.isVisible(); }, 20000)) << consoleText();
    EXPECT_FALSE(undo.secondListActive());
    int prefab = 0;
    for (const auto& child : floor->getChildren())
        prefab += child && !child->isRemoved() && child->getTypeFlag() == Wall_prefab3D::kTypeFlag;
    EXPECT_GE(prefab, 2) << consoleText();
    EXPECT_TRUE(consoleHas("已生成 " + std::to_string(prefab) + " 个预制墙"));
    shoot("wall_split_done.png");

    const fs::path split = start.path() / "walls_split.kvta";
    const fs::path undone = start.path() / "walls_unsplit.kvta";
    ASSERT_TRUE(system->writeProject(split.string(), true, 0)) << consoleText();
    // The panel's window is gone: the keys go to the main window's command line.
    apptest::xdotool({"windowfocus", "--sync", mainX});
    frames(5);
    apptest::xdotool({"type", "--delay", "40", "u"});
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(framesUntil(
        [&] {
            for (const auto& child : floor->getChildren())
                if (child && !child->isRemoved() && child->getTypeFlag() == Wall_prefab3D::kTypeFlag)
                    return false;
            return true;
        },
        20000))
        << consoleText();
    ASSERT_TRUE(system->writeProject(undone.string(), true, 0)) << consoleText();
    floor.reset();
    const auto [plainSplit, prefabSplit] = wallsOf(split);
    EXPECT_EQ(prefabSplit, prefab) << consoleText();
    EXPECT_GE(plainSplit, 1);
    const auto [plainUndone, prefabUndone] = wallsOf(undone);
    EXPECT_EQ(prefabUndone, 0);
    EXPECT_EQ(plainUndone, 2);
}

}  // namespace
}  // namespace zel
