// The contents editor in the running window system under a virtual X server.
// "function/contentmanager" opens the layout phase on the contents editor; "ButtonTextLoad"
// takes the shipped template "resource/dwg/contents.dxf" (the file dialog scripted), which is
// outlined on the overlay with its column rectangles on the template's table lines; the
// drawing-number column dragged diagonally with the pointer moves only sideways in one undo step
// that the typed "u" takes back (Ctrl+Y and Ctrl+Z redo and undo it too); "ButtonTextExit"
// leaves the phase. Screenshots contents_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <cmath>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "dialogs/ContentsColumns.h"
#include "dialogs/GUI_ContentsEdit.h"
#include "dialogs/GUI_LayoutManager.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/Widget_ResizeRect.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

class ContentsWindow : public apptest::LayerPanelWindowTest {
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

TEST_F(ContentsWindow, TemplateLoadedAndAHeaderColumnDraggedUndoneAndLeft)
{
    main->switchPhase(0);
    frames(10);
    ObjectManager& objects = ObjectManager::getSingleton();
    for (int i = 0; i < 3; ++i)
        objects.currentBuilding().addFloor(1);
    frames(5);

    GUI_LayoutManager& manager = *main->layoutManager;
    ASSERT_NO_FATAL_FAILURE(openFunctionItem("function/contentmanager"));
    ASSERT_TRUE(framesUntil([&] { return manager.isVisible(); }, 20000)) << consoleText();
    auto* editor = dynamic_cast<GUI_ContentsEdit*>(manager.contentsEditor.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(main->mode, GUI_ContentsEdit::kInteractionMode);
    // One row per floor, the layout's row first.
    EXPECT_EQ(editor->floorRows.size(), 3u);

    // The shipped template through the file dialog.
    const std::string path = (fs::path(KVTA_SOURCE_DIR) / LayoutSet_Contents::kDefaultTemplatePath).string();
    files.answers = {std::vector<std::string>{path}};
    apptest::shoot("contents_open.png");
    CEGUI::Window* load = editor->rootWindow()->getChild("Buttons/ButtonTextLoad");
    ASSERT_TRUE(load->isEffectiveVisible());
    click(load);
    ASSERT_TRUE(framesUntil([&] { return editor->templateOutline->isVisible(); }, 20000))
        << consoleText() << " asked " << files.asked.size() << " at " << load->getUnclippedOuterRect().get().left() << ","
        << load->getUnclippedOuterRect().get().top();
    frames(10);
    const auto contents = editor->contents;
    ASSERT_EQ(LayoutManager::getSingleton().contents, contents);
    EXPECT_NEAR(contents->sheetRect.right, 0.21f, 1e-4f);
    EXPECT_NEAR(contents->sheetRect.top, 0.297f, 1e-4f);
    apptest::shoot("contents_template.png");

    // The outline's aspect is the page's, and the name column lies where the template's table is.
    const CEGUI::Rectf outline = editor->templateOutline->getUnclippedOuterRect().get();
    ASSERT_GT(outline.getWidth(), 100.0f);
    EXPECT_NEAR(outline.getWidth() / outline.getHeight(), 210.0f / 297.0f, 0.02f);
    Widget_ResizeRect& body = *editor->columnFrames[4];
    const CEGUI::Rectf b = body.frame->getUnclippedOuterRect().get();
    EXPECT_NEAR((b.left() - outline.left()) / outline.getWidth(), 0.0678125f / 0.21f, 0.005f);
    EXPECT_NEAR((b.right() - outline.left()) / outline.getWidth(), 0.1407694f / 0.21f, 0.005f);

    // The drawing-number column dragged right and down.
    Widget_ResizeRect& number = *editor->columnFrames[1];
    ASSERT_TRUE(number.frame->isEffectiveVisible());
    const LayoutRect before = contents->getHandle(1);
    const CEGUI::Rectf r = number.frame->getUnclippedOuterRect().get();
    const int sx = int(r.left() + r.getWidth() * 0.5f), sy = int(r.top() + r.getHeight() * 0.5f);
    moveTo(sx, sy);
    frames(3);
    apptest::xdotool({"mousedown", "1"});
    frames(3);
    for (int step = 1; step <= 6; ++step) {
        moveTo(sx + step * 6, sy + step * 4);
        frames(2);
    }
    apptest::shoot("contents_drag.png");
    apptest::xdotool({"mouseup", "1"});
    frames(5);
    const LayoutRect after = contents->getHandle(1);
    EXPECT_GT(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_NEAR(number.frame->getUnclippedOuterRect().get().top(), r.top(), 1.0f) << "back on the header row";
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] { return contents->getHandle(1) == before; }, 10000)) << consoleText();
    // Ctrl+Y does the drag again and Ctrl+Z takes it back as "u" did.
    apptest::xdotool({"windowfocus", "--sync", mainX});
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+y"});
    ASSERT_TRUE(framesUntil([&] { return contents->getHandle(1) == after; }, 10000)) << consoleText();
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    ASSERT_TRUE(framesUntil([&] { return contents->getHandle(1) == before; }, 10000)) << consoleText();
    frames(5);
    EXPECT_NEAR(number.frame->getUnclippedOuterRect().get().left(), r.left(), 1.0f);

    click(editor->rootWindow()->getChild("Buttons/ButtonTextExit"));
    ASSERT_TRUE(framesUntil([&] { return !manager.isVisible(); }, 20000));
    EXPECT_FALSE(editor->contentsOverlay->isVisible());
    apptest::shoot("contents_left.png");
}

}  // namespace
