// The stair settings panel in the running program under a virtual X server: a stair is picked by a
// click in the view in work phase 2, the selection-properties panel shows the panel, the pointer clicks into the
// key-hole diameter box and the keyboard types a diameter and Return; a step row is changed and
// the apply button clicked. The saved project holds both changes, "u" on the command line takes
// the last one back and the project saved again holds the old steps. Screenshots of the panel
// (stair_setting_panel.png) and of a three-flight step table (stair_setting_steps.png) in the
// working folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/ViewPixels.h"
#include "app/GraphicsSystem.h"
#include "building/ModelArchive.h"
#include "dialogs/GUI_StairSetting.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/Widget_FoldWin.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class StairSettingWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        floor = ObjectManager::getSingleton().currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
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

    std::shared_ptr<Stair> stair(int flights)
    {
        auto s = makeObject<Stair>();
        floor->addChild(s);
        stairSetting setting = s->getSetting();
        EXPECT_TRUE(setting.setTotalHeight(3.0f));
        if (flights != setting.flightCount)
            EXPECT_TRUE(setting.setFlightCount(flights));
        s->applySetting(setting);
        s->regenerateFromSetting();
        return s;
    }

    CEGUI::Rectf rectOf(const CEGUI::Window* target) const { return target->getUnclippedOuterRect().get(); }
    void pointAt(const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = rectOf(target);
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(2);
    }
    void click(const CEGUI::Window* target)
    {
        pointAt(target);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    // Turns the wheel over the panel until the target lies inside the part of the side area that
    // is shown (the scrolled strip is clipped below the selection list).
    void scrollTo(const CEGUI::Window* target, const CEGUI::Window* strip)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        for (int i = 0; i < 60; ++i) {
            const CEGUI::Rectf area = strip->getOuterRectClipper();
            const CEGUI::Rectf r = rectOf(target);
            const bool down = r.bottom() > area.bottom() - 2;
            const bool up = r.top() < area.top() + 2;
            if (!down && !up)
                return;
            apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                              std::to_string(g.at("Y") + int((area.top() + area.bottom()) / 2))});
            frames(2);
            apptest::xdotool({"click", down ? "5" : "4"});
            frames(4);
        }
    }
    void typeInto(CEGUI::Window* box, const std::string& text, bool enter)
    {
        click(box);
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        if (enter)
            apptest::xdotool({"key", "Return"});
        frames(5);
    }
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
    // A click of the pointer on the middle of the stair's first flight in the 3D view, once the
    // view finds something there; frames until the selection holds the stair.
    void clickStair(const std::shared_ptr<Stair>& stair)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        const auto flights = stair->collectFlights(false);
        ASSERT_FALSE(flights.empty());
        const VORN::Aabb box = flights[0]->getWorldBounds(true, 0xFFFFFFFFu);
        int px = 0, py = 0;
        ASSERT_TRUE(apptest::viewPixelOf(main, box.getCenter(), px, py));
        clickViewPixelSelecting(mainX, px, py, stair);
    }
    GUI_StairSetting& showPanelFor(const std::shared_ptr<Stair>& s)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        main.switchPhase(2);
        frames(10);
        clickStair(s);
        GUI_StairSetting& panel = *main.stairSetting;
        EXPECT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
        frames(10);
        return panel;
    }

    fs::path previous;
    std::shared_ptr<FloorLayer> floor;
    std::string mainX;
};

struct StairFileState {
    float keyHoleRadius = 0;
    int32_t firstCount = 0;
};

std::vector<StairFileState> stairsIn(ObjectManager& objects)
{
    std::vector<StairFileState> out;
    for (const auto& f : objects.currentBuilding().floors)
        if (f)
            for (const auto& o : f->children)
                if (auto s = std::dynamic_pointer_cast<Stair>(o)) {
                    StairFileState state;
                    const auto flights = s->collectFlights(false);
                    if (!flights.empty())
                        state.keyHoleRadius = flights[0]->getActiveSetting()->mEditBoxKeyHoleRadius;
                    if (!s->getSetting().steps.empty() && !s->getSetting().steps[0].empty())
                        state.firstCount = s->getSetting().steps[0][0].count;
                    out.push_back(state);
                }
    return out;
}

TEST_F(StairSettingWindow, ATypedKeyHoleAndAnAppliedStepRowAreSavedAndUndone)
{
    std::weak_ptr<Stair> weak;
    int32_t oldCount = 0;
    {
        auto s = stair(2);
        weak = s;
        oldCount = s->getSetting().steps.at(0).at(0).count;
        GUI_StairSetting& panel = showPanelFor(s);
        apptest::shoot((previous / "stair_setting_panel.png").string());
        UndoStack& undo = UndoStack::getSingleton();
        const size_t steps = undo.activeRecords().size();

        CEGUI::Window* radius = panel.widget("pouSetting", "mEditBoxKeyHoleRadius");
        ASSERT_NE(radius, nullptr);
        scrollTo(radius, panel.rootWindow()->getParent());
        ASSERT_TRUE(radius->isEffectiveVisible());
        ASSERT_LT(rectOf(radius).bottom(), panel.rootWindow()->getParent()->getOuterRectClipper().bottom())
            << "the box cannot be scrolled to";
        EXPECT_EQ(std::string(radius->getText().c_str()), "50");
        typeInto(radius, "60", true);
        apptest::shoot((previous / "stair_setting_keyhole.png").string());
        ASSERT_TRUE(framesUntil([&] {
            for (auto* f : s->collectFlights(false))
                if (std::fabs(f->getActiveSetting()->mEditBoxKeyHoleRadius - 0.03f) > 1e-6f)
                    return false;
            return true;
        }, 10000)) << consoleText() << " box: " << radius->getText().c_str() << " at " << rectOf(radius).top()
                   << " active " << radius->isActive();
        EXPECT_EQ(undo.activeRecords().size(), steps + 1);

        // One step fewer in the first row of the first flight, then the apply button.
        CEGUI::Window* count = panel.stepBlocks().at(0).rows.at(0).count;
        scrollTo(count, panel.rootWindow()->getParent());
        typeInto(count, std::to_string(oldCount - 1), false);
        ASSERT_EQ(std::string(count->getText().c_str()), std::to_string(oldCount - 1)) << consoleText();
        CEGUI::Window* apply = panel.widget("mApplyStepParm");
        scrollTo(apply, panel.rootWindow()->getParent());
        click(apply);
        ASSERT_TRUE(framesUntil([&] { return s->getSetting().steps.at(0).at(0).count == oldCount - 1; }, 10000))
            << consoleText();
        EXPECT_EQ(undo.activeRecords().size(), steps + 2);
    }
    const fs::path changed = start.path() / "changed.kvtx";
    ASSERT_TRUE(system->writeProject(changed.string(), true, 0)) << consoleText();
    GUI_Main& main = GUI_Main::getSingleton();
    // Escape in the view drops the selection, which frees the command line from the panel's
    // boxes; the drop is an undo step of its own: the first "u" brings the stair back into the
    // selection, the second takes the applied step row back.
    pressKeys("Escape");
    ASSERT_TRUE(framesUntil([&] { return main.selection.objects.empty(); }, 10000)) << consoleText();
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] { return main.selection.objects.size() == 1; }, 10000)) << consoleText();
    frames(5);
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] {
        auto s = weak.lock();
        return s && s->getSetting().steps.at(0).at(0).count == oldCount;
    }, 10000)) << consoleText();
    const fs::path restored = start.path() / "restored.kvtx";
    ASSERT_TRUE(system->writeProject(restored.string(), true, 0)) << consoleText();

    floor.reset();
    for (const auto& [file, count] : {std::pair{changed, oldCount - 1}, std::pair{restored, oldCount}}) {
        system->startNewProject();
        frames(5);
        ASSERT_TRUE(system->loadProject(file.string(), kProjectOpen)) << consoleText();
        frames(10);
        const auto states = stairsIn(ObjectManager::getSingleton());
        ASSERT_EQ(states.size(), 1u) << file;
        EXPECT_NEAR(states[0].keyHoleRadius, 0.03f, 1e-6) << file;
        EXPECT_EQ(states[0].firstCount, count) << file;
    }
}

TEST_F(StairSettingWindow, ThreeFlightStepTable)
{
    auto s = stair(3);
    GUI_StairSetting& panel = showPanelFor(s);
    ASSERT_GE(panel.stepBlocks().size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(panel.stepBlocks()[k].background->isEffectiveVisible()) << k;
    // A second row in the second flight's block, to see the add and delete buttons.
    click(panel.stepBlocks()[1].add);
    frames(5);
    EXPECT_TRUE(panel.stepBlocks()[1].rows.at(1).remove->isEffectiveVisible());
    apptest::shoot((previous / "stair_setting_steps.png").string());
}

}  // namespace
}  // namespace zel
