#include "os/FreedPointer.h"

#include <SDL2/SDL.h>

namespace os {

FreedPointer::FreedPointer()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Window* grabbed = SDL_GetGrabbedWindow();
    if (grabbed) {
        SDL_SetWindowGrab(grabbed, SDL_FALSE);
        grabbedWindow_ = grabbed;
    }
    cursorShown_ = SDL_ShowCursor(SDL_QUERY);
    if (cursorShown_ == SDL_DISABLE)
        SDL_ShowCursor(SDL_ENABLE);
}

FreedPointer::~FreedPointer()
{
    if (cursorShown_ == SDL_DISABLE)
        SDL_ShowCursor(SDL_DISABLE);
    if (grabbedWindow_)
        SDL_SetWindowGrab(static_cast<SDL_Window*>(grabbedWindow_), SDL_TRUE);
}

}  // namespace os
