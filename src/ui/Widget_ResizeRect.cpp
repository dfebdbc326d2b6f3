/*
 * Keeps a frame window with eight handle children and turns cursor events into changes of the
 * frame's position and size. A left press in onPressHold records what was hit, dragTo acts on that
 * record at each cursor move, and endDrag clears it; a move without an earlier press changes
 * nothing. Resizing goes through resizedRect, which works in pixels of the parent, and the result
 * is written back as scales of the parent. Moving adds the cursor's movement to the scales
 * directly.
 */
#include "ui/Widget_ResizeRect.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "vorn/cegui/GuiNames.h"

namespace zel {

namespace {

// The alignment that pins a handle to its corner or edge of the frame. As the handles' position
// offsets are zero, they follow the frame when its size changes.
struct Place {
    CEGUI::HorizontalAlignment h;
    CEGUI::VerticalAlignment v;
};

// In handle order: top-left, top-right, bottom-right, bottom-left, left-middle, bottom-centre,
// right-middle, top-centre.
const Place kPlaces[8] = {
    {CEGUI::HA_LEFT, CEGUI::VA_TOP},    {CEGUI::HA_RIGHT, CEGUI::VA_TOP},     {CEGUI::HA_RIGHT, CEGUI::VA_BOTTOM},
    {CEGUI::HA_LEFT, CEGUI::VA_BOTTOM}, {CEGUI::HA_LEFT, CEGUI::VA_CENTRE},   {CEGUI::HA_CENTRE, CEGUI::VA_BOTTOM},
    {CEGUI::HA_RIGHT, CEGUI::VA_CENTRE}, {CEGUI::HA_CENTRE, CEGUI::VA_TOP},
};

// The lower bound wins when the bounds cross: clampTo(5, 0, -3) is max(0, -3), so 0. A frame
// larger than its parent is thereby put at 0.
float clampTo(float value, float lo, float hi) { return std::max(lo, std::min(value, hi)); }

}  // namespace

Widget_ResizeRect::Widget_ResizeRect()
{
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    frame = manager.createWindow("centre/StaticImage");
    frame->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    frame->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    frame->setHorizontalAlignment(CEGUI::HA_LEFT);
    frame->setVerticalAlignment(CEGUI::VA_TOP);
    frame->setMouseInputPropagationEnabled(true);
    frame->setVisible(true);
    // Frame and handles share one handler, which tells them apart by the window in the event
    // arguments.
    VORN::subscribeGuiEvent(frame, "CursorPressHold", CEGUI::Event::Subscriber(&Widget_ResizeRect::onPressHold, this));
    for (int i = 0; i < 8; ++i) {
        CEGUI::Window* handle = manager.createWindow("centre/StaticImage");
        handle->setSize(CEGUI::USize(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10)));
        handle->setProperty("FrameColours", "FFFFFF00");
        handle->setAlwaysOnTop(true);
        handle->setMouseInputPropagationEnabled(true);
        handle->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        // Index i here, in kPlaces, in handlePressed and in the Handle enum means the same handle,
        // so their orders must stay equal.
        handle->setHorizontalAlignment(kPlaces[i].h);
        handle->setVerticalAlignment(kPlaces[i].v);
        frame->addChild(handle);
        VORN::subscribeGuiEvent(handle, "CursorPressHold",
                                CEGUI::Event::Subscriber(&Widget_ResizeRect::onPressHold, this));
        handles[i] = handle;
    }
}

// Only records the press; the geometry changes in dragTo. The result tells whether a left press
// hit the frame or a handle, while pressHandler runs for a press that matched nothing too.
bool Widget_ResizeRect::onPressHold(const CEGUI::EventArgs& args)
{
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    bool matched = false;
    if (mouse.button == CEGUI::LeftButton) {
        for (int i = 0; i < 8; ++i) {
            if (mouse.window == handles[i]) {
                handles[i]->setProperty("FrameColours", "FFFF0000");
                handlePressed[i] = true;
                resizing = true;
                resizedThisMove = false;
                matched = true;
            }
        }
        if (mouse.window == frame) {
            moving = true;
            movedThisMove = false;
            matched = true;
        }
    }
    if (pressHandler)
        pressHandler(args);
    return matched;
}

Widget_ResizeRect::Rect Widget_ResizeRect::resizedRect(Rect r, int handle, float cx, float cy, float hw, float hh,
                                                       float min, float pw, float ph, bool keepInside)
{
    float left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    // The dragged edge stops at the parent's border on one side and min short of the opposite,
    // resting edge on the other.
    const auto limitLeft = [&] {
        if (keepInside)
            left = clampTo(left, 0, r.right - min);
    };
    const auto limitTop = [&] {
        if (keepInside)
            top = clampTo(top, 0, r.bottom - min);
    };
    // The maximum is taken last, so the minimum size wins over the parent's border when both
    // cannot be met.
    const auto limitRight = [&] {
        if (keepInside)
            right = std::max(r.left + min, std::min(right, pw));
    };
    const auto limitBottom = [&] {
        if (keepInside)
            bottom = std::max(r.top + min, std::min(bottom, ph));
    };
    // The handle's centre follows the cursor, so the edge lies half a handle further out:
    // BottomRight at cx 395 with hw 5 gives right 400, then 350 if pw is 350.
    switch (handle) {
    case TopLeft:
        left = cx - hw, top = cy - hh;
        limitLeft(), limitTop();
        break;
    case TopRight:
        top = cy - hh, right = cx + hw;
        limitRight(), limitTop();
        break;
    case BottomRight:
        right = cx + hw, bottom = cy + hh;
        limitRight(), limitBottom();
        break;
    case BottomLeft:
        left = cx - hw, bottom = cy + hh;
        limitLeft(), limitBottom();
        break;
    case LeftMiddle:
        left = cx - hw;
        limitLeft();
        break;
    case BottomCentre:
        bottom = cy + hh;
        limitBottom();
        break;
    case RightMiddle:
        right = cx + hw;
        limitRight();
        break;
    case TopCentre:
        top = cy - hh;
        limitTop();
        break;
    default:
        break;
    }
    // Width and height are accepted separately, so a corner drag that is too narrow can still
    // change the height. A handle outside the enum moves no edge and gives r back.
    Rect out = r;
    if (right - left >= min) {
        out.left = left;
        out.right = right;
    }
    if (bottom - top >= min) {
        out.top = top;
        out.bottom = bottom;
    }
    return out;
}

void Widget_ResizeRect::dragTo(const CEGUI::EventArgs& args)
{
    CEGUI::Window* parent = frame->getParent();
    if (!parent)
        return;
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    // Cleared first, so that after the call at most one flag is set and dragHandler can see which
    // change this move made.
    resizedThisMove = false;
    movedThisMove = false;
    const float pw = parent->getPixelSize().d_width;
    const float ph = parent->getPixelSize().d_height;
    if (resizing && resizeEnabled) {
        resizedThisMove = true;
        // The cursor relative to the parent's content area.
        const CEGUI::Vector2f local = CEGUI::CoordConverter::screenToWindow(*parent, mouse.position);
        Rect r;
        // A position is a scale of the parent plus a pixel offset; both parts are needed to get
        // pixels.
        r.left = frame->getXPosition().d_scale * pw + frame->getXPosition().d_offset;
        r.top = frame->getYPosition().d_scale * ph + frame->getYPosition().d_offset;
        r.right = r.left + frame->getPixelSize().d_width;
        r.bottom = r.top + frame->getPixelSize().d_height;
        const CEGUI::Sizef handleSize = handles[0]->getPixelSize();
        // Room for three handles side by side: 10 pixel handles give a minimum of 30.
        const float min = 3 * handleSize.d_width;
        int pressed = -1;
        for (int i = 0; i < 8 && pressed < 0; ++i)
            if (handlePressed[i])
                pressed = i;
        const Rect n = resizedRect(r, pressed, local.d_x, local.d_y, handleSize.d_width / 2, handleSize.d_height / 2,
                                   min, pw, ph, keepInside);
        // resizedRect may return the old size, which can itself be below the minimum; then this
        // axis is left unwritten.
        if (n.right - n.left >= min) {
            // Stored as a pure scale: 250 pixels in a parent of 1000 become 0.25 with offset 0.
            frame->setWidth(CEGUI::UDim((n.right - n.left) / pw, 0));
            frame->setXPosition(CEGUI::UDim(n.left / pw, 0));
        }
        if (n.bottom - n.top >= min) {
            frame->setHeight(CEGUI::UDim((n.bottom - n.top) / ph, 0));
            frame->setYPosition(CEGUI::UDim(n.top / ph, 0));
        }
        frame->invalidate();
    } else if (moving && moveEnabled) {
        movedThisMove = true;
        float x = frame->getXPosition().d_scale + mouse.moveDelta.d_x / pw;
        float y = frame->getYPosition().d_scale + mouse.moveDelta.d_y / ph;
        if (keepInside) {
            // With a width scale of 0.25 the left edge may go up to 0.75, which puts the right
            // edge on the parent's border.
            x = clampTo(x, 0, 1 - frame->getWidth().d_scale);
            y = clampTo(y, 0, 1 - frame->getHeight().d_scale);
        }
        frame->setXPosition(CEGUI::UDim(x, frame->getXPosition().d_offset));
        frame->setYPosition(CEGUI::UDim(y, frame->getYPosition().d_offset));
        frame->invalidate();
    }
    if (dragHandler)
        dragHandler(args);
}

bool Widget_ResizeRect::endDrag(const CEGUI::EventArgs& args)
{
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (mouse.button != CEGUI::LeftButton)
        return false;
    // Resets all eight handles, whichever was pressed. The two ThisMove flags keep what the last
    // dragTo set.
    for (int i = 0; i < 8; ++i) {
        handles[i]->setProperty("FrameColours", "FFFFFF00");
        handlePressed[i] = false;
    }
    resizing = false;
    moving = false;
    return true;
}

}  // namespace zel
