// Detached dialogs in view windows of their own over the shared GL context, with the real engine
// and CEGUI under a virtual X server: placement, reuse, the saved position, the mouse capture
// across windows, drawing, and a screenshot of the main window with a view window
// (kvta_view_window.png in the working folder). Label app_gui.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <CEGUI/CEGUI.h>

#include <cstdlib>
#include <vector>

#include "../AppProcess.h"
#include "ShellFixture.h"
#include "app/GraphicsSystem.h"
#include "model/ObjectManager.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Main.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/Texture.h"

namespace zel {
namespace {

using ViewWindows = ShellFixture;

TEST_F(ViewWindows, DialogWindowIsPlacedDrawnReusedAndRemembersWhereItWasMoved)
{
    ViewWindow* view = window->createViewWindow("测试对话框", "KVTA-视图", dialog.get(), 120, 340, 400, 300);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->activeViewWindows().size(), 1u);
    EXPECT_EQ(dialogRoot->getParent(), view->rootWindow);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(view->sdlWindow, &x, &y);
    SDL_GetWindowSize(view->sdlWindow, &w, &h);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 340);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300 + AppWindow::kTitleBarHeight);

    // A frame draws the view window and the main window.
    for (int frame = 0; frame < 5; ++frame) {
        shell->updateInput(0.016f);
        shell->drawGui();
    }
    EXPECT_TRUE(view->drawn);
    EXPECT_FALSE(apptest::capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "KVTA-视图"}).empty());
    const fs::path shot = fs::current_path() / "kvta_view_window.png";
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()}), 0);
    std::string colours;
    testsupport::runProgram({"/usr/bin/identify", "-format", "%k", shot.string()}, &colours);
    EXPECT_GT(std::atoi(colours.c_str()), 3) << shot;

    // A press in the view window and a release over the main window: the release goes to the view.
    window->handleEvent(button(view->sdlWindow, true));
    EXPECT_EQ(window->captureWindow(), view);
    window->handleEvent(button(window->mainSdlWindow(), false));
    EXPECT_EQ(window->captureWindow(), nullptr);

    // A move the user made is saved under the dialog's key, once.
    SDL_SetWindowPosition(view->sdlWindow, 200, 300);
    window->handleEvent(windowEvent(view->sdlWindow, SDL_WINDOWEVENT_MOVED));
    EXPECT_EQ(getSettingValue("tester", "WINPOS_GUI_TestDialog"), "");
    view->moved = true;
    window->handleEvent(windowEvent(view->sdlWindow, SDL_WINDOWEVENT_MOVED));
    EXPECT_EQ(getSettingValue("tester", "WINPOS_GUI_TestDialog"), "200 300");
    EXPECT_EQ(dialog->x, 200);
    GUI_TestDialog reader(nullptr);
    ASSERT_TRUE(reader.loadSavedPosition());
    EXPECT_EQ(reader.x, 200);
    EXPECT_EQ(reader.y, 300);
    EXPECT_FALSE(view->moved);
    SDL_SetWindowPosition(view->sdlWindow, 250, 310);
    window->handleEvent(windowEvent(view->sdlWindow, SDL_WINDOWEVENT_MOVED));
    EXPECT_EQ(getSettingValue("tester", "WINPOS_GUI_TestDialog"), "200 300");

    // Hidden: parked with the dialog detached; shown again: the same OS window.
    SDL_Window* os = view->sdlWindow;
    ViewWindow* kept = view;
    window->releaseViewWindow(&view);
    EXPECT_EQ(view, nullptr);
    EXPECT_TRUE(window->activeViewWindows().empty());
    EXPECT_EQ(window->freeViewWindowCount(), 1u);
    EXPECT_EQ(dialogRoot->getParent(), nullptr);
    EXPECT_EQ(kept->rootWindow->getChildCount(), 2u) << "the title and bottom bars stay";
    ViewWindow* again = window->createViewWindow("测试对话框", "KVTA-视图", dialog.get(), 200, 300, 400, 300);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(again->sdlWindow, os);
    EXPECT_EQ(window->freeViewWindowCount(), 0u);
    window->releaseViewWindow(&again);
    window->releaseViewWindow(&again);  // null is ignored
}

TEST_F(ViewWindows, SavedPositionsThatShowTooLittleAreCentred)
{
    const SDL_Rect area = display();
    struct Case {
        int x, y;
        bool kept;
    };
    const int width = 400, height = 300 + AppWindow::kTitleBarHeight;
    const Case cases[] = {
        {area.x + area.w - 50, area.y + 100, false},     // 50 px inside the right edge
        {area.x - width + 100, area.y - height + 100, true},  // overlaps by 100 px each way
        {area.x + 10, area.y + 10, true},                // wholly inside
    };
    for (const Case& c : cases) {
        ViewWindow* view = window->createViewWindow("c", "KVTA-视图", dialog.get(), c.x, c.y, 400, 300);
        ASSERT_NE(view, nullptr);
        int x = 0, y = 0;
        SDL_GetWindowPosition(view->sdlWindow, &x, &y);
        if (c.kept) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            EXPECT_EQ(x, area.x + (area.w - width) / 2);
            EXPECT_EQ(y, area.y + (area.h - height) / 2);
        }
        window->releaseViewWindow(&view);
    }
}

struct MouseTrace : MouseListener {
    std::string name;
    std::vector<std::string>* trace = nullptr;
    void mousePressed(const SDL_Event&) override { trace->push_back(name + " pressed"); }
    void mouseReleased(const SDL_Event&) override { trace->push_back(name + " released"); }
};

// The release of a press made in a view window reaches that window's listeners wherever the
// pointer is; closing the window hides the dialog and parks the window with its lists emptied.
TEST_F(ViewWindows, ReleaseGoesToThePressedWindowAndCloseParksIt)
{
    ViewWindow* view = window->createViewWindow("c", "KVTA-视图", dialog.get(), 120, 340, 400, 300);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> trace;
    MouseTrace mainMouse, viewMouse;
    mainMouse.name = "main", viewMouse.name = "view";
    mainMouse.trace = viewMouse.trace = &trace;
    window->mainMouseListeners = {&mainMouse};
    view->mouseListeners = {&viewMouse};
    window->handleEvent(button(view->sdlWindow, true));
    window->handleEvent(button(window->mainSdlWindow(), false));
    window->handleEvent(button(window->mainSdlWindow(), true));
    window->handleEvent(button(view->sdlWindow, false));
    EXPECT_EQ(trace, (std::vector<std::string>{"view pressed", "view released", "main pressed", "main released"}));

    dialog->setVisible(true);
    window->handleEvent(windowEvent(view->sdlWindow, SDL_WINDOWEVENT_CLOSE));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(window->activeViewWindows().empty());
    EXPECT_EQ(window->freeViewWindowCount(), 1u);
    EXPECT_TRUE(view->mouseListeners.empty());
    window->mainMouseListeners.clear();
}

TEST_F(ViewWindows, SavedPositionTextIsReadOnlyWhenItIsTwoNumbers)
{
    struct Case {
        const char* text;
        bool read;
        int x, y;
    };
    const Case cases[] = {{"120 340", true, 120, 340}, {"-50 7", true, -50, 7}, {"", false, 1, 2},
                          {"120", false, 1, 2},        {"120 x", false, 1, 2}, {"120  340", false, 1, 2},
                          {"120 340 5", false, 1, 2}};
    for (const Case& c : cases) {
        setSettingValue("tester", "WINPOS_GUI_TestDialog", c.text);
        GUI_TestDialog reader(nullptr);
        reader.x = 1;
        reader.y = 2;
        EXPECT_EQ(reader.loadSavedPosition(), c.read) << c.text;
        EXPECT_EQ(reader.x, c.x) << c.text;
        EXPECT_EQ(reader.y, c.y) << c.text;
    }
}

// The top view renders through the real GL engine into the 170 x 170 package, which is made
// once, and leaves floor, display flags and selection as they were.
TEST_F(ViewWindows, TopViewTextureLeavesFloorFlagsAndSelection)
{
    GraphicsSystem graphics;
    graphics.createProjectServices();
    RenderManager& render = *RenderManager::getSingletonPtr();
    render.sceneManager = shell->sceneManager();
    ObjectManager& objects = *ObjectManager::getSingletonPtr();
    objects.currentFloor = 3;
    objects.viewFlags = 0x15;
    GUI_Main& main = *GUI_Main::getSingletonPtr();
    main.selection.labels.push_back(nullptr);

    VORN::Texture* texture = graphics.renderTopViewTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 170u);
    EXPECT_EQ(texture->getHeight(), 170u);
    // Drawn at once: the texture holds the white background when the call returns (an empty
    // model draws nothing on it).
    {
        std::vector<uint8_t> pixels(170 * 170 * 4, 0);
        texture->getBuffer()->blitToMemory(VORN::PixelBox(170, 170, 1, VORN::PF_BYTE_RGBA, pixels.data()));
        size_t white = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            white += pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255;
        EXPECT_EQ(white, size_t(170 * 170));
    }
    RenderPackage* package = graphics.previewPackage();
    EXPECT_EQ(graphics.renderTopViewTexture(), texture);
    EXPECT_EQ(graphics.previewPackage(), package);
    EXPECT_EQ(objects.currentFloor, 3);
    EXPECT_EQ(objects.viewFlags, 0x15u);
    EXPECT_EQ(main.selection.labels.size(), 1u);
    main.selection.clear();

    // A new project forgets the package with the others.
    graphics.clearProjectState();
    EXPECT_EQ(graphics.previewPackage(), nullptr);
    render.sceneManager = nullptr;
    graphics.destroyProjectServices();
}

}  // namespace
}  // namespace zel
