// Captions that their window does not show whole: the text's extent in its window's font
// against the rectangle of the look's "label" text, and the window against what its parents
// leave visible of it.
#pragma once

#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

namespace apptest {

// One line per caption shown cut, "<name path> «text»: <why>"; the visible windows under root.
inline std::vector<std::string> clippedCaptions(const CEGUI::Window* root)
{
    std::vector<std::string> found;
    auto walk = [&](auto&& self, const CEGUI::Window* w) -> void {
        if (!w->isEffectiveVisible())
            return;
        const CEGUI::String text = w->getText();
        const CEGUI::Font* font = w->getFont();
        // A window of no size shows nothing (some hold a class name for the code).
        const CEGUI::Sizef size = w->getPixelSize();
        if (size.d_width < 1.0f || size.d_height < 1.0f)
            return;
        if (!text.empty() && text.find('\n') == CEGUI::String::npos && font && !w->getLookNFeel().empty()) {
            const CEGUI::WidgetLookFeel& look = CEGUI::WidgetLookManager::getSingleton().getWidgetLook(w->getLookNFeel());
            const auto names = look.getImagerySectionNames(true);
            const std::string what = std::string(w->getNamePath().c_str()) + " «" + text.c_str() + "»: ";
            if (names.count("label")) {
                auto labels = look.getImagerySection("label").getTextComponentIterator();
                for (; !labels.isAtEnd(); ++labels) {
                    const CEGUI::Rectf room = labels.getCurrentValue().getComponentArea().getPixelRect(*w);
                    const float width = font->getTextExtent(text);
                    if (width > room.getWidth() + 0.5f)
                        found.push_back(what + std::to_string(width) + " px wide in " + std::to_string(room.getWidth()));
                    if (font->getFontHeight() > room.getHeight() + 0.5f)
                        found.push_back(what + "taller than " + std::to_string(room.getHeight()));
                }
            }
            // A combo box's own rectangle holds its drop-down list, which leaves its strip.
            const CEGUI::Rectf whole = w->getUnclippedOuterRect().get();
            const CEGUI::Rectf shown = w->getOuterRectClipper();
            const bool dropsDown = w->getType().find("Combobox") != CEGUI::String::npos;
            if (!dropsDown &&
                (shown.getWidth() + 1.0f < whole.getWidth() || shown.getHeight() + 1.0f < whole.getHeight()))
                found.push_back(what + "cut by its parents to " + std::to_string(shown.getWidth()) + "x" +
                                std::to_string(shown.getHeight()));
        }
        for (size_t i = 0; i < w->getChildCount(); ++i)
            self(self, w->getChildAtIdx(i));
    };
    walk(walk, root);
    return found;
}

}  // namespace apptest
