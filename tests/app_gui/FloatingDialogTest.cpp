// A dialog without a parent window floats in a view window of its own, with the real engine under a
// virtual X server: the stored place is read once, showing twice makes one window, hiding gives
// it back for reuse, and closing it hides the dialog. Label app_gui.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "ShellFixture.h"
#include "dialogs/GUI_AutoSaveSet.h"

namespace zel {
namespace {

using FloatingDialog = ShellFixture;

TEST_F(FloatingDialog, ShownInAViewWindowAtItsStoredPlaceAndGivenBackWhenHidden)
{
    setSettingValue("tester", "WINPOS_GUI_AutoSaveSet", "120 80");
    GUI_AutoSaveSet dialog;
    dialog.setVisible(true);
    ViewWindow* view = dialog.viewWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dialog.rootWindow()->getParent(), view->rootWindow);
    EXPECT_TRUE(dialog.isVisible());
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(view->sdlWindow, &x, &y);
    SDL_GetWindowSize(view->sdlWindow, &w, &h);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 80);
    // The window is the size of the dialog's layout root, with the title bar on top.
    EXPECT_EQ(w, int(dialog.width));
    EXPECT_EQ(h, int(dialog.height) + AppWindow::kTitleBarHeight);
    EXPECT_EQ(dialog.width, 400u);
    EXPECT_EQ(dialog.height, 420u);
    // The view window tells the dialog of its size changes and keys.
    EXPECT_EQ(view->windowEventListeners.size(), 1u);
    EXPECT_EQ(view->keyboardListeners.size(), 1u);

    dialog.setVisible(true);
    EXPECT_EQ(dialog.viewWindow(), view) << "shown twice: one window, raised";
    EXPECT_EQ(window->activeViewWindows().size(), 1u);
    EXPECT_EQ(view->windowEventListeners.size(), 1u);

    dialog.setVisible(false);
    EXPECT_EQ(dialog.viewWindow(), nullptr);
    EXPECT_EQ(window->freeViewWindowCount(), 1u);
    EXPECT_EQ(dialog.rootWindow()->getParent(), nullptr);

    // Shown again: the parked window, at the place read the first time.
    setSettingValue("tester", "WINPOS_GUI_AutoSaveSet", "400 300");
    dialog.setVisible(true);
    EXPECT_EQ(dialog.viewWindow(), view);
    EXPECT_EQ(dialog.x, 120);

    // The close button hides the dialog.
    view->onCloseClicked(CEGUI::WindowEventArgs(view->closeButton));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.viewWindow(), nullptr);
}

}  // namespace
}  // namespace zel
