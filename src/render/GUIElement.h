// Overlay element of the 3D view, as far as the model's labels use it now: placement, size,
// alignment, colours, frame and visibility, each setter marking the element dirty only when the
// value changes. The overlay system builds on this (meshes, layout, events, hit tests).
#pragma once

#include <array>
#include <cstdint>

#include "vorn/core/ColourValue.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class GUIElement {
public:
    GUIElement() = default;
    virtual ~GUIElement() = default;
    GUIElement(const GUIElement&) = delete;
    GUIElement& operator=(const GUIElement&) = delete;

    virtual void markDirty(bool recursive)
    {
        (void)recursive;
        geometryDirty = layoutDirty = true;
    }
    virtual void setVisible(bool value)
    {
        visible = value;
        markDirty(false);
    }
    // The requested size; while there is no content yet the current size follows it.
    void setSize(float width, float height);
    void setAlignment(int32_t h, int32_t v);
    // Moves the anchor when it differs from the current one by more than the tolerance.
    void setPosition(const VORN::Vector3& value, float tolerance = 0.0f);
    void setOrientation(const VORN::Quaternion& value);
    void setTextColour(const VORN::ColourValue& value) { assign(textColour, value); }
    void setBackgroundColour(const VORN::ColourValue& value) { assign(backgroundColour, value); }
    void setFrameColour(const VORN::ColourValue& value) { assign(frameColour, value); }
    void setFrameWidth(float value) { assign(frameWidth, value); }
    void setContentMargin(float value) { assign(contentMargin, value); }
    void setShowBackground(bool value) { assign(showBackground, value); }
    // Content rectangle set by the layout: left, bottom, right, top.
    bool hasContent() const { return bounds[2] > bounds[0] || bounds[3] > bounds[1]; }
    float contentWidth() const { return bounds[2] - bounds[0]; }

    bool visible = true;
    bool geometryDirty = true;
    bool layoutDirty = true;
    bool editing = false;
    bool showBackground = false;
    VORN::Vector3 position = VORN::Vector3::ZERO;
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    float frameWidth = 0.1f;
    float contentMargin = 0.1f;
    int32_t hAlign = 0, vAlign = 0;
    std::array<float, 2> requestedSize{1, 1};
    std::array<float, 2> currentSize{1, 1};
    std::array<float, 4> bounds{0, 0, 0, 0};
    VORN::ColourValue frameColour = VORN::ColourValue::White;
    VORN::ColourValue backgroundColour = VORN::ColourValue::White;
    VORN::ColourValue textColour = VORN::ColourValue::White;

protected:
    template <typename T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        markDirty(false);
    }
};

}  // namespace zel
