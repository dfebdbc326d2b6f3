// The floor and member tree beside the view, and the views it leads to, with the start page's
// sample opened as a user opens it and every step a real click or key press through the virtual
// X server: the tree lists every kind of member a floor holds (its precast walls among them),
// keeps what the user unfolded and searched for across the clicks that select members, and
// follows members drawn and taken back without its refresh button; "全部(3D)" stacks the storeys
// at their heights; leaving the reference drawing manager returns to the model phase and view the
// user came from; keys typed after a failed project load reach the command line; the workflow
// guide lists the steps of the modelling method chosen. Label app_gui.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SampleStartPageWindow.h"
#include "TestSupport.h"
#include "column/Column2.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_TutorialManager.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "wall/Wall_prefab3D.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

class FloorTreeWindow : public apptest::SampleStartPageWindowTest {
protected:
    FloorLayer& floor(size_t number) const
    {
        return static_cast<FloorLayer&>(*ObjectManager::getSingleton().currentBuilding().floors.at(number));
    }
    // The floor's live members of the type.
    static size_t membersOf(const BaseObject& floor, uint32_t type)
    {
        size_t n = 0;
        for (const auto& c : floor.getChildren())
            n += c && !c->isRemoved() && c->getTypeFlag() == type;
        return n;
    }
    // The shown row (of the tree or its search copy) whose text is `text`, anywhere in the tree.
    TreeView_Item* shownRow(const std::string& text) const
    {
        const std::function<TreeView_Item*(const TreeView_Item::ItemList&)> find =
            [&](const TreeView_Item::ItemList& list) -> TreeView_Item* {
            for (const auto& i : list) {
                if (i && i->rowWindows && i->text == text)
                    return i.get();
                if (TreeView_Item* below = i ? find(i->children) : nullptr)
                    return below;
            }
            return nullptr;
        };
        return find(*tree().currentItems);
    }
    bool selects(const BaseObject* member) const
    {
        for (const auto& o : main->selection.objects)
            if (o.get() == member)
                return true;
        return false;
    }
    // The member an item of the tree stands for.
    static const BaseObject* memberOf(const TreeView_Item* item)
    {
        return reinterpret_cast<const BaseObject*>(intptr_t(item->userData));
    }
};

// Each floor of the sample holds five precast walls, listed under "墙" like the other kinds.
TEST_F(FloorTreeWindow, EveryKindOfMemberAFloorHoldsIsListed)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_TRUE(main->buildingList && main->buildingList->visible);
    for (const auto& [label, number] : {std::pair{"2F (3D)", 1}, std::pair{"1F (3D)", 0}}) {
        SCOPED_TRACE(label);
        ASSERT_EQ(membersOf(floor(size_t(number)), Wall_prefab3D::kTypeFlag), 5u);
        TreeView_Item* floorRow = row(label);
        ASSERT_NE(floorRow, nullptr);
        ASSERT_NO_FATAL_FAILURE(unfold(floorRow));
        std::vector<std::string> kinds;
        for (const auto& kind : floorRow->children)
            kinds.push_back(kind->text);
        const std::vector<std::string> expected =
            number == 0 ? std::vector<std::string>{"板", "梁", "柱", "墙", "楼梯"} : std::vector<std::string>{"板", "梁", "柱", "墙"};
        EXPECT_EQ(kinds, expected);
        TreeView_Item* walls = row("墙", floorRow, 2000);
        ASSERT_NE(walls, nullptr);
        ASSERT_NO_FATAL_FAILURE(unfold(walls));
        ASSERT_EQ(walls->children.size(), 5u);
        // A wall's row selects that wall.
        const BaseObject* wall = memberOf(walls->children.front().get());
        ASSERT_EQ(wall->getTypeFlag(), Wall_prefab3D::kTypeFlag);
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, walls->children.front()->rowWindows->frame));
        EXPECT_TRUE(framesUntil([&] { return selects(wall); }, 20000)) << consoleText();
    }
}

// A click on a member row selects the member and leaves the tree as the user unfolded it; a
// search's result clicked keeps the search and its rows shown.
TEST_F(FloorTreeWindow, TheTreeKeepsWhatTheUserOpenedAcrossClicksAndSearches)
{
    TreeView_Item* columns = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSampleAtKind("柱", columns));
    ASSERT_GE(columns->children.size(), 2u);
    TreeView_Item* first = nullptr;

    // Two column rows one after the other: each selects its column, and 1F and "柱" stay open.
    for (size_t k : {size_t(1), size_t(0)}) {
        SCOPED_TRACE(k);
        TreeView_Item* memberRow = nullptr;
        ASSERT_TRUE(framesUntil([&] {
            first = row("1F (3D)", nullptr, 0);
            columns = first && first->expanded ? row("柱", first, 0) : nullptr;
            memberRow = columns && columns->expanded && columns->children.size() > k ? columns->children[k].get() : nullptr;
            return memberRow && memberRow->rowWindows;
        }, 5000)) << "the tree folded up: 1F " << (first && first->expanded) << ", 柱 " << (columns && columns->expanded);
        const BaseObject* column = memberOf(memberRow);
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, memberRow->rowWindows->frame));
        ASSERT_TRUE(framesUntil([&] { return selects(column); }, 20000)) << consoleText();
        frames(10);
        first = row("1F (3D)", nullptr, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->expanded) << "the floor folded up after the click";
        columns = first->expanded ? row("柱", first, 0) : nullptr;
        ASSERT_NE(columns, nullptr);
        EXPECT_TRUE(columns->expanded) << "the kind folded up after the click";
        ASSERT_GT(columns->children.size(), k);
        EXPECT_TRUE(columns->children[k]->selected);
    }

    // With 1F's slabs and beams unfolded too the list outgrows its area: scrolled down by the
    // wheel, a click on the lowest column row wholly shown keeps the list where it was scrolled to.
    for (const char* kind : {"梁", "板"}) {
        TreeView_Item* kindRow = row(kind, row("1F (3D)", nullptr, 0), 2000);
        ASSERT_NE(kindRow, nullptr) << kind;
        ASSERT_NO_FATAL_FAILURE(unfold(kindRow));
    }
    ASSERT_TRUE(framesUntil([&] { return tree().scrollBarVisible(); }, 5000));
    const auto scrolled = [&] {
        return static_cast<const CEGUI::Scrollbar*>(tree().verticalScrollbar)->getScrollPosition();
    };
    const CEGUI::Rectf area = tree().itemArea->getUnclippedOuterRect().get();
    moveTo(int(area.left() + area.getWidth() / 2), int(area.top() + area.getHeight() / 2));
    frames(3);
    for (int i = 0; i < 3; ++i) {
        apptest::xdotool({"click", "5"});
        frames(3);
    }
    ASSERT_TRUE(framesUntil([&] { return scrolled() > 0; }, 5000));
    const float position = scrolled();
    TreeView_Item* lowest = nullptr;
    columns = row("柱", row("1F (3D)", nullptr, 0), 0);
    ASSERT_NE(columns, nullptr);
    const CEGUI::Rectf shownArea = tree().itemArea->getUnclippedOuterRect().get();
    for (const auto& c : columns->children)
        if (c->rowWindows) {
            const CEGUI::Rectf r = c->rowWindows->frame->getUnclippedOuterRect().get();
            if (r.top() >= shownArea.top() && r.bottom() <= shownArea.bottom())
                lowest = c.get();
        }
    ASSERT_NE(lowest, nullptr) << "no column row shown after scrolling";
    const std::string lowestText = lowest->text;
    const BaseObject* lowestColumn = memberOf(lowest);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, lowest->rowWindows->frame));
    ASSERT_TRUE(framesUntil([&] { return selects(lowestColumn); }, 20000)) << consoleText();
    frames(10);
    EXPECT_FLOAT_EQ(scrolled(), position) << "the list jumped after the click";
    EXPECT_NE(shownRow(lowestText), nullptr) << "the clicked row left the list's area";

    // The search: "1PCZ-5" typed into the tree's filter box, the magnifier, then the result.
    const std::string wanted = "1PCZ-5";
    ASSERT_NE(tree().filterEdit, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, tree().filterEdit));
    apptest::xdotool({"type", "--delay", "30", wanted});
    ASSERT_TRUE(framesUntil([&] { return std::string(tree().filterEdit->getText().c_str()) == wanted; }, 10000));
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, tree().searchButton));
    TreeView_Item* found = nullptr;
    ASSERT_TRUE(framesUntil([&] { return (found = shownRow(wanted)) != nullptr; }, 10000)) << "no search result";
    EXPECT_EQ(tree().currentItems, &tree().filterItems);
    // The result's row selects the column of that name.
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, found->rowWindows->frame));
    ASSERT_TRUE(framesUntil([&] {
        return main->selection.objects.size() == 1 &&
               dynamic_cast<const Column2*>(main->selection.objects.front().get()) &&
               makeQualifiedName(*main->selection.objects.front(), false) == wanted;
    }, 20000)) << consoleText();
    frames(10);
    // The search and its result stay shown.
    EXPECT_EQ(std::string(tree().filterEdit->getText().c_str()), wanted);
    EXPECT_NE(shownRow(wanted), nullptr) << "the tree shows nothing after the result was clicked";
}

// A column drawn on the shown floor gets its row at once, and Ctrl+Z takes the row away again,
// with no click on the tree's refresh button.
TEST_F(FloorTreeWindow, TheTreeFollowsMembersDrawnAndTakenBack)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    TreeView_Item* top = row("2F (3D)");
    ASSERT_NE(top, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, top->rowWindows->frame));
    ASSERT_TRUE(framesUntil([&] { return floorShown(1) && !floorShown(0); }, 20000));
    frames(5);
    const size_t columns = membersOf(floor(1), Column2::kTypeFlag);
    const auto listedColumns = [&]() -> size_t {
        for (const auto& f : tree().items)
            if (f->text == "2F (3D)")
                for (const auto& kind : f->children)
                    if (kind->text == "柱")
                        return kind->children.size();
        return 0;
    };
    ASSERT_EQ(listedColumns(), columns);

    const size_t added = consoleCount("添加成功");
    typeLine("DrawColumn");
    ASSERT_TRUE(framesUntil([&] { return console.prompt().find("点选添加") != std::string::npos; }, 20000))
        << console.prompt();
    typeLine("p");
    ASSERT_TRUE(framesUntil([&] { return console.prompt().find("请选择柱中心点") != std::string::npos; }, 20000))
        << console.prompt();
    // A point of the floor's plan in the view's lower left, away from the panels.
    const auto [left, topEdge, width, height] = main->viewportPixelRect();
    moveTo(int(left + width * 0.3f), int(topEdge + height * 0.6f));
    frames(3);
    apptest::xdotool({"click", "1"});
    ASSERT_TRUE(framesUntil([&] { return consoleCount("添加成功") > added; }, 20000)) << consoleText();
    apptest::xdotool({"key", "Escape"});
    ASSERT_EQ(membersOf(floor(1), Column2::kTypeFlag), columns + 1);
    EXPECT_TRUE(framesUntil([&] { return listedColumns() == columns + 1; }, 5000))
        << "the drawn column has no row: " << listedColumns();

    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return membersOf(floor(1), Column2::kTypeFlag) == columns; }, 20000)) << consoleText();
    EXPECT_TRUE(framesUntil([&] { return listedColumns() == columns; }, 5000)) << listedColumns();
}

// After the sample, a new project of one floor added by hand: its floor row has no expand arrow
// until a column is drawn on it, and gets one as the column comes.
TEST_F(FloorTreeWindow, AFloorOfANewProjectUnfoldsOnceAMemberIsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_NO_FATAL_FAILURE(clickRibbon("file", "new"));
    ObjectManager& objects = ObjectManager::getSingleton();
    ASSERT_TRUE(framesUntil([&] {
        main = GUI_Main::getSingletonPtr();
        return objects.currentBuilding().floors.empty() && main && main->layerSetting && main->layerSetting->visible;
    }, 30000)) << consoleText();
    layers = main->layerSetting.get();
    mainX = xWindow("KVTA-");
    viewWindow = mainX;
    ASSERT_NO_FATAL_FAILURE(click(layers->findWindow("ModelType_1")));
    ASSERT_NO_FATAL_FAILURE(click(layers->findWindow("AddStandardLayer")));
    ASSERT_TRUE(framesUntil([&] { return objects.currentBuilding().floors.size() == 1; }, 20000)) << consoleText();
    ASSERT_NO_FATAL_FAILURE(clickRibbon("function", "modelsetting"));
    ASSERT_TRUE(framesUntil([&] { return system->workPhase == 2 && main->buildingList->visible; }, 20000));
    TreeView_Item* first = row("1F (3D)");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->children.empty());

    const size_t added = consoleCount("添加成功");
    typeLine("DrawColumn");
    ASSERT_TRUE(framesUntil([&] { return console.prompt().find("点选添加") != std::string::npos; }, 20000))
        << console.prompt();
    typeLine("p");
    ASSERT_TRUE(framesUntil([&] { return console.prompt().find("请选择柱中心点") != std::string::npos; }, 20000))
        << console.prompt();
    const std::array<float, 4> view = main->viewportPixelRect();
    moveTo(int(view[0] + view[2] * 0.4f), int(view[1] + view[3] * 0.5f));
    frames(3);
    apptest::xdotool({"click", "1"});
    ASSERT_TRUE(framesUntil([&] { return consoleCount("添加成功") > added; }, 20000)) << consoleText();
    apptest::xdotool({"key", "Escape"});
    // The floor's row now unfolds to its column.
    EXPECT_TRUE(framesUntil([&] {
        first = row("1F (3D)", nullptr, 0);
        return first && first->rowWindows && first->rowWindows->closedArrow && first->rowWindows->closedArrow->isVisible();
    }, 5000)) << "1F has no expand arrow";
    ASSERT_NE(first, nullptr);
    ASSERT_NO_FATAL_FAILURE(unfold(first));
    TreeView_Item* columns = row("柱", first, 2000);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->children.size(), 1u);
}

// From the south-west view, "全部(3D)" shows both storeys, the upper one a storey higher; the
// upper floor shown alone comes back where the lower one is drawn alone.
TEST_F(FloorTreeWindow, AllFloorsStandAtTheirHeights)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_TRUE(floorShown(0) && !floorShown(1));
    const VORN::Aabb alone = floor(0).getWorldBounds(true, 0xFFFFFFFFu);
    ASSERT_NO_FATAL_FAILURE(clickRibbon("view", "southwest"));
    TreeView_Item* all = row("全部(3D)");
    ASSERT_NE(all, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, all->rowWindows->frame));
    ASSERT_TRUE(framesUntil([&] { return floorShown(0) && floorShown(1); }, 20000));
    frames(5);
    const VORN::Aabb low = floor(0).getWorldBounds(true, 0xFFFFFFFFu);
    const VORN::Aabb high = floor(1).getWorldBounds(true, 0xFFFFFFFFu);
    ASSERT_FALSE(low.isNull());
    ASSERT_FALSE(high.isNull());
    const float rise = floor(1).topElevation() - floor(0).topElevation();
    ASSERT_GT(rise, 2.0f);
    EXPECT_NEAR(high.getMinimum().y - low.getMinimum().y, rise, 1e-3) << "the storeys lie one in the other";
    EXPECT_NEAR(high.getMaximum().y - low.getMaximum().y, rise, 1e-3);
    apptest::shoot("floor_tree_all_floors.png");

    // Each floor alone lies where the view of one floor puts it.
    TreeView_Item* top = row("2F (3D)");
    ASSERT_NE(top, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, top->rowWindows->frame));
    ASSERT_TRUE(framesUntil([&] { return floorShown(1) && !floorShown(0); }, 20000));
    frames(5);
    EXPECT_NEAR(floor(1).getWorldBounds(true, 0xFFFFFFFFu).getMinimum().y, alone.getMinimum().y, 1e-3);
}

// 功能 → 底图管理, a drawing added with its range and base point and 确定, then 退出: the model
// phase, its tree and the floor shown before are back without ticking 建模 by hand.
TEST_F(FloorTreeWindow, LeavingTheReferenceManagerReturnsToTheModel)
{
    const fs::path dxf = start.path() / "job_plan.dxf";
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/data/job/job_plan.py", dxf.string()}),
              0);
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_EQ(system->workPhase, 2);
    ASSERT_TRUE(floorShown(0) && !floorShown(1));
    // The floor's columns drawn in the view.
    const auto shownColumns = [&] {
        size_t n = 0;
        for (const auto& c : floor(0).getChildren())
            n += c && !c->isRemoved() && c->getTypeFlag() == Column2::kTypeFlag && c->isShownInHierarchy();
        return n;
    };
    const size_t columns = shownColumns();
    ASSERT_GT(columns, 0u);

    GUI_AppointReference& panel = *main->appointReference;
    ASSERT_NO_FATAL_FAILURE(clickRibbon("function", "referencepicmgr"));
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    ASSERT_EQ(system->workPhase, 5);

    files.answers = {std::vector<std::string>{dxf.string()}};
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, panel.manager->getChild("ManagerLayer")->getChild("AddReference")));
    ASSERT_TRUE(framesUntil([&] { return panel.temporaryReference != nullptr; }, 20000)) << consoleText();
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, panel.floorRows.at(0).row));
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, panel.appointLayer->getChild("AppointRange")));
    // The range by two clicks around the middle of the view, which now looks down on the drawing;
    // the base point at its first corner.
    const std::array<float, 4> view = main->viewportPixelRect();
    const auto clickAt = [&](float fx, float fy) {
        moveTo(int(view[0] + view[2] * fx), int(view[1] + view[3] * fy));
        frames(3);
        apptest::xdotool({"click", "1"});
        frames(3);
    };
    clickAt(0.3f, 0.3f);
    ASSERT_TRUE(framesUntil([&] { return main->mode == GUI_Main::kModePanelRect2; }, 20000)) << main->mode;
    clickAt(0.7f, 0.7f);
    ASSERT_TRUE(framesUntil([&] { return panel.floorRows[0].rangeImage->isVisible(); }, 20000))
        << consoleText() << " mode " << main->mode;
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, panel.appointLayer->getChild("AppointPoint")));
    clickAt(0.3f, 0.3f);
    ASSERT_TRUE(framesUntil([&] { return main->mode == 0u; }, 20000)) << main->mode;
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, panel.appointLayer->getChild("Determine")));
    ASSERT_TRUE(framesUntil([&] { return panel.manager->getParent() == panel.rootWindow(); }, 20000)) << consoleText();
    EXPECT_EQ(floor(0).furtherReferenceDrawings.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, panel.manager->getChild("ManagerLayer")->getChild("Exit")));
    ASSERT_TRUE(framesUntil([&] { return !panel.isVisible(); }, 20000));
    frames(5);
    EXPECT_EQ(system->workPhase, 2) << "退出 left for another phase";
    EXPECT_FALSE(main->layerSetting->visible) << "图层设置 is shown";
    ASSERT_TRUE(main->buildingList->visible);
    EXPECT_NE(row("1F (3D)"), nullptr) << "the tree is empty";
    EXPECT_TRUE(floorShown(0));
    EXPECT_FALSE(floorShown(1));
    EXPECT_EQ(shownColumns(), columns) << "the members are not drawn";
    apptest::shoot("floor_tree_reference_left.png");
}

// "打开" of a file that is no project, its error shown by the desktop's own message box (a window
// of its own on the X server) and answered by the Return key: the keys typed next go to the
// command line at once, with no click to give the main window the keyboard back.
TEST_F(FloorTreeWindow, KeysReachTheCommandLineAfterAFailedLoad)
{
    if (!fs::exists("/usr/bin/zenity"))
        GTEST_SKIP() << "zenity is not installed (scripts/install-deps installs it)";
    const fs::path broken = start.path() / "broken.kvtx";
    std::ofstream(broken) << "not a project";
    ASSERT_NO_FATAL_FAILURE(openSample());
    files.answers = {std::vector<std::string>{broken.string()}};
    // The program's own message boxes from here; the box blocks this thread (the program's),
    // so another one answers it.
    os::setMessageBoxBackend(nullptr);
    std::atomic<bool> answered{false};
    std::thread answer([&] {
        const std::string box = apptest::findWindow("错误", 60000);
        if (box.empty())
            return;
        apptest::focusWindow(box);
        apptest::xdotool({"key", "Return"});
        answered = true;
    });
    ASSERT_NO_FATAL_FAILURE(clickRibbon("file", "open"));
    const bool shown = framesUntil([&] { return answered.load(); }, 60000);
    answer.join();
    ASSERT_TRUE(shown) << "no error box: " << consoleText();
    ASSERT_TRUE(framesUntil([&] { return apptest::findWindow("错误", 0).empty(); }, 20000));
    frames(10);
    apptest::xdotool({"type", "--delay", "30", "line"});
    EXPECT_TRUE(framesUntil([&] { return console.inputText().find("line") != std::string::npos; }, 5000))
        << "typed keys did not reach the command line: '" << console.inputText() << "'";
}

}  // namespace

namespace {

// The titles the guide's list shows, in their order ("1. 建模方式", ...), read from its labels.
std::vector<std::string> guideList()
{
    std::vector<std::string> titles;
    if (GUI_TutorialManager* guide = GUI_TutorialManager::getSingletonPtr())
        for (const auto& item : guide->shownItems)
            if (item->ui && item->ui->titleLabel && item->ui->titleLabel->isEffectiveVisible()) {
                std::string text = item->ui->titleLabel->getText().c_str();
                if (const size_t tag = text.find(']'); text.rfind("[colour=", 0) == 0 && tag != std::string::npos)
                    text.erase(0, tag + 1);
                titles.push_back(text);
            }
    return titles;
}

// In the sample's drawing phase (功能 → 图层设置) the guide (the ribbon's 教程) first asks for
// the modelling method; once 施工图建模 or Varkon is chosen it lists that method's steps: the
// method, then the import of the drawing.
TEST_F(FloorTreeWindow, TheGuideListsTheStepsOfTheChosenMethod)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_NO_FATAL_FAILURE(clickRibbon("function", "layersetting"));
    ASSERT_TRUE(framesUntil([&] { return system->workPhase == 0 && layers->visible; }, 20000));
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, ToolBarManager::instance()->tutorialButton()));
    ASSERT_TRUE(framesUntil([&] { return guideList() == std::vector<std::string>{"1. 建模方式"}; }, 10000))
        << testing::PrintToString(guideList());

    for (const char* method : {"ModelType_0", "ModelType_2"}) {
        SCOPED_TRACE(method);
        ASSERT_NO_FATAL_FAILURE(click(layers->findWindow(method)));
        const std::vector<std::string> expected = {"1. 建模方式", "2. 导入图纸"};
        EXPECT_TRUE(framesUntil([&] { return guideList() == expected; }, 10000))
            << testing::PrintToString(guideList());
    }
}

}  // namespace
