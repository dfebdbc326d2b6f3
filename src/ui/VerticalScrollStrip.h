// The vertical scroll strip shared by the scrolling containers: content moved up by the overflow
// over the bar's steps, and the wheel stepping the bar while the strip is enabled.
#pragma once

namespace CEGUI {
class EventArgs;
class Scrollbar;
class Window;
}  // namespace CEGUI

namespace zel {

// The window as the scroll bar it is.
CEGUI::Scrollbar* asScrollbar(CEGUI::Window* window);
// Moves content for a scroll bar position (only while the strip is visible and enabled): the
// overflow of content over outer, split into steps, times the position.
void applyStripScrollPosition(CEGUI::Window* strip, CEGUI::Window* content, CEGUI::Window* outer, int steps,
                              float position);
// A wheel turn over content steps the bar forwards (down) or backwards (up); false when the event
// is not content's or the strip is disabled.
bool stepStripByWheel(const CEGUI::EventArgs& args, CEGUI::Window* content, CEGUI::Window* strip,
                      CEGUI::Window* scrollbar);
// The bar's current position applied to content, and the bar redrawn.
void followStripScrollbar(CEGUI::Window* strip, CEGUI::Window* content, CEGUI::Window* outer, int steps,
                          CEGUI::Window* scrollbar);

}  // namespace zel
