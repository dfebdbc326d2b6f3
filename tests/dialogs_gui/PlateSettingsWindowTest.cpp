// The slab settings panel in the running program under a virtual X server: the sample project
// is opened in the modelling phase, two of its slab regions are selected, a thickness typed into
// "EditboxBoardThickness" with the keyboard reaches both regions and their panels are laid out
// again; one undo step takes the edit back. A slab-type-0 and a slab-type-2 region together
// leave only the first fold, disabled. Screenshots plate_settings_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../app_gui/InProcessWindow.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/SampleProject.h"
#include "dialogs/GUI_PlateSettings.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_FoldWin.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Drives the slab settings panel with real X pointer and key events and checks the result on the
// slab objects themselves. Each test calls openSample first, which fills regions and mainX; click
// and typeInto need mainX to turn panel positions into screen positions. Selecting regions makes
// the panel appear, and later checks wait by running frames, because the program reacts over
// several of them. The regions vector shares ownership of live slabs, so it is emptied before the
// base class tears down.
class PlateSettingsWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        // The old folder is kept before the change, since screenshots go there and TearDown
        // returns to it. The change comes before the base SetUp, so the program starts in the new
        // folder.
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        regions.clear();
        apptest::InProcessWindowTest::TearDown();
        // Still empty if SetUp failed on its first line; changing to an empty path would throw.
        if (!previous.empty())
            fs::current_path(previous);
    }
    // A failing ASSERT here leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void openSample()
    {
        frames(5);
        std::string problem;
        ASSERT_TRUE(makeSampleProject(*system, (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                      project.string(), problem))
            << problem;
        system->startNewProject();
        ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
        frames(30);
        if (system->workPhase != 2) {
            GUI_Main::getSingleton().switchPhase(2);
            frames(20);
        }
        BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
        ASSERT_FALSE(building.floors.empty());
        // Takes only slabs of the first floor that are split and already have panels. The tests
        // index regions 0 and 1, hence the minimum of two below.
        for (const auto& child : building.floors.front()->getChildren())
            if (auto region = std::dynamic_pointer_cast<Plate>(child); region && !region->isRemoved() &&
                                                                        region->splitIntoPanels && !region->panels().empty())
                regions.push_back(region);
        ASSERT_GE(regions.size(), 2u);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    void click(const CEGUI::Window* target)
    {
        // The window position is read anew for each click. With the window at X 100 and a target
        // 20 wide starting at 40, the pointer goes to 100 + 50 = 150.
        const std::map<std::string, int> g = geometryOf(mainX);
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
    void typeInto(CEGUI::Window* box, const std::string& text)
    {
        click(box);
        apptest::xdotool({"key", "End"});
        frames(2);
        // With the caret at the end, one BackSpace per character empties the box: "60" takes two.
        // The length is read once, before any key is sent.
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        // The result of the wait is not checked; text that never arrives shows up in the caller's
        // own assertions.
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        apptest::xdotool({"key", "Return"});
        frames(5);
    }
    void shoot(const std::string& name)
    {
        // Joined to the previous folder because the current one has changed. The exit code is
        // ignored, so a failed screenshot does not fail the test.
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        GUI_Main::getSingleton().selectObjects(list, true, nullptr, true, false);
        frames(10);
    }

    fs::path previous;
    fs::path project = start.path() / "sample.kvtx";
    std::string mainX;
    std::vector<std::shared_ptr<Plate>> regions;
};

TEST_F(PlateSettingsWindow, AThicknessTypedForTwoRegionsIsOneUndoStep)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    auto a = regions[0], b = regions[1];
    plateSetting truss;
    // Thickness is stored in metres and shown in millimetres: 0.06 reads "60", and typing "80"
    // must give 0.08. Both regions start equal, so the box has one common value to show.
    truss.panelThickness = 0.06f;
    a->setOwnSetting(truss);
    b->setOwnSetting(truss);
    select({a, b});
    GUI_PlateSettings& panel = *GUI_Main::getSingleton().plateSettings;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); })) << consoleText();
    CEGUI::Window* box = panel.item("EditboxBoardThickness");
    ASSERT_TRUE(box->isEffectiveVisible());
    EXPECT_EQ(std::string(box->getText().c_str()), "60");
    shoot("plate_settings_two_regions.png");
    typeInto(box, "80");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(a->effectivePlateSetting()->panelThickness - 0.08f) < 1e-6f; }, 20000))
        << consoleText();
    // Only the first region is waited for; the second must have changed by the same moment.
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->panelThickness, 0.08f);
    EXPECT_FALSE(a->panels().empty());
    EXPECT_FALSE(b->panels().empty());
    shoot("plate_settings_after_edit.png");
    // One undo step takes the edit back on both regions (the program binds no Ctrl+Z key yet;
    // the undo of its tool bar runs this).
    UndoStack::getSingleton().undo();
    // A single undo has run, so had each region been its own step, one of them would still be at
    // 0.08.
    ASSERT_TRUE(framesUntil([&] { return std::fabs(a->effectivePlateSetting()->panelThickness - 0.06f) < 1e-6f; }, 20000))
        << consoleText();
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->panelThickness, 0.06f);
}

TEST_F(PlateSettingsWindow, TrussAndTcSlabsTogetherShowOnlyTheFirstFoldDisabled)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    plateSetting tc;
    tc.setSlabType(2);
    regions[1]->setOwnSetting(tc);
    plateSetting truss;
    regions[0]->setOwnSetting(truss);
    select({regions[0], regions[1]});
    GUI_PlateSettings& panel = *GUI_Main::getSingleton().plateSettings;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); })) << consoleText();
    frames(10);
    shoot("plate_settings_mixed_types.png");
    // Effective visibility also takes the parents into account, so a fold inside a hidden parent
    // counts as hidden.
    EXPECT_TRUE(panel.fold(0)->outer->isEffectiveVisible());
    for (int i = 1; i < GUI_PlateSettings::kFoldCount; ++i)
        EXPECT_FALSE(panel.fold(i)->outer->isEffectiveVisible()) << i;
    EXPECT_TRUE(panel.rootWindow()->isDisabled());
}

}  // namespace
}  // namespace zel
