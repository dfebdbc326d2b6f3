#include "render/TextElement.h"

#include <algorithm>
#include <cmath>

namespace zel {

void GUIElement::setSize(float width, float height)
{
    if (requestedSize[0] != width || requestedSize[1] != height) {
        requestedSize = {width, height};
        markDirty(false);
    }
    if (!hasContent())
        currentSize = requestedSize;
}

void GUIElement::setAlignment(int32_t h, int32_t v)
{
    if (hAlign == h && vAlign == v)
        return;
    hAlign = h;
    vAlign = v;
    markDirty(false);
}

void GUIElement::setPosition(const VORN::Vector3& value, float tolerance)
{
    if (std::fabs(position.x - value.x) <= tolerance && std::fabs(position.y - value.y) <= tolerance &&
        std::fabs(position.z - value.z) <= tolerance && (tolerance > 0.0f || position == value))
        return;
    position = value;
    markDirty(false);
}

void GUIElement::setOrientation(const VORN::Quaternion& value) { assign(orientation, value); }

void TextElement::setTextUtf8(const char* utf8) { setText(filterAllowed(VORN::UTFString(utf8 ? utf8 : ""))); }

void TextElement::setText(const VORN::UTFString& value)
{
    if (text == value)
        return;
    text = value;
    markDirty(false);
    if (editing)
        textChanged = true;
    if (fireEvent)
        fireEvent(kTextChangedEvent);
}

void TextElement::setAllowedChars(const VORN::UTFString& value)
{
    allowedChars = value;
    const VORN::UTFString filtered = filterAllowed(text);
    if (!(filtered == text))
        setText(filtered);
}

VORN::UTFString TextElement::filterAllowed(const VORN::UTFString& value) const
{
    if (allowedChars.empty())
        return value;
    std::u16string kept;
    for (char16_t c : value.asWStr())
        if (allowedChars.asWStr().find(c) != std::u16string::npos)
            kept.push_back(c);
    return VORN::UTFString(kept);
}

void TextElement::layout()
{
    if (!layoutDirty)
        return;
    // Without the font atlas every character takes the line height in width.
    const float width = float(text.asWStr().size()) * fontSize * charWidth;
    bounds = {0.0f, 0.0f, width, text.empty() ? 0.0f : fontSize};
    if (hasContent())
        currentSize = {std::max(requestedSize[0], width), std::max(requestedSize[1], fontSize)};
    layoutDirty = false;
}

}  // namespace zel
