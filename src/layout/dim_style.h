// Style of an on-screen dimension. A dimension without a style of its own draws with the default
// style; one that is given a style creates its own with these defaults, then copies the given
// style's fields. Lengths in metres, each multiplied by scale.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

struct dim_style {
    std::string textA;
    std::string textB;
    int64_t countA = 1;
    float textBoxWidth = 10.0f;       // width of the text element; its height is 0.01
    float textHeight = 0.06f;         // unless the dimension has its own (other than -1)
    float sizeA = 0.05f;
    float textGap = 0.01f;            // text sits 0.6 x text height + this off the line
    float lineOvershoot = 0.025f;     // dimension line past each extension line
    float extensionOvershoot = 0.025f;  // extension lines past the dimension line
    float tickSize = 0.025f;          // half length of the 45-degree end ticks
    float sizeB = 0.18f;
    float sizeC = 0.03f;
    float scale = 1.0f;

    bool operator==(const dim_style&) const = default;
};

// The process-wide default style; never changed.
const dim_style& defaultDimStyle();

}  // namespace zel
