// The recognition conflict panel in the running window system under a virtual X server: a
// floor with recognised members that overlap, the ribbon's "function/widgetsetting" opens the
// recognition phase, a click on a conflict entry selects both members, and "ButtonIgnorAll"
// leaves only black floor items. Clicks go through xdotool; screenshots conflict_*.png lie in
// the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <map>
#include <string>

#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_Conflict.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace {

using namespace zel;

// Runs the application inside the test process, fills one floor with four recognised members and
// works the panel with real pointer events, then reads the tree, the selection and the search
// directly. Frames have to be run between an input and its check, since the windows react only
// while frames are processed. The X window must be found before the first click, because every
// click converts a GUI position to a screen position through it.
class ConflictWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        // Read before the base set-up, so that a change of folder there cannot move the
        // screenshots.
        previous = std::filesystem::current_path();
        apptest::InProcessWindowTest::SetUp();
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    void click(const CEGUI::Window* target)
    {
        ASSERT_NE(target, nullptr);
        // The target's rectangle is relative to the application window, so the window's place on
        // the screen is added. With the window at X 100 and a button from 40 to 80, the pointer
        // goes to 100 + 60 = 160.
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2);
        const int y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        // Frames between move, press and release let the GUI see them as separate steps.
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    static std::shared_ptr<SearchResult> result(FloorLayer& f, int32_t kind, float x0, float z0, float x1, float z1)
    {
        auto r = f.search->createResult(kind);
        for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
            r->recognisedOutline.push_back({x, 0, z});
        return r;
    }
    static std::string colourOf(const TreeView_Item& item)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", item.textColour);
        return text;
    }
    std::filesystem::path previous;
    std::string mainX;
};

TEST_F(ConflictWindow, EntrySelectsBothMembersAndIgnoreAllClearsTheList)
{
    frames(5);
    system->startNewProject();
    ObjectManager& objects = ObjectManager::getSingleton();
    FloorLayer& floor = *objects.currentBuilding().addFloor(1);
    auto beam = result(floor, kResultBeam, 0, 0, 6, 0.3f);
    auto wall = result(floor, kResultWall, 2, -2, 2.25f, 2);
    // Covers the beam's end at x 5.8 to 6 and stays clear of the wall, so the beam is in both
    // pairs: one with the wall, one with the column.
    auto column = result(floor, kResultColumn, 5.8f, -0.2f, 6.2f, 0.4f);
    // Starts at z 3, beyond the wall's end at z 2, and so conflicts with nothing.
    result(floor, kResultSlab, 0, 3, 6, 7);
    frames(10);
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());

    // The ribbon's function page, then its recognition-phase button.
    GUI_Main& main = GUI_Main::getSingleton();
    ToolBarManager* ribbon = ToolBarManager::instance();
    ASSERT_NE(ribbon, nullptr);
    CEGUI::Window* functionPage = ribbon->findWindow("function");
    ASSERT_NE(functionPage, nullptr);
    // Pages are reached through their tabs, so the tab belonging to the function page is searched
    // for and clicked.
    for (const auto& [tab, page] : ribbon->tabButtons())
        if (page == functionPage)
            click(tab);
    // Effective visibility includes the parents; the button below can be clicked only once its
    // page is really on show.
    ASSERT_TRUE(framesUntil([&] { return functionPage->isEffectiveVisible(); }));
    click(main.mainMenu->control("function/widgetsetting"));
    ASSERT_TRUE(framesUntil([&] { return main.conflict->isVisible(); }, 20000)) << consoleText();
    EXPECT_EQ(system->workPhase, 1);
    GUI_Conflict& panel = *main.conflict;
    TreeView_Container& tree = *panel.tree();
    ASSERT_EQ(tree.items.size(), 1u);
    TreeView_Item& floorItem = *tree.items[0];
    EXPECT_EQ(colourOf(floorItem), "FFFF0000");
    ASSERT_EQ(floorItem.children.size(), 1u);
    TreeView_Item& group = *floorItem.children[0];
    // The number in the group's text agrees with the two pairs laid out above.
    EXPECT_EQ(group.text, "冲突信息2");
    ASSERT_TRUE(floorItem.expanded);
    frames(10);
    shoot("conflict_list.png");

    // A click on the entry of the beam and the wall.
    TreeView_Item* entry = nullptr;
    // Only the pair of beam and wall has the wall's word in its text, whichever member is named
    // first.
    for (const auto& e : group.children)
        if (e->text.find("墙") != std::string::npos)
            entry = e.get();
    ASSERT_NE(entry, nullptr);
    // An item can exist before its row has windows, and the click needs the row's frame to aim at.
    ASSERT_TRUE(framesUntil([&] { return entry->rowWindows && entry->rowWindows->frame; }));
    click(entry->rowWindows->frame);
    frames(10);
    auto holds = [&](const std::shared_ptr<SearchResult>& r) {
        for (const auto& o : main.selection.objects)
            if (o.get() == r->getModel().get())
                return true;
        return false;
    };
    EXPECT_EQ(main.selection.objects.size(), 2u);
    EXPECT_TRUE(holds(beam));
    EXPECT_TRUE(holds(wall));
    // The column conflicts with the same beam but belongs to the other entry.
    EXPECT_FALSE(holds(column));
    shoot("conflict_entry.png");

    click(panel.button("ButtonIgnorAll"));
    frames(10);
    ASSERT_EQ(tree.items.size(), 1u);
    EXPECT_TRUE(tree.items[0]->children.empty());
    EXPECT_EQ(colourOf(*tree.items[0]), "FF000000");
    // Checks the search as well, since an empty tree alone would not show that the pairs were
    // settled.
    EXPECT_FALSE(floor.search->hasOpenConflict());
    shoot("conflict_ignored.png");
}

}  // namespace
