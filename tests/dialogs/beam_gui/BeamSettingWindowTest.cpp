// The beam settings panel in the running program under a virtual X server: two recognised beams
// are selected in work phase 2, the selection-properties panel shows the panel, the pointer
// clicks into the width box and the keyboard types a width and Return: both beams take it in one
// undo step, which undo takes back. A screenshot (beam_setting_panel.png in the working folder)
// is probed for red glyphs in a box of differing values and blue glyphs in a box that shows the
// plan notation's value. In work phase 4 the beam height panel takes a typed height
// (beam_height_panel.png), which the saved project keeps. Beams picked by clicks in the view take a
// typed width, saved and read back; "u" on the command line takes the step back. The bar end
// bender, opened from the ribbon, reads a clicked bar end and writes an end treatment and a
// bend-aside offset into it, which undo takes back (bend_rebar_*.png). Run under
// xvfb-run -a -s "-screen 0 1600x1200x24" (label gui). Beams are picked by clicks in the view,
// a selection is dropped by Escape and undo is Ctrl+Z, except where the typed "u" is the subject.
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
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_BendRebar.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/ToolBarManager.h"
#include "ui/Widget_AutoScroll.h"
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
    void click(const CEGUI::Window* target) { clickIn(target, mainX); }
    void typeInto(CEGUI::Window* box, const std::string& text)
    {
        typeIn(box, text, mainX);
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

    // A click on a window of the main window or of a dialog's own X window.
    void clickIn(const CEGUI::Window* target, const std::string& x11)
    {
        const std::map<std::string, int> g = geometryOf(x11);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }
    void typeIn(CEGUI::Window* box, const std::string& text, const std::string& x11)
    {
        clickIn(box, x11);
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        frames(3);
    }
    // A line typed into the command line of the main window.
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
    // The screen pixel of a world point: the view's pick rays met with the horizontal plane
    // through the point, refined from a pixel's neighbours until the ray passes the point.
    bool screenOf(const VORN::Vector3& p, int& sx, int& sy)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        const auto [left, top, w, h] = main.viewportPixelRect();
        const std::map<std::string, int> g = geometryOf(mainX);
        auto planeAt = [&](float x, float y, VORN::Vector3& out) {
            VORN::Ray ray;
            if (!main.buildPickRay(int(std::lround(x)), int(std::lround(y)), ray))
                return false;
            const VORN::Vector3 o = ray.getOrigin(), d = ray.getDirection();
            if (std::fabs(d.y) < 1e-6f)
                return false;
            out = o + d * ((p.y - o.y) / d.y);
            return true;
        };
        float x = left + w / 2, y = top + h / 2;
        for (int step = 0; step < 6; ++step) {
            VORN::Vector3 q0, qx, qy;
            if (!planeAt(x, y, q0) || !planeAt(x + 20, y, qx) || !planeAt(x, y + 20, qy))
                return false;
            const float ax = (qx.x - q0.x) / 20, az = (qx.z - q0.z) / 20, bx = (qy.x - q0.x) / 20, bz = (qy.z - q0.z) / 20;
            const float det = ax * bz - az * bx;
            if (std::fabs(det) < 1e-12f)
                return false;
            const float dx = p.x - q0.x, dz = p.z - q0.z;
            x += (dx * bz - dz * bx) / det;
            y += (ax * dz - az * dx) / det;
        }
        sx = g.at("X") + int(std::lround(x));
        sy = g.at("Y") + int(std::lround(y));
        return x > left && x < left + w && y > top && y < top + h;
    }
    // The pointer comes from an empty corner of the view to the pixel, waits for the hover to
    // find something, then clicks.
    void hoverAndClick(int x, int y)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        const auto [left, top, w, h] = main.viewportPixelRect();
        const std::map<std::string, int> g = geometryOf(mainX);
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(left + w - 20)),
                          std::to_string(g.at("Y") + int(top + h - 20))});
        frames(10);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        framesUntil([&] { return main.hasHover(); }, 5000);
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(8);
    }
    // Escape in the view drops the selection, as a user clears it.
    void dropSelection()
    {
        GUI_Main& main = GUI_Main::getSingleton();
        if (main.selection.objects.empty())
            return;
        pressKeys("Escape");
        ASSERT_TRUE(framesUntil([&] { return main.selection.objects.empty(); }, 10000)) << consoleText();
        frames(3);
    }
    // The beams picked in the top view by one click each, from an empty selection.
    void selectByClicks(const std::vector<std::shared_ptr<Beam2>>& beams)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        main.viewTop();
        main.zoomExtents();
        frames(20);
        ASSERT_NO_FATAL_FAILURE(dropSelection());
        for (const auto& beam : beams) {
            int x = 0, y = 0;
            ASSERT_TRUE(screenOf(pointOn(*beam), x, y));
            hoverAndClick(x, y);
        }
        auto selected = [&](const std::shared_ptr<Beam2>& beam) {
            for (const auto& o : main.selection.objects)
                if (o == beam)
                    return true;
            return false;
        };
        ASSERT_TRUE(framesUntil([&] {
            for (const auto& beam : beams)
                if (!selected(beam))
                    return false;
            return main.selection.objects.size() == beams.size();
        }, 10000)) << consoleText();
    }
    // The top of a beam's plan centre line, a third along it.
    VORN::Vector3 pointOn(const Beam2& beam)
    {
        const VORN::Aabb box = beam.getWorldBounds(true, 0xFFFFFFFFu);
        const VORN::Vector3 lo = box.getMinimum(), hi = box.getMaximum();
        return VORN::Vector3(lo.x + (hi.x - lo.x) / 3, hi.y, (lo.z + hi.z) / 2);
    }
    // A ribbon control clicked on its page (through its tab); one beyond the window's right
    // edge (the overflow row) is pressed as that row would.
    void clickRibbon(const std::string& path)
    {
        ToolBarManager* bars = ToolBarManager::instance();
        ASSERT_NE(bars, nullptr);
        CEGUI::Window* page = bars->findWindow(path.substr(0, path.find('/')));
        ASSERT_NE(page, nullptr) << path;
        if (!page->isEffectiveVisible())
            for (const auto& [tab, shown] : bars->tabButtons())
                if (shown == page)
                    clickIn(tab, mainX);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }, 10000)) << path;
        CEGUI::Window* button = bars->findWindow(path);
        ASSERT_NE(button, nullptr) << path;
        const std::map<std::string, int> g = geometryOf(mainX);
        if (button->isEffectiveVisible() && button->getUnclippedOuterRect().get().right() < float(g.at("WIDTH"))) {
            clickIn(button, mainX);
        } else {
            CEGUI::WindowEventArgs args(button);
            button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
            frames(5);
        }
    }
    // The beams of the current model, read back from a saved file.
    std::vector<std::shared_ptr<Beam2>> reload(const fs::path& file)
    {
        system->startNewProject();
        frames(5);
        EXPECT_TRUE(system->loadProject(file.string(), kProjectOpen)) << consoleText();
        frames(10);
        std::vector<std::shared_ptr<Beam2>> out;
        for (const auto& f : ObjectManager::getSingleton().currentBuilding().floors)
            if (f)
                for (const auto& child : f->children)
                    if (auto beam = std::dynamic_pointer_cast<Beam2>(child); beam && !beam->isRemoved())
                        out.push_back(beam);
        return out;
    }

    fs::path previous;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Beam2> a, b;
    std::string mainX;
};

// The bar ends of a beam the bender may edit, by group and position; the erection bars, which
// the beam lays out again from its bent ends, are counted apart.
struct BarEndState {
    VORN::Vector3 startBend, endBend;
    int32_t startType = 0, endType = 0;
};
std::vector<BarEndState> barEndsOf(const Beam2& beam)
{
    std::vector<BarEndState> out;
    for (RebarBatch* group : beam.barSlots)
        if (group && group != beam.erectionBars)
            for (const auto& bar : group->copyRebarList(false))
                out.push_back({bar->startBend, bar->endBend, bar->endPoints[0].type, bar->endPoints[1].type});
    return out;
}
// A bar of the beam the bender may edit, and the world point 0.3 m in from its start.
std::shared_ptr<RebarData> editableBar(const Beam2& beam, VORN::Vector3& nearStart)
{
    for (RebarBatch* group : beam.barSlots) {
        if (!group || !group->isShownInHierarchy())
            continue;
        for (const auto& bar : group->copyRebarList(false)) {
            const int32_t k = bar->kindFlag;
            if (!bar->axisSet || !(k == 1 || k == 8 || k == 512 || k == 0x10000) || bar->shape.lines.empty() ||
                bar->shape.lines.front().vertices.size() < 2)
                continue;
            const auto& v = bar->shape.lines.front().vertices;
            VORN::Vector3 s = v[0].position() + bar->offset, e = v[1].position() + bar->offset;
            VORN::Vector3 d = e - s;
            if (d.length() < 0.6f)
                continue;
            d.normalise();
            VORN::Vector3 position, scale;
            VORN::Quaternion orientation;
            group->worldTransform(position, orientation, scale);
            nearStart = position + orientation * (scale * (s + d * 0.3f));
            return bar;
        }
    }
    return nullptr;
}

TEST_F(BeamSettingWindow, ATypedWidthChangesBothSelectedBeamsInOneUndoStep)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    ASSERT_TRUE(framesUntil([&] { return system->workPhase == 2; }, 10000));
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a, b}));
    GUI_BeamSetting& panel = *main.beamSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000))
        << panel.visible << " " << main.selectionProperty->visible << " " << main.selectionProperty->isVisible() << " "
        << system->workPhase << "\n"
        << consoleText();
    // The overall, haunch and correction sections folded, so that the plan-notation page is on screen.
    for (int i = 0; i < 3; ++i)
        panel.foldWindows()[size_t(i)]->fold();
    CEGUI::Window* width = panel.widget("mWidth");
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(framesUntil([&] { return width->isEffectiveVisible() && std::string(width->getText().c_str()) == "300"; },
                            10000))
        << width->isEffectiveVisible() << " " << width->getText().c_str();

    UndoStack& undo = UndoStack::getSingleton();
    const size_t before = undo.activeRecords().size();
    typeInto(width, "400");
    ASSERT_TRUE(framesUntil([&] { return a->setting->mWidth == 0.4f && b->setting->mWidth == 0.4f; }, 10000))
        << a->setting->mWidth << " " << b->setting->mWidth << "\n" << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), before + 1);
    EXPECT_EQ(std::string(width->getText().c_str()), "400");
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] {
        return a->setting->mWidth == beamSetting2::kAutomatic && b->setting->mWidth == beamSetting2::kAutomatic;
    }, 10000)) << a->setting->mWidth << " " << b->setting->mWidth << "\n" << consoleText();

    // Differing top-bar counts show the mark in red; the inherited height in blue. One beam alone
    // takes a typed count, then both are picked again.
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a}));
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return panel.widget("mRebarCount_Top") && panel.widget("mRebarCount_Top")->isEffectiveVisible(); },
                            10000));
    typeInto(panel.widget("mRebarCount_Top"), "6");
    ASSERT_TRUE(framesUntil([&] { return a->setting->mRebarCount_Top == 6; }, 10000))
        << a->setting->mRebarCount_Top << "\n" << consoleText();
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a, b}));
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    CEGUI::Window* count = panel.widget("mRebarCount_Top");
    CEGUI::Window* height = panel.widget("mHeight");
    ASSERT_TRUE(count && height);
    // Both beams picked again: the differing counts show the mark, the shared height its value.
    ASSERT_TRUE(framesUntil([&] {
        return count->isEffectiveVisible() && height->isEffectiveVisible() &&
               std::string(count->getText().c_str()) == "\xE2\x80\x94" && std::string(height->getText().c_str()) == "600";
    }, 10000)) << count->getText().c_str() << " " << height->getText().c_str();
    const apptest::Picture shot = apptest::shoot((previous / "beam_setting_panel.png").string());
    ASSERT_GT(shot.width, 0);
    EXPECT_GT(pixelsNear(shot, count, 0xed, 0x0e, 0x0e), 3);
    EXPECT_GT(pixelsNear(shot, height, 0x0a, 0x7a, 0xea), 3);
    EXPECT_EQ(pixelsNear(shot, height, 0xed, 0x0e, 0x0e), 0);
}

TEST_F(BeamSettingWindow, TheSpecialEndPageShowsItsDiagrams)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a}));
    GUI_BeamSetting& panel = *main.beamSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    // Only the special-end section open.
    for (size_t i = 0; i < panel.foldWindows().size(); ++i)
        if (i == 9)
            panel.foldWindows()[i]->unfold();
        else
            panel.foldWindows()[i]->fold();
    frames(10);
    CEGUI::Window* hoops = panel.findBelowPage("RebarSettingEnd", "StaticImageHoop_picture");
    ASSERT_NE(hoops, nullptr);
    ASSERT_TRUE(hoops->isEffectiveVisible());
    EXPECT_EQ(std::string(hoops->getProperty("Image").c_str()), "beamdetail/SpecialEndHoop");
    // The wheel over the panel brings the diagram into the window.
    if (Widget_AutoScroll* column = main.selectionProperty->column())
        column->layoutChildren();
    frames(5);
    const std::map<std::string, int> g = geometryOf(mainX);
    const CEGUI::Rectf title = panel.foldWindows()[9]->outer->getUnclippedOuterRect().get();
    apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(title.left() + 40)),
                      std::to_string(g.at("Y") + int(title.bottom() + 30))});
    frames(3);
    auto* bar = main.selectionProperty->column()
                    ? dynamic_cast<CEGUI::Scrollbar*>(main.selectionProperty->column()->scrollbar)
                    : nullptr;
    for (int i = 0; i < 40 && hoops->getUnclippedOuterRect().get().bottom() > float(g.at("HEIGHT") - 130); ++i) {
        apptest::xdotool({"click", "5"});
        frames(3);
        // The scroll bar's step, as its down arrow gives it, where the wheel is not taken.
        if (bar && hoops->getUnclippedOuterRect().get().bottom() > float(g.at("HEIGHT") - 130))
            bar->setScrollPosition(bar->getScrollPosition() + bar->getStepSize());
        frames(3);
    }
    frames(5);
    for (const char* name : {"StaticImageU_picture", "StaticImageMess_picture", "StaticImageSP_picture"})
        EXPECT_NE(panel.findBelowPage("RebarSettingEnd", name), nullptr) << name;
    const apptest::Picture shot = apptest::shoot((previous / "beam_special_end.png").string());
    ASSERT_GT(shot.width, 0);
    // The diagram's red bars are drawn inside its window.
    EXPECT_GT(pixelsNear(shot, hoops, 200, 30, 30), 20);
}

TEST_F(BeamSettingWindow, PhaseFourSetsTheProjectBeamHeight)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(4);
    frames(10);
    // A new project starts with nothing selected: the phase shows the project-wide beam height.
    ASSERT_TRUE(main.selection.objects.empty());
    GUI_BeamHeight& panel = *main.beamHeight;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    ASSERT_NE(panel.beamHeight, nullptr);
    EXPECT_EQ(std::string(panel.beamHeight->getText().c_str()), "600");
    typeInto(panel.beamHeight, "650");
    ASSERT_TRUE(framesUntil([&] { return ObjectManager::getSingleton().defaultBeamHeight == 0.65f; }, 10000))
        << ObjectManager::getSingleton().defaultBeamHeight;
    EXPECT_EQ(std::string(panel.beamHeight->getText().c_str()), "650");
    apptest::shoot((previous / "beam_height_panel.png").string());

    // The project keeps it.
    const fs::path saved = start.path() / "height.kvtx";
    ASSERT_TRUE(system->writeProject(saved.string(), true, 0)) << consoleText();
    a.reset();
    b.reset();
    floor.reset();
    reload(saved);
    EXPECT_FLOAT_EQ(ObjectManager::getSingleton().defaultBeamHeight, 0.65f);
}

TEST_F(BeamSettingWindow, ClickedBeamsTakeATypedWidthSavedAndUndoneByU)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    // Both beams picked in the view, one click each.
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a, b}));
    GUI_BeamSetting& panel = *main.beamSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    for (int i = 0; i < 3; ++i)
        panel.foldWindows()[size_t(i)]->fold();
    frames(10);
    CEGUI::Window* width = panel.widget("mWidth");
    ASSERT_TRUE(width && width->isEffectiveVisible());
    apptest::shoot((previous / "beam_setting_clicked.png").string());

    UndoStack& undo = UndoStack::getSingleton();
    const size_t before = undo.activeRecords().size();
    typeInto(width, "450");
    auto near = [](float v, float w) { return std::fabs(v - w) < 1e-6f; };
    ASSERT_TRUE(framesUntil([&] { return near(a->setting->mWidth, 0.45f) && near(b->setting->mWidth, 0.45f); }, 10000))
        << a->setting->mWidth << " " << b->setting->mWidth << "\n" << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), before + 1);
    const fs::path changed = start.path() / "widths.kvtx";
    ASSERT_TRUE(system->writeProject(changed.string(), true, 0)) << consoleText();

    // "u" on the command line takes the one step back for both beams. Escape's dropping of the
    // selection, which frees the command line from the width box, is an undo step of its own:
    // the first "u" brings both beams back into the selection, the second takes the width back.
    ASSERT_NO_FATAL_FAILURE(dropSelection());
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] { return main.selection.objects.size() == 2; }, 10000)) << consoleText();
    frames(5);
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] {
        return a->setting->mWidth == beamSetting2::kAutomatic && b->setting->mWidth == beamSetting2::kAutomatic;
    }, 10000)) << consoleText();
    const fs::path restored = start.path() / "restored.kvtx";
    ASSERT_TRUE(system->writeProject(restored.string(), true, 0)) << consoleText();

    a.reset();
    b.reset();
    floor.reset();
    for (const auto& [file, expected] : {std::pair{changed, 0.45f}, std::pair{restored, beamSetting2::kAutomatic}}) {
        const auto beams = reload(file);
        ASSERT_EQ(beams.size(), 2u) << file;
        for (const auto& beam : beams)
            EXPECT_NEAR(beam->setting->mWidth, expected, 1e-6) << file;
    }
}

TEST_F(BeamSettingWindow, TheBenderReadsAndWritesAClickedBarEndWithUndo)
{
    GUI_Main& main = GUI_Main::getSingleton();
    main.switchPhase(2);
    frames(10);
    main.viewTop();
    main.zoomExtents();
    // The beam's bars are made by its regeneration.
    ASSERT_TRUE(framesUntil([&] {
        VORN::Vector3 p;
        return editableBar(*a, p) != nullptr;
    }, 30000)) << consoleText();
    frames(20);
    GUI_BendRebar& bender = *main.bendRebar;

    // The three ribbon items open the bender in its reading state.
    for (const char* path : {"edit/bendrebar", "column/bendrebar", "beam/bendrebar"}) {
        SCOPED_TRACE(path);
        bender.setVisible(false);
        frames(5);
        const size_t prompts = consoleCount(GUI_BendRebar::kReadPrompt);
        ASSERT_NO_FATAL_FAILURE(clickRibbon(path));
        ASSERT_TRUE(framesUntil([&] { return bender.isVisible(); }, 20000)) << consoleText();
        EXPECT_EQ(bender.state, GUI_BendRebar::kReading);
        EXPECT_EQ(consoleCount(GUI_BendRebar::kReadPrompt), prompts + 1);
    }
    const std::string dialogX = xWindow(GUI_BendRebar::kTitle);
    ASSERT_FALSE(dialogX.empty());
    frames(10);
    apptest::shoot((previous / "bend_rebar_open.png").string());

    // A click on the bar near its start reads that end into the boxes.
    VORN::Vector3 point;
    std::shared_ptr<RebarData> bar = editableBar(*a, point);
    ASSERT_NE(bar, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(screenOf(point, x, y));
    const size_t reads = consoleCount("个符合条件的钢筋，已获取其中的第 1 个设置");
    hoverAndClick(x, y);
    ASSERT_TRUE(framesUntil([&] { return consoleCount("个符合条件的钢筋，已获取其中的第 1 个设置") > reads; }, 10000))
        << consoleText();
    EXPECT_TRUE(consoleHas("共选择了 1 个符合条件的钢筋")) << consoleText();
    EXPECT_TRUE(main.selection.objects.empty());

    // Writing: a 90° hook down/out pointing -Y and an offset of 40 mm along Y, by clicks and
    // typing in the dialog's own window.
    const auto before = barEndsOf(*a);
    auto liveBars = [](const RebarBatch* group) { return group ? group->copyRebarList(false).size() : size_t(0); };
    const size_t erectionBefore = liveBars(a->erectionBars);
    clickIn(bender.child("mSetValueByPick"), dialogX);
    EXPECT_EQ(bender.state, GUI_BendRebar::kWriting);
    auto tick = [&](CEGUI::Window* toggle) {
        ASSERT_NE(toggle, nullptr);
        if (!isToggleSelected(toggle))
            clickIn(toggle, dialogX);
        ASSERT_TRUE(isToggleSelected(toggle)) << toggle->getName();
    };
    tick(bender.child("mBendDir_1"));
    typeIn(bender.child("mBendDistance_1"), "40", dialogX);
    tick(bender.child("mModifyEndPoint"));
    for (const auto& kind : bender.hookKinds)
        if (kind.value == 6)
            tick(kind.option);
    tick(bender.child("mUpdir_2"));
    typeIn(bender.child("mEndPointLength"), "150", dialogX);
    frames(5);
    apptest::shoot((previous / "bend_rebar_write.png").string());

    UndoStack& undo = UndoStack::getSingleton();
    const size_t steps = undo.activeRecords().size();
    const size_t writes = consoleCount("共修改了 1 个设置");
    ASSERT_TRUE(screenOf(point, x, y));
    hoverAndClick(x, y);
    ASSERT_TRUE(framesUntil([&] { return consoleCount("共修改了 1 个设置") > writes; }, 10000)) << consoleText();
    // The click's own selection step, then the bender's one step.
    EXPECT_EQ(undo.activeRecords().size(), steps + 2);
    // Exactly one bar end took the hook and the offset.
    auto changedEnds = [&](const std::vector<BarEndState>& now) {
        int n = 0;
        for (size_t i = 0; i < now.size() && i < before.size(); ++i)
            n += now[i].startType != before[i].startType || now[i].startBend != before[i].startBend ||
                 now[i].endType != before[i].endType || now[i].endBend != before[i].endBend;
        return n;
    };
    const auto written = barEndsOf(*a);
    ASSERT_EQ(written.size(), before.size());
    EXPECT_EQ(changedEnds(written), 1);
    // The beam checked its bent bars again: the bent end got its erection bar.
    EXPECT_EQ(liveBars(a->erectionBars), erectionBefore + 1);
    std::string changes;
    bool found = false;
    for (size_t i = 0; i < written.size(); ++i) {
        const auto& e = written[i];
        if (e.startType != before[i].startType || e.startBend != before[i].startBend || e.endType != before[i].endType ||
            e.endBend != before[i].endBend)
            changes += std::to_string(i) + ": " + std::to_string(e.startType) + " (" + std::to_string(e.startBend.x) + ", " +
                       std::to_string(e.startBend.y) + ", " + std::to_string(e.startBend.z) + ") " +
                       std::to_string(e.endType) + " (" + std::to_string(e.endBend.x) + ", " +
                       std::to_string(e.endBend.y) + ", " + std::to_string(e.endBend.z) + ")\n";
        found |= ((e.startType & ~0x800) == 6 && std::fabs(e.startBend.y - 0.04f) < 1e-5f) ||
                 ((e.endType & ~0x800) == 6 && std::fabs(e.endBend.y - 0.04f) < 1e-5f);
    }
    EXPECT_TRUE(found) << changes << consoleText();
    const fs::path bent = start.path() / "bent.kvtx";
    ASSERT_TRUE(system->writeProject(bent.string(), true, 0)) << consoleText();

    // One undo step (Ctrl+Z) restores the bar groups.
    bender.setVisible(false);
    frames(5);
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return changedEnds(barEndsOf(*a)) == 0; }, 10000)) << consoleText();
    // The check runs again on undo: the erection bar of the bent end is gone.
    ASSERT_TRUE(framesUntil([&] { return liveBars(a->erectionBars) == erectionBefore; }, 10000))
        << liveBars(a->erectionBars) << " erection bars";
    const fs::path unbent = start.path() / "unbent.kvtx";
    ASSERT_TRUE(system->writeProject(unbent.string(), true, 0)) << consoleText();

    // Read back: the bent end in the first file only.
    a.reset();
    b.reset();
    floor.reset();
    bar.reset();
    for (const auto& [file, expected] : {std::pair{bent, true}, std::pair{unbent, false}}) {
        bool any = false;
        for (const auto& beam : reload(file))
            for (const auto& e : barEndsOf(*beam))
                any |= std::fabs(e.startBend.y - 0.04f) < 1e-5f || std::fabs(e.endBend.y - 0.04f) < 1e-5f;
        EXPECT_EQ(any, expected) << file;
    }
}

}  // namespace
}  // namespace zel
