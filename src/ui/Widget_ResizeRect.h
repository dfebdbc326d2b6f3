// A rectangle with eight yellow handles over a preview: the user moves it with the cursor and
// resizes it from its corners and edges. Only its own frame window changes; the owner reads the
// frame's position and size (scales of the parent) when the drag ends, and forwards its canvas's
// cursor moves (dragTo) and releases (endDrag).
#pragma once

#include <functional>

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Widget_ResizeRect {
public:
    enum Handle { TopLeft, TopRight, BottomRight, BottomLeft, LeftMiddle, BottomCentre, RightMiddle, TopCentre };

    Widget_ResizeRect();

    // Left-button press on the frame or a handle starts a move or a resize.
    bool onPressHold(const CEGUI::EventArgs& args);
    // A cursor move (position and movement in the arguments); nothing without a parent window.
    void dragTo(const CEGUI::EventArgs& args);
    // Left-button release ends the drag (true); other buttons change nothing (false).
    bool endDrag(const CEGUI::EventArgs& args);

    // The pure arithmetic of a drag, in pixels of the parent (pw x ph): frame rectangle
    // (left, top, right, bottom) for the first pressed handle at cursor (cx, cy), handle size
    // hw x hh (half sizes) and minimum size min. A dimension that would fall below min keeps
    // its old value.
    struct Rect {
        float left, top, right, bottom;
    };
    static Rect resizedRect(Rect r, int handle, float cx, float cy, float hw, float hh, float min, float pw, float ph,
                            bool keepInside);

    CEGUI::Window* frame = nullptr;
    CEGUI::Window* handles[8] = {};
    bool handlePressed[8] = {};
    bool resizing = false;
    bool moving = false;
    bool resizeEnabled = true;
    bool moveEnabled = true;
    bool resizedThisMove = false;
    bool movedThisMove = false;
    bool keepInside = true;
    std::function<void(const CEGUI::EventArgs&)> pressHandler;
    std::function<void(const CEGUI::EventArgs&)> dragHandler;
};

}  // namespace zel
