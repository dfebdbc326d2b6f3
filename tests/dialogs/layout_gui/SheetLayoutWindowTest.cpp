// The beam sheet-layout editor in the running window system under a virtual X server.
// "function/layoutbeam" opens the layout phase over an oblique model view; "ButtonTextAddLayout"
// takes an A2 frame drawn by python3-ezdxf at 1:1 in millimetres (the file dialog scripted) and
// makes a new layout row; the red sheet lies on the frame's border lines (pixel probes at its
// four corners); a view frame dragged with the pointer changes its area in one undo step that the
// typed "u" takes back (Ctrl+Y and Ctrl+Z redo and undo it too); "ButtonTextExit" gives back the camera and the visibility mask. The
// slab panel, column, stair flight and wall editors follow in the same run, the last one saving
// a layout project and importing it again.
// Screenshots layout_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <cmath>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_LayoutBase.h"
#include "dialogs/GUI_LayoutManager.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/Widget_ResizeRect.h"
#include "vorn/core/Camera.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

class SheetLayoutWindow : public apptest::LayerPanelWindowTest {
protected:
    void openFunctionItem(const char* item)
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* functionPage = ribbon->findWindow("function");
        ASSERT_NE(functionPage, nullptr);
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == functionPage)
                click(tab);
        ASSERT_TRUE(framesUntil([&] { return functionPage->isEffectiveVisible(); }));
        CEGUI::Window* button = main->mainMenu->control(item);
        ASSERT_NE(button, nullptr);
        click(button);
    }
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
};

// The frame's edge pixels are drawn half bright: red dominates either way.
bool isRed(const unsigned char* c) { return c[0] > 120 && c[1] < 60 && c[2] < 60; }

TEST_F(SheetLayoutWindow, LayoutsOfEveryKindFromAnA2FrameDraggedUndoneSavedAndImported)
{
    const fs::path frame = start.path() / "a2_frame.dxf";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3",
                                       std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/layout/frame_fixture.py",
                                       frame.string(), "594", "420"},
                                      &out),
              0)
        << out;

    // A project with a floor, seen from an oblique camera.
    main->switchPhase(0);
    frames(10);
    ObjectManager& objects = ObjectManager::getSingleton();
    objects.currentBuilding().addFloor(1);
    frames(5);
    // Modelling: the view lies beside the left panel, as in the phases the layouts open from.
    main->switchPhase(2);
    frames(5);
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    VORN::Camera* camera = package->camera;
    camera->setPosition(VORN::Vector3(12, 9, 15));
    camera->setOrientation(VORN::Quaternion(VORN::Radian(-0.6f), VORN::Vector3(1, 0.4f, 0).normalisedCopy()));
    frames(3);
    const VORN::Vector3 position = camera->getPosition();
    const VORN::Quaternion orientation = camera->getOrientation();
    const uint32_t mask = package->visibilityMask;

    GUI_LayoutManager& manager = *main->layoutManager;
    ASSERT_NO_FATAL_FAILURE(openFunctionItem("function/layoutbeam"));
    ASSERT_TRUE(framesUntil([&] { return manager.isVisible(); }, 20000)) << consoleText();
    GUI_LayoutBase* editor = manager.beamEditor.get();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(manager.currentKind, 1);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(package->visibilityMask, GUI_LayoutManager::kSheetLayerMask);
    EXPECT_EQ(main->mode, GUI_LayoutBase::kInteractionMode);
    EXPECT_TRUE(UndoStack::getSingleton().secondListActive());

    apptest::shoot("layout_open.png");
    // A new layout from the A2 frame.
    files.answers = {std::vector<std::string>{frame.string()}};
    click(editor->buttonAddLayout);
    ASSERT_TRUE(framesUntil([&] { return editor->layouts().size() == 1; }, 20000))
        << consoleText() << " dialogs asked: " << files.asked.size();
    EXPECT_EQ(editor->currentLayout, 0);
    const auto set = editor->currentSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->name, "LayoutB1");
    EXPECT_FLOAT_EQ(set->scale, 40.0f);
    EXPECT_TRUE(editor->layoutRows[0].row->isEffectiveVisible());
    EXPECT_EQ(std::string(editor->layoutRows[0].labelSpecific->getText().c_str()), "规格：A2");
    EXPECT_EQ(std::string(editor->layoutRows[0].labelFileName->getText().c_str()), "文件名称：a2_frame");
    frames(10);

    // The red sheet on the frame's outer border: near each corner, on both edges, the outermost
    // red pixel lies within a pixel of the drawing's border line (taken with the sheet hidden).
    const CEGUI::Rectf sheet = editor->sheetImage->getUnclippedOuterRect().get();
    ASSERT_GT(sheet.getWidth(), 100.0f);
    EXPECT_NEAR(sheet.getWidth() / sheet.getHeight(), 594.0f / 420.0f, 0.02f);
    const apptest::Picture shown = apptest::shoot("layout_sheet.png");
    ASSERT_GT(shown.width, 0);
    editor->sheetImage->setVisible(false);
    frames(5);
    const apptest::Picture drawing = apptest::shoot("layout_frame_only.png");
    editor->sheetImage->setVisible(true);
    frames(5);
    const int ox = geometryOf(mainX).at("X"), oy = geometryOf(mainX).at("Y");
    const auto isLine = [](const unsigned char* c) { return c[0] < 160 && c[1] < 160 && c[2] < 160; };
    // The outermost pixel passing `test` within 4 px of `at` along the scan (outward = +1 or -1).
    const auto outermost = [](const apptest::Picture& p, int x, int y, bool alongY, int outward, auto test) {
        int found = -1000;
        for (int d = -4; d <= 4; ++d) {
            const int px = alongY ? x : x + d, py = alongY ? y + d : y;
            if (px >= 0 && py >= 0 && px < p.width && py < p.height && test(p.at(px, py)))
                if (found == -1000 || d * outward > found * outward)
                    found = d;
        }
        return found;
    };
    const int left = ox + int(std::lround(sheet.left())), right = ox + int(std::lround(sheet.right())) - 1;
    const int top = oy + int(std::lround(sheet.top())), bottom = oy + int(std::lround(sheet.bottom())) - 1;
    struct Probe {
        int x, y;
        bool alongY;
        int outward;
    };
    const Probe probes[8] = {{left + 8, top, true, -1},     {left, top + 8, false, -1},
                             {right - 8, top, true, -1},    {right, top + 8, false, 1},
                             {left + 8, bottom, true, 1},   {left, bottom - 8, false, -1},
                             {right - 8, bottom, true, 1},  {right, bottom - 8, false, 1}};
    for (const Probe& probe : probes) {
        const int red = outermost(shown, probe.x, probe.y, probe.alongY, probe.outward, isRed);
        const int line = outermost(drawing, probe.x, probe.y, probe.alongY, probe.outward, isLine);
        ASSERT_NE(red, -1000) << probe.x << ", " << probe.y;
        ASSERT_NE(line, -1000) << probe.x << ", " << probe.y;
        EXPECT_LE(std::abs(red - line), 1) << probe.x << ", " << probe.y << ": red " << red << ", line " << line;
    }

    // Drag the first view frame by its body: its area moves, one undo step puts it back.
    Widget_ResizeRect& view = *editor->viewFrames[0].rect;
    const DrawAreaSet before = set->getDrawArea(0);
    const CEGUI::Rectf r = view.frame->getUnclippedOuterRect().get();
    const int sx = int(r.left() + r.getWidth() * 0.5f), sy = int(r.top() + r.getHeight() * 0.35f);
    moveTo(sx, sy);
    frames(3);
    apptest::xdotool({"mousedown", "1"});
    frames(3);
    EXPECT_TRUE(UndoStack::getSingleton().busy);
    for (int step = 1; step <= 6; ++step) {
        moveTo(sx + step * 8, sy + step * 5);
        frames(2);
    }
    apptest::shoot("layout_drag.png");
    apptest::xdotool({"mouseup", "1"});
    frames(5);
    EXPECT_FALSE(UndoStack::getSingleton().busy);
    const DrawAreaSet after = set->getDrawArea(0);
    EXPECT_GT(after.rect.left, before.rect.left);
    EXPECT_LT(after.rect.top, before.rect.top);
    EXPECT_NEAR(layoutRectWidth(after.rect), layoutRectWidth(before.rect), 1e-3f * set->scale);
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] { return set->getDrawArea(0) == before; }, 10000)) << consoleText();
    EXPECT_EQ(editor->layouts().size(), 1u) << "one step took back the drag only";
    // Ctrl+Y makes the drag again and Ctrl+Z takes it back, as the typed commands do.
    apptest::focusWindow(mainX);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+y"});
    ASSERT_TRUE(framesUntil([&] { return set->getDrawArea(0) == after; }, 10000)) << consoleText();
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    ASSERT_TRUE(framesUntil([&] { return set->getDrawArea(0) == before; }, 10000)) << consoleText();

    // Leaving gives the camera and the mask back.
    click(editor->buttonExit);
    ASSERT_TRUE(framesUntil([&] { return !manager.isVisible(); }, 20000));
    EXPECT_FALSE(UndoStack::getSingleton().secondListActive());
    EXPECT_EQ(manager.currentKind, GUI_LayoutManager::kNone);
    EXPECT_TRUE(camera->getPosition().positionEquals(position, 1e-4f));
    EXPECT_TRUE(camera->getOrientation().equals(orientation, VORN::Radian(1e-4f)));
    EXPECT_EQ(package->visibilityMask, mask);
    EXPECT_FALSE(main->viewOverlay->isVisible());
    EXPECT_EQ(LayoutManager::getSingleton().beamSets.size(), 1u) << "the layout stays";
    EXPECT_EQ(system->workPhase, 2);
    apptest::shoot("layout_left.png");

    // The other four kinds in the same run, each opened from the function page: a layout from
    // the same frame, a view frame dragged, one undo step taking it back, then left.
    struct Kind {
        const char* item;
        int kind;
        const char* name;
    };
    const Kind kinds[] = {{"function/layoutplate", 0, "LayoutP1"},
                          {"function/layoutcolumn", 2, "LayoutC1"},
                          {"function/layoutstair", 4, "LayoutS1"},
                          {"function/layoutwall", 3, "LayoutW1"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.item);
        ASSERT_NO_FATAL_FAILURE(openFunctionItem(k.item));
        ASSERT_TRUE(framesUntil([&] { return manager.isVisible() && manager.currentKind == k.kind; }, 20000))
            << consoleText();
        GUI_LayoutBase* shownEditor = manager.editorOfKind(k.kind);
        ASSERT_NE(shownEditor, nullptr);
        EXPECT_TRUE(shownEditor->isVisible());
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(static_cast<int>(shownEditor->viewFrames.size()), shownEditor->getViewCount());
        files.answers = {std::vector<std::string>{frame.string()}};
        click(shownEditor->buttonAddLayout);
        ASSERT_TRUE(framesUntil([&] { return shownEditor->layouts().size() == 1; }, 20000)) << consoleText();
        const auto kindSet = shownEditor->currentSet();
        ASSERT_NE(kindSet, nullptr);
        EXPECT_EQ(kindSet->name, k.name);
        frames(10);
        // The first view frame shown on the sheet, dragged by its body.
        int index = -1;
        for (size_t i = 0; i < shownEditor->viewFrames.size() && index < 0; ++i)
            if (shownEditor->viewFrames[i].rect->frame->isEffectiveVisible())
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        const std::vector<DrawAreaSet> areas = kindSet->drawAreas;
        const CEGUI::Rectf fr = shownEditor->viewFrames[index].rect->frame->getUnclippedOuterRect().get();
        const int fx = int(fr.left() + fr.getWidth() * 0.5f), fy = int(fr.top() + fr.getHeight() * 0.35f);
        moveTo(fx, fy);
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(3);
        for (int step = 1; step <= 4; ++step) {
            moveTo(fx + step * 8, fy + step * 5);
            frames(2);
        }
        apptest::xdotool({"mouseup", "1"});
        frames(5);
        EXPECT_FALSE(UndoStack::getSingleton().busy);
        EXPECT_NE(kindSet->getDrawArea(index), areas[index]) << "view " << index;
        apptest::shoot(std::string("layout_kind") + std::to_string(k.kind) + ".png");
        typeLine("u");
        ASSERT_TRUE(framesUntil([&] { return kindSet->drawAreas == areas; }, 10000)) << consoleText();
        EXPECT_EQ(shownEditor->layouts().size(), 1u);

        if (k.kind == 3) {
            // A layout project saved under a name without its extension, this kind's layout
            // deleted, and the project imported again: the layout comes back as saved.
            const fs::path project = start.path() / "walk";
            files.answers = {std::vector<std::string>{project.string()}};
            click(shownEditor->buttonSaveAs);
            const fs::path saved = start.path() / "walk.layout";
            ASSERT_TRUE(framesUntil([&] { return fs::exists(saved); }, 20000)) << consoleText();
            std::string read;
            EXPECT_EQ(testsupport::runProgram(
                          {"/usr/bin/python3", (fs::path(KVTA_TEST_DATA_DIR) / "layout" / "read_layout.py").string(),
                           saved.string()},
                          &read),
                      0)
                << read;
            EXPECT_NE(read.find("LayoutB1"), std::string::npos) << read;
            EXPECT_NE(read.find("LayoutW1"), std::string::npos) << read;
            click(shownEditor->layoutRows[0].buttonDelete);
            ASSERT_TRUE(framesUntil([&] { return shownEditor->layouts().empty(); }, 10000)) << consoleText();
            files.answers = {std::vector<std::string>{saved.string()}};
            click(shownEditor->buttonImport);
            ASSERT_TRUE(framesUntil([&] { return shownEditor->layouts().size() == 1; }, 20000)) << consoleText();
            EXPECT_EQ(shownEditor->currentSet()->name, "LayoutW1");
            EXPECT_EQ(shownEditor->currentSet()->drawAreas, areas);
            EXPECT_EQ(LayoutManager::getSingleton().beamSets.size(), 1u) << "held names are skipped";
            frames(5);
            apptest::shoot("layout_imported.png");
        }
        click(shownEditor->buttonExit);
        ASSERT_TRUE(framesUntil([&] { return !manager.isVisible(); }, 20000));
        EXPECT_EQ(package->visibilityMask, mask);
    }
}

}  // namespace
