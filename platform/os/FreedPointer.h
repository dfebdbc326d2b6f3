// While a window of another program (a message box, a file dialog) is modal over ours: our
// window's pointer grab is released and the system pointer shown, so that the user can reach that
// window; both are restored afterwards. A window that hides the system pointer over its 3D view
// grabs the pointer there, and a box shown then could not be clicked.
#pragma once

namespace os {

class FreedPointer {
public:
    FreedPointer();
    ~FreedPointer();
    FreedPointer(const FreedPointer&) = delete;
    FreedPointer& operator=(const FreedPointer&) = delete;

private:
    void* grabbedWindow_ = nullptr;  // SDL_Window*
    int cursorShown_ = -1;           // SDL_ShowCursor's state, -1 when SDL's video is not running
};

}  // namespace os
