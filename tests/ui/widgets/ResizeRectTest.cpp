// The resize rectangle: each handle with and without keepInside, moves that stop at the parent's
// edges, and the press and release colours, driven through the input adapter.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "ui/Widget_ResizeRect.h"

namespace zel::widgettest {
namespace {

using ResizeRect = WidgetFixture;
using R = Widget_ResizeRect::Rect;

// Checks the resize arithmetic on plain numbers first, then the same behaviour on live windows.
// The table calls the static resizedRect without any GUI, which is why it uses TEST and not the
// fixture. The live test presses through injected input, feeds mouse moves to dragTo from two
// subscriptions and finishes a drag by calling endDrag itself. A drag therefore runs press, move,
// endDrag, and the flags on the widget are read between those steps.
TEST(ResizeRectArithmetic, HandlesWithAndWithoutKeepInside)
{
    // Parent 400 x 300, frame (100,100)-(200,200), handles 10 x 10, minimum 30.
    const R r{100, 100, 200, 200};
    struct Case {
        int handle;
        float cx, cy;
        bool keep;
        R expected;
    };
    // The point given is the handle's centre, so an edge lands half a handle outside it: 50 - 5 =
    // 45 for a left edge, 250 + 5 = 255 for a bottom one. With keep, the result is clamped: a left
    // edge at 295 falls back to 200 - 30 = 170, and a right edge at 505 stops at 400. Without
    // keep, an edge may go to -55, but a rectangle that is too small is refused as a whole. Middle
    // handles ignore the other coordinate.
    const Case cases[] = {
        {Widget_ResizeRect::TopLeft, 50, 60, true, {45, 55, 200, 200}},
        {Widget_ResizeRect::TopLeft, 300, 300, true, {170, 170, 200, 200}},  // past the corner: minimum
        {Widget_ResizeRect::TopLeft, -50, -50, true, {0, 0, 200, 200}},
        {Widget_ResizeRect::TopLeft, -50, -50, false, {-55, -55, 200, 200}},  // may leave the parent
        {Widget_ResizeRect::TopLeft, 300, 300, false, {100, 100, 200, 200}},  // too small: unchanged
        {Widget_ResizeRect::TopRight, 500, 50, true, {100, 45, 400, 200}},
        {Widget_ResizeRect::BottomRight, 500, 500, true, {100, 100, 400, 300}},
        {Widget_ResizeRect::BottomRight, 0, 0, true, {100, 100, 130, 130}},
        {Widget_ResizeRect::BottomLeft, 20, 250, true, {15, 100, 200, 255}},
        {Widget_ResizeRect::LeftMiddle, 20, 0, true, {15, 100, 200, 200}},
        {Widget_ResizeRect::BottomCentre, 0, 250, true, {100, 100, 200, 255}},
        {Widget_ResizeRect::RightMiddle, 250, 0, true, {100, 100, 255, 200}},
        {Widget_ResizeRect::TopCentre, 0, 20, true, {100, 15, 200, 200}},
    };
    for (const Case& c : cases) {
        // 5 and 5 are half the handle's width and height, 30 is the minimum size, and 400 by 300
        // is the parent.
        const R n = Widget_ResizeRect::resizedRect(r, c.handle, c.cx, c.cy, 5, 5, 30, 400, 300, c.keep);
        EXPECT_FLOAT_EQ(n.left, c.expected.left) << c.handle << " " << c.cx;
        EXPECT_FLOAT_EQ(n.top, c.expected.top) << c.handle << " " << c.cx;
        EXPECT_FLOAT_EQ(n.right, c.expected.right) << c.handle << " " << c.cx;
        EXPECT_FLOAT_EQ(n.bottom, c.expected.bottom) << c.handle << " " << c.cx;
    }
}

TEST_F(ResizeRect, DraggingAHandleResizesAndTheFrameMovesInsideItsParent)
{
    CEGUI::Window* canvas = panel(0, 0, 400, 300);
    Widget_ResizeRect rect;
    canvas->addChild(rect.frame);
    // In the 400 x 300 canvas these scales give (100,100)-(200,200), the same frame as in the
    // table.
    rect.frame->setArea(CEGUI::URect(CEGUI::UDim(0.25f, 0), CEGUI::UDim(1.0f / 3, 0), CEGUI::UDim(0.5f, 0),
                                     CEGUI::UDim(2.0f / 3, 0)));
    // The owner forwards its canvas's moves and releases.
    canvas->subscribeEvent(CEGUI::Window::EventMouseMove, [&](const CEGUI::EventArgs& a) {
        rect.dragTo(a);
        return false;
    });
    rect.frame->subscribeEvent(CEGUI::Window::EventMouseMove, [&](const CEGUI::EventArgs& a) {
        rect.dragTo(a);
        return true;
    });
    int presses = 0, drags = 0;
    rect.pressHandler = [&](const CEGUI::EventArgs&) { ++presses; };
    rect.dragHandler = [&](const CEGUI::EventArgs&) { ++drags; };

    // Bottom-right handle dragged far out: stops at the parent's corner.
    moveTo(centreOf(rect.handles[Widget_ResizeRect::BottomRight]));
    mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
    EXPECT_TRUE(rect.resizing);
    EXPECT_EQ(rect.handles[Widget_ResizeRect::BottomRight]->getProperty("FrameColours"),
              "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000");
    moveTo(CEGUI::Vector2f(390, 290));
    EXPECT_TRUE(rect.resizedThisMove);
    EXPECT_FLOAT_EQ(rect.frame->getXPosition().d_scale, 0.25f);
    // The right edge is 390 + 5 = 395 px, so the width is 295 / 400 = 0.7375. The frame is stored
    // as fractions of its parent, hence the division.
    EXPECT_FLOAT_EQ(rect.frame->getWidth().d_scale, (395.0f - 100) / 400);
    EXPECT_FLOAT_EQ(rect.frame->getHeight().d_scale, (295.0f - 100) / 300);
    // No release event is subscribed in this test, so endDrag gets hand-made arguments. Its return
    // value tells whether the drag ended: false for the right button, true for the left.
    CEGUI::MouseEventArgs right(rect.frame);
    right.button = CEGUI::RightButton;
    EXPECT_FALSE(rect.endDrag(right));
    EXPECT_TRUE(rect.resizing) << "a right release leaves the drag";
    CEGUI::MouseEventArgs left(rect.frame);
    left.button = CEGUI::LeftButton;
    EXPECT_TRUE(rect.endDrag(left));
    mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_FALSE(rect.resizing);
    EXPECT_EQ(rect.handles[Widget_ResizeRect::BottomRight]->getProperty("FrameColours"),
              "tl:FFFFFF00 tr:FFFFFF00 bl:FFFFFF00 br:FFFFFF00");

    // Moving the frame far left: stops at the edge.
    const float width = rect.frame->getWidth().d_scale;
    // The frame now covers (100,100)-(395,295), and this point is inside it, clear of the handles,
    // so the press starts a move and not a resize.
    moveTo(CEGUI::Vector2f(150, 150));
    mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
    EXPECT_TRUE(rect.moving);
    // The pointer goes 140 px left while the frame has only 100 px to the edge. Its position is
    // clamped to 0 and its width must not shrink to make up the difference.
    moveTo(CEGUI::Vector2f(10, 150));
    EXPECT_TRUE(rect.movedThisMove);
    EXPECT_FLOAT_EQ(rect.frame->getXPosition().d_scale, 0.0f);
    EXPECT_FLOAT_EQ(rect.frame->getWidth().d_scale, width);
    EXPECT_TRUE(rect.endDrag(left));
    mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
    // One press on the handle and one on the frame. The drag count is only a lower bound, one for
    // each of the two moves.
    EXPECT_EQ(presses, 2);
    EXPECT_GE(drags, 2);
}

TEST_F(ResizeRect, AFrameWithoutAParentIgnoresDrags)
{
    Widget_ResizeRect rect;
    // The flag is set by hand to stand for a press. Without a parent there is no size to turn 50
    // px into a fraction, so dragTo has to leave the frame alone.
    rect.moving = true;
    CEGUI::MouseEventArgs args(rect.frame);
    args.moveDelta = CEGUI::Vector2f(50, 50);
    rect.dragTo(args);
    EXPECT_FALSE(rect.movedThisMove);
    // This frame was never added to a parent that could destroy it along with its children, so the
    // test destroys it.
    CEGUI::WindowManager::getSingleton().destroyWindow(rect.frame);
}

}  // namespace
}  // namespace zel::widgettest
