// One on-screen dimension: a measured span from a start to an end point, drawn at an offset with
// its length as text. This version keeps the span, text height, offset, side, the style it was
// given and the edit callback; the line work is built by the dimension drawing code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "layout/dim_style.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;

class DimItem {
public:
    // Gives the item a style of its own (the given style's fields) and recomputes it.
    void setStyle(const dim_style& value);
    // The style in force: its own, else the default style.
    const dim_style& styleInForce() const { return style ? *style : defaultDimStyle(); }
    // Recomputes the length text from the points: whole millimetres.
    void updateGeometry();
    float length() const { return start.distance(end); }

    VORN::Vector3 start = VORN::Vector3::ZERO;
    VORN::Vector3 end = VORN::Vector3::ZERO;
    float textHeight = -1.0f;  // -1: the style's
    float offset = 0.0f;
    int32_t side = 0;
    bool label = false;
    std::string lengthText;
    std::shared_ptr<dim_style> style;
    std::weak_ptr<BaseObject> owner;
    // Told the dragged change of length.
    std::function<void(float)> dragCallback;
};

}  // namespace zel
