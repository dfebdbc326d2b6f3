/*
 * Translates names in a fixed order: exact special cases first, then the "Cursor" prefix, then the
 * name unchanged. The subscribe, set and get helpers all go through these mappings, so either
 * spelling reaches the same event or property. Font size is handled apart, by a cast to the
 * FreeType font class.
 */
#include "vorn/cegui/GuiNames.h"

#include <CEGUI/FreeTypeFont.h>
#include <CEGUI/PropertySet.h>
#include <CEGUI/Window.h>

#include "vorn/cegui/SemanticEvent.h"

namespace VORN {

namespace GuiEvents {
// These are built during static initialisation, so guiEventName must not be called from another
// file's static initialisers.
const CEGUI::String CursorActivate("CursorActivate");
const CEGUI::String SemanticEvent("SemanticEvent");
}  // namespace GuiEvents

CursorSource cursorSourceOf(CEGUI::MouseButton button)
{
    switch (button) {
    case CEGUI::LeftButton:
        return CursorSource::Left;
    case CEGUI::RightButton:
        return CursorSource::Right;
    case CEGUI::MiddleButton:
        return CursorSource::Middle;
    // Extra buttons have no cursor source.
    default:
        return CursorSource::None;
    }
}

namespace {

bool startsWith(const CEGUI::String& text, const char* prefix)
{
    const CEGUI::String p(prefix);
    return text.size() >= p.size() && text.compare(0, p.size(), p) == 0;
}

}  // namespace

CEGUI::String guiEventName(const CEGUI::String& name)
{
    // Must precede the prefix rule, which would turn "CursorActivate" into "MouseActivate", an
    // event the adapter does not raise.
    if (name == GuiEvents::CursorActivate || name == GuiEvents::SemanticEvent)
        return name;
    if (name == "CursorPressHold")
        return CEGUI::Window::EventMouseButtonDown;
    if (name == "Scroll")
        return CEGUI::Window::EventMouseWheel;
    if (startsWith(name, "Cursor"))
        return CEGUI::String("Mouse") + name.substr(6);
    return name;
}

CEGUI::String guiPropertyName(const CEGUI::String& name)
{
    // The prefix rule alone would give "MouseImage".
    if (name == "CursorImage")
        return CEGUI::Window::MouseCursorImagePropertyName;
    if (startsWith(name, "Cursor"))
        return CEGUI::String("Mouse") + name.substr(6);
    return name;
}

CEGUI::Event::Connection subscribeGuiEvent(CEGUI::Window* window, const CEGUI::String& name,
                                           const CEGUI::Event::Subscriber& subscriber)
{
    return window->subscribeEvent(guiEventName(name), subscriber);
}

void setGuiProperty(CEGUI::PropertySet* target, const CEGUI::String& name, const CEGUI::String& value)
{
    // Only a FreeType font's "Size" is redirected; a window's "Size" goes on to its own property.
    if (auto* font = dynamic_cast<CEGUI::FreeTypeFont*>(target); font && name == "Size") {
        target->setProperty("PointSize", value);
        return;
    }
    target->setProperty(guiPropertyName(name), value);
}

CEGUI::String getGuiProperty(const CEGUI::PropertySet* target, const CEGUI::String& name)
{
    // Mirrors the redirection in setGuiProperty, so a size that was set reads back from the same
    // property.
    if (dynamic_cast<const CEGUI::FreeTypeFont*>(target) && name == "Size")
        return target->getProperty("PointSize");
    return target->getProperty(guiPropertyName(name));
}

void setFontSize(CEGUI::Font* font, float points)
{
    // The cast gives null for a null font or another font type, and the call then does nothing.
    if (auto* freeType = dynamic_cast<CEGUI::FreeTypeFont*>(font))
        freeType->setPointSize(points);
}

float getFontSize(const CEGUI::Font* font)
{
    if (auto* freeType = dynamic_cast<const CEGUI::FreeTypeFont*>(font))
        return freeType->getPointSize();
    // Zero means that the font has no point size to report, or that it is null.
    return 0.0f;
}

}  // namespace VORN
