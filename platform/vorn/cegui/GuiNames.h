// Event and property names as the dialogs write them (CEGUI's later "Cursor..." names) mapped onto
// CEGUI 0.8.7's "Mouse..." names. "CursorActivate" and "SemanticEvent" have no 0.8.7 counterpart:
// the input adapter raises them itself under those names.
#pragma once

#include <CEGUI/Event.h>
#include <CEGUI/String.h>

namespace CEGUI {
class Font;
class PropertySet;
class Window;
}  // namespace CEGUI

namespace VORN {

namespace GuiEvents {
extern const CEGUI::String CursorActivate;  // raised by the adapter on every button release
extern const CEGUI::String SemanticEvent;   // raised by the adapter, SemanticEventArgs
}  // namespace GuiEvents

// The 0.8.7 event name for a name of either line ("CursorMove" -> "MouseMove", "Scroll" ->
// "MouseWheel", "CursorPressHold" -> "MouseButtonDown"); other names pass unchanged.
CEGUI::String guiEventName(const CEGUI::String& name);
// The 0.8.7 property name ("CursorImage" -> "MouseCursorImage", "Cursor..." -> "Mouse...").
CEGUI::String guiPropertyName(const CEGUI::String& name);

CEGUI::Event::Connection subscribeGuiEvent(CEGUI::Window* window, const CEGUI::String& name,
                                           const CEGUI::Event::Subscriber& subscriber);
void setGuiProperty(CEGUI::PropertySet* target, const CEGUI::String& name, const CEGUI::String& value);
CEGUI::String getGuiProperty(const CEGUI::PropertySet* target, const CEGUI::String& name);
// A font's "Size" is 0.8.7's point size of a FreeType font; other fonts keep their size.
void setFontSize(CEGUI::Font* font, float points);
float getFontSize(const CEGUI::Font* font);

}  // namespace VORN
