/*
 * Scrolls a tall content window inside a shorter outer one by moving its y position to follow a
 * scrollbar. The wheel only steps the scrollbar; the content moves when followStripScrollbar reads
 * the new position.
 */
#include "ui/VerticalScrollStrip.h"

#include <CEGUI/CEGUI.h>

namespace zel {

CEGUI::Scrollbar* asScrollbar(CEGUI::Window* window) { return static_cast<CEGUI::Scrollbar*>(window); }

void applyStripScrollPosition(CEGUI::Window* strip, CEGUI::Window* content, CEGUI::Window* outer, int steps,
                              float position)
{
    if (!strip->isVisible() || strip->isDisabled())
        return;
    float y = 0;
    // Position 0 skips the division, so steps may be 0 there. With content 500, outer 300, 10
    // steps and position 5, y is -100; position 10 gives -200, which lines up the bottoms.
    if (position != 0)
        y = -((content->getPixelSize().d_height - outer->getPixelSize().d_height) / static_cast<float>(steps) *
              position);
    content->setYPosition(CEGUI::UDim(0, y));
}

bool stepStripByWheel(const CEGUI::EventArgs& args, CEGUI::Window* content, CEGUI::Window* strip,
                      CEGUI::Window* scrollbar)
{
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    // Wheel events on other windows are left unhandled.
    if (mouse.window != content || strip->isDisabled())
        return false;
    if (mouse.wheelChange < 0)
        asScrollbar(scrollbar)->scrollForwardsByStep();
    else if (mouse.wheelChange > 0)
        asScrollbar(scrollbar)->scrollBackwardsByStep();
    return true;
}

void followStripScrollbar(CEGUI::Window* strip, CEGUI::Window* content, CEGUI::Window* outer, int steps,
                          CEGUI::Window* scrollbar)
{
    applyStripScrollPosition(strip, content, outer, steps, asScrollbar(scrollbar)->getScrollPosition());
    scrollbar->invalidate();
}

}  // namespace zel
