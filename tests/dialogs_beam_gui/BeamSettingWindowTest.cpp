// The beam settings panel in the running program under a virtual X server: two recognised beams
// are selected in work phase 2, the selection-properties panel shows the panel, the pointer
// clicks into the width box and the keyboard types a width and Return: both beams take it in one
// undo step, which undo takes back. A screenshot (beam_setting_panel.png in the working folder)
// is probed for red glyphs in a box of differing values and blue glyphs in a box that shows the
// plan notation's value. In work phase 4 the beam height panel takes a typed height
// (beam_height_panel.png). Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../app_gui/InProcessWindow.h"
#include "../app_gui/ScreenPicture.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/Widget_FoldWin.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class BeamSettingWindow : public apptest::InProcessWindowTest {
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
        auto type = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate("KL1"));
        type->width = 0.3f;
        type->height = 0.6f;
        type->rebarRadius_Top = type->rebarRadius_Bottom = 0.011f;
        type->rebarCount_Top = type->rebarCount_Bottom = 4;
        type->rebarRadius_Hoop = 0.004f;
        type->rebarCount_HoopLimb = 2;
        a = beam(0);
        b = beam(2);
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
        if (!previous.empty())
            fs::current_path(previous);
    }

    std::shared_ptr<Beam2> beam(float z)
    {
        auto r = floor->search->createResult(3);
        for (const VORN::Vector3& p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                       VORN::Vector3(0, 0, z + 0.3f)})
            r->recognisedOutline.push_back(p);
        r->beamSettingName = "KL1";
        r->prefab = r->prefabEnabled = true;
        return floor->makeBeamFromResult(r);
    }

    // The pointer at the middle of a GUI window, pressed and released; frames until taken.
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
    // Pixels inside the window's box on the screenshot whose colour is near (r, g, b).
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

    fs::path previous;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Beam2> a, b;
    std::string mainX;
};

TEST_F(BeamSettingWindow, ATypedWidthChangesBothSelectedBeamsInOneUndoStep)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    SelectionSet s;
    s.objects = {a, b};
    s.normalise();
    main.setSelection(s, nullptr, true, false);
    GUI_BeamSetting& panel = *main.beamSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000))
        << panel.visible << " " << main.selectionProperty->visible << " " << main.selectionProperty->isVisible() << " "
        << system->workPhase << "\n"
        << consoleText();
    // The overall, haunch and correction sections folded, so that the plan-notation page is on screen.
    for (int i = 0; i < 3; ++i)
        panel.foldWindows()[size_t(i)]->fold();
    frames(10);
    CEGUI::Window* width = panel.widget("mWidth");
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(width->isEffectiveVisible());
    EXPECT_EQ(std::string(width->getText().c_str()), "300");

    UndoStack& undo = UndoStack::getSingleton();
    const size_t before = undo.activeRecords().size();
    typeInto(width, "400");
    ASSERT_TRUE(framesUntil([&] { return a->setting->mWidth == 0.4f && b->setting->mWidth == 0.4f; }, 10000))
        << a->setting->mWidth << " " << b->setting->mWidth << "\n" << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), before + 1);
    EXPECT_EQ(std::string(width->getText().c_str()), "400");
    undo.undo();
    EXPECT_EQ(a->setting->mWidth, beamSetting2::kAutomatic);
    EXPECT_EQ(b->setting->mWidth, beamSetting2::kAutomatic);

    // Differing top-bar counts show the mark in red; the inherited height in blue.
    a->setting->mRebarCount_Top = 6;
    panel.refresh();
    frames(10);
    CEGUI::Window* count = panel.widget("mRebarCount_Top");
    CEGUI::Window* height = panel.widget("mHeight");
    ASSERT_TRUE(count->isEffectiveVisible() && height->isEffectiveVisible());
    EXPECT_EQ(std::string(count->getText().c_str()), "\xE2\x80\x94");
    EXPECT_EQ(std::string(height->getText().c_str()), "600");
    const apptest::Picture shot = apptest::shoot((previous / "beam_setting_panel.png").string());
    ASSERT_GT(shot.width, 0);
    EXPECT_GT(pixelsNear(shot, count, 0xed, 0x0e, 0x0e), 3);
    EXPECT_GT(pixelsNear(shot, height, 0x0a, 0x7a, 0xea), 3);
    EXPECT_EQ(pixelsNear(shot, height, 0xed, 0x0e, 0x0e), 0);
}

TEST_F(BeamSettingWindow, PhaseFourSetsTheProjectBeamHeight)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(4);
    frames(10);
    main.setSelection(SelectionSet{}, nullptr, true, false);
    GUI_BeamHeight& panel = *main.beamHeight;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    ASSERT_NE(panel.beamHeight, nullptr);
    EXPECT_EQ(std::string(panel.beamHeight->getText().c_str()), "600");
    typeInto(panel.beamHeight, "650");
    ASSERT_TRUE(framesUntil([&] { return ObjectManager::getSingleton().defaultBeamHeight == 0.65f; }, 10000))
        << ObjectManager::getSingleton().defaultBeamHeight;
    EXPECT_EQ(std::string(panel.beamHeight->getText().c_str()), "650");
    apptest::shoot((previous / "beam_height_panel.png").string());
}

}  // namespace
}  // namespace zel
