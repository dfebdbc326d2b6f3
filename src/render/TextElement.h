// Overlay text element, as far as the model's labels use it now: text with its accepted
// characters and the text-changed event, font size, line alignment and font, and a layout that
// sizes the content rectangle. The text system builds on this (glyph layout, editing).
#pragma once

#include <functional>

#include "render/GUIElement.h"
#include "vorn/core/UTFString.h"

namespace zel {

class TextElement : public GUIElement {
public:
    static constexpr int32_t kTextChangedEvent = 4;

    // Filters through the accepted characters, then as setText.
    void setTextUtf8(const char* utf8);
    // Stores the text when it differs and fires the text-changed event.
    void setText(const VORN::UTFString& value);
    // Stores the accepted characters and filters the current text (an empty set accepts all).
    void setAllowedChars(const VORN::UTFString& value);
    VORN::UTFString filterAllowed(const VORN::UTFString& value) const;
    void setFontSize(float value)
    {
        markDirty(false);
        fontSize = value;
    }
    void setLineAlign(int32_t value) { assign(lineAlign, value); }
    void setFontIndex(int32_t value) { assign(fontIndex, value); }
    // Lays the text out when dirty, so that the content rectangle is known afterwards.
    void layout();

    VORN::UTFString text;
    VORN::UTFString allowedChars;
    float fontSize = 1.0f;
    float charWidth = 1.0f;
    int32_t lineAlign = 0;
    int32_t fontIndex = 0;
    bool textChanged = false;
    // Receives the element's events (event number).
    std::function<void(int32_t)> fireEvent;
};

}  // namespace zel
