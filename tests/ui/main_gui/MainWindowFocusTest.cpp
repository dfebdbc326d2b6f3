// The main window's cursor when the program's window loses the keyboard focus, with the real
// window under a virtual X server: a custom cursor (pan armed over the view) hides and confines
// the system pointer; when another window takes the focus, the plain arrow comes back, the
// system pointer shows and the pointer is free again.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "ShellFixture.h"
#include "ui/GUI_Main.h"

namespace zel {
namespace {

using MainWindowFocus = ShellFixture;

// Pumps the window's events for a while (focus changes arrive asynchronously).
void pump(AppWindow& window, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        window.pumpEvents();
        SDL_Delay(20);
    }
}

TEST_F(MainWindowFocus, LosingTheFocusShowsAndFreesThePointer)
{
    GUI_Main& main = *GUI_Main::getSingletonPtr();
    SDL_Window* sdl = window->mainSdlWindow();
    SDL_RaiseWindow(sdl);
    SDL_SetWindowInputFocus(sdl);
    pump(*window, 300);
    if (!(SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS))
        GTEST_SKIP() << "the virtual display gives the window no keyboard focus";
    main.update(0.0);  // laid out
    const auto view = main.viewportPixelRect();
    main.pointerInWindow = true;
    main.pointerX = int(view[0] + view[2] / 2);
    main.pointerY = int(view[1] + view[3] / 2);
    main.mode = 0x10;  // pan armed: its cursor shows at once
    main.updateMouseCursor();
    EXPECT_EQ(GUI_Main::cursorState(), 5);
    EXPECT_EQ(SDL_GetWindowGrab(sdl), SDL_TRUE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // Another window takes the focus.
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr);
    SDL_RaiseWindow(other);
    SDL_SetWindowInputFocus(other);
    pump(*window, 500);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS);
    EXPECT_EQ(GUI_Main::cursorState(), 0);
    EXPECT_EQ(SDL_GetWindowGrab(sdl), SDL_FALSE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(main.mode, 0x10u) << "the armed tool stays";
    SDL_DestroyWindow(other);
    main.mode = 0;
}

}  // namespace
}  // namespace zel
