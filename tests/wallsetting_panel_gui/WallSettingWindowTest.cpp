// The wall settings panel in the running program under a virtual X server: two prefabricated
// walls (kinds 0 and 3) are selected in work phase 2, the selection-properties panel shows the
// panel, the pointer clicks into the cover box and the keyboard types a cover and Return: both
// walls take it in one undo step. The project is written and read back with the new cover, the
// step is undone and the project written again with the old one. The help button's message is
// answered through KVTA_MESSAGE_ANSWERS. A screenshot (wall_setting_panel.png in the working
// folder) is probed for blue glyphs in the cover box, red ones in the wall-kind list of the two
// differing kinds and a disabled box of the outer leaf that neither wall has.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../app_gui/InProcessWindow.h"
#include "../app_gui/ScreenPicture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_WallSetting.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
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

    void click(const CEGUI::Window* target)
    {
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
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        apptest::xdotool({"key", "Return"});
        frames(5);
    }
    int pixelsNear(const apptest::Picture& shot, const CEGUI::Window* box, int r, int g, int bl)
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
                n += std::abs(p[0] - r) < 60 && std::abs(p[1] - g) < 60 && std::abs(p[2] - bl) < 60;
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

    fs::path previous;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Wall_prefab3D> a, b;
    std::string mainX;
};

TEST_F(WallSettingWindow, ATypedCoverChangesBothWallsInOneUndoStepAndIsSaved)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    SelectionSet s;
    s.objects = {a, b};
    s.normalise();
    main.setSelection(s, nullptr, true, false);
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
    undo.undo();
    EXPECT_EQ(a->mainSetting->protection_Layer_Thickness, 0.02f);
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
    SelectionSet s;
    s.objects = {a};
    s.normalise();
    main.setSelection(s, nullptr, true, false);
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
    // The two anchor length boxes follow the choice.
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

}  // namespace
}  // namespace zel
