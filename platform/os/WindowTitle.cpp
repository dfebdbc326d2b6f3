/*
 * Sets the title through SDL, then replaces the X11 WM_NAME property with the raw UTF-8 bytes; the
 * second step must follow, or SDL would overwrite it.
 */
#include "os/WindowTitle.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace os {

void setWindowTitle(SDL_Window* window, const std::string& utf8Title)
{
    if (!window)
        return;
    SDL_SetWindowTitle(window, utf8Title.c_str());
    SDL_SysWMinfo info;
    // SDL reads this version and refuses the query if it is not filled in.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, info.info.x11.window, XA_WM_NAME, utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Title.data()), static_cast<int>(utf8Title.size()));
    XFlush(display);
}

}  // namespace os
