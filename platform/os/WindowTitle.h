// Window titles in any script for X11 tools: SDL's WM_NAME follows the C library's locale (Latin-1
// or a private "UTF-8" type that tools do not read), so the title is also written as the
// standard UTF8_STRING property.
#pragma once

#include <string>

struct SDL_Window;

namespace os {

// Sets the title through SDL and writes WM_NAME as UTF8_STRING when the window is on X11.
void setWindowTitle(SDL_Window* window, const std::string& utf8Title);

}  // namespace os
