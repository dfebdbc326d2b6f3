// Blue clickable links in a text window: link tags "[url=address,flag]" become coloured text with
// transparent buttons over them that open the address in the browser.
#pragma once

#include <string>

namespace CEGUI {
class EventArgs;
class String;
class Window;
}  // namespace CEGUI

namespace zel {

// Rewrites text (UTF-8 markup) for window: every link tag becomes its address in blue
// ("FF0000FF") followed by black ("FF000000"), line feeds are inserted where a line grows past
// the window's width minus 30 px, a button per line segment of each link is added to window, and
// the window's height becomes the text's height plus one line. A window without a font keeps its
// text and gets no buttons. The caller puts text into the window; buttons from an earlier call
// stay (remove them first when reformatting).
void formatLinkText(CEGUI::Window* window, CEGUI::String& text);

// Opens address (scheme included) in the browser; only "http://" and "https://" addresses
// without blanks or control characters are opened. Always handled.
bool openLink(const CEGUI::EventArgs& args, const std::string& address);

// The cursor over a link shows "Icon/mouseIcon_zoom"; leaving it, "centre/nullMouseArrow".
bool onLinkCursorEnters(const CEGUI::EventArgs& args);
bool onLinkCursorLeaves(const CEGUI::EventArgs& args);

}  // namespace zel
