// A dialog without a parent window floats in a view window of its own, with the real engine under a
// virtual X server: the stored place is read once, showing twice makes one window, hiding gives
// it back for reuse, and closing it hides the dialog. Label app_gui.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <chrono>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "ShellFixture.h"
#include "WindowSearch.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"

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

// The next run of the program, for the user nobody signed in as: the settings file holds the
// place the dialog was dragged to (where the dialog is shown, as the test above shows).
TEST(FloatingDialogInFreshProcess, ReadsThePlaceTheDialogWasDraggedTo)
{
    const std::vector<std::string> given = testsupport::reopenedFiles();
    if (given.size() != 2)
        GTEST_SKIP() << "run by FloatingDialog.PlaceDraggedToIsKeptForTheNextRun";
    setStartupFolderForTesting(given[0]);
    setCurrentUserName("");
    readSettingsFile();
    EXPECT_EQ(getSettingValue("", "WINPOS_GUI_AutoSaveSet"), given[1]);
}

// The title bar pressed by the pointer and the window moved to another place, as the window
// manager moves it: the place goes into the settings file of the unnamed user at once.
TEST_F(FloatingDialog, PlaceDraggedToIsKeptForTheNextRun)
{
    setCurrentUserName("");
    GUI_AutoSaveSet dialog;
    dialog.setVisible(true);
    ViewWindow* view = dialog.viewWindow();
    ASSERT_NE(view, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(view->sdlWindow, &info));
    const std::string xid = std::to_string(info.info.x11.window);
    const auto pump = [&](int n) {
        for (int i = 0; i < n; ++i) {
            shell->updateInput(0.016f);
            shell->drawGui();
        }
    };
    const auto until = [&](auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end)
            pump(1);
        return done();
    };
    pump(5);
    int x = 0, y = 0;
    SDL_GetWindowPosition(view->sdlWindow, &x, &y);
    // The pointer presses the title bar a little right of its left end (the close button sits
    // at the right end) and lets go; then the window stands at its new place.
    const int pressX = x + 40, pressY = y + AppWindow::kTitleBarHeight / 2;
    apptest::xdotool({"mousemove", "--sync", std::to_string(pressX), std::to_string(pressY)});
    pump(3);
    apptest::xdotool({"mousedown", "1"});
    ASSERT_TRUE(until([&] { return view->moved; })) << "the press on the title bar starts a move";
    apptest::xdotool({"mouseup", "1"});
    const int toX = x + 137, toY = y + 61;
    apptest::xdotool({"windowmove", xid, std::to_string(toX), std::to_string(toY)});
    const std::string place = std::to_string(toX) + " " + std::to_string(toY);
    ASSERT_TRUE(until([&] { return getSettingValue("", "WINPOS_GUI_AutoSaveSet") == place; }))
        << getSettingValue("", "WINPOS_GUI_AutoSaveSet");
    dialog.setVisible(false);
    std::string out;
    EXPECT_TRUE(testsupport::passesInFreshProcess("FloatingDialogInFreshProcess.ReadsThePlaceTheDialogWasDraggedTo",
                                                  {start.str(), place}, &out))
        << out;
}

}  // namespace
}  // namespace zel
