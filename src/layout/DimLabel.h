// Labels of a dimensioned view: a line label names one drawn line (labels of parallel lines with
// one text merge into one label whose leader crosses them all); a leader label points from its
// text to an anchor. The layout turns them into label groups with a movable text box each and
// optionally an alternative box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout/BoundProcessor.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class SingleLine;

struct DimLabel {
    VORN::Vector2 centre{0, 0};
    VORN::Vector2 textPosition{0, 0};
    float box[4] = {0, 0, 0, 0};  // min x, min y, max x, max y
    VORN::Vector2 rangeLow{0, 0}, rangeHigh{0, 0};
    VORN::Vector2 altPosition{0, 0}, altRangeLow{0, 0}, altRangeHigh{0, 0};
    uint8_t hasAlternative = 0;
    float depthMin = 0, depthMax = 0;
    std::u16string text;
    float height = 0;
    float widthFactor = 1;
    int32_t style = 0;  // 0 circled, 1 right, 2 left, 3 right raised underlined, 4 left raised underlined
    VORN::Vector2 textOffset{0, 0};
    uint8_t mergeable = 1;
    std::vector<VORN::Vector2> points;
    int32_t axis = 2;  // 0 horizontal line, 1 vertical line, 2 leader label
};

struct DimLabelAlternative {
    VORN::Vector2 position{0, 0}, rangeLow{0, 0}, rangeHigh{0, 0};
};

// A line label from the line's tessellated points; the range is shortened at both ends by
// min(length / 8, 0.05) and clamped into the line's box along the label's axis.
DimLabel makeLineLabel(const SingleLine& line, const VORN::Vector2& textPosition, const VORN::Vector2& rangeLow,
                       const VORN::Vector2& rangeHigh, const std::u16string& text, float height, float widthFactor,
                       int32_t style, const VORN::Vector2& textOffset, const DimLabelAlternative* alternative = nullptr);
// A leader label anchored at a 3D point (x, y of the view, z the depth).
DimLabel makeLeaderLabel(const VORN::Vector3& anchor, const VORN::Vector2& textPosition, const VORN::Vector2& rangeLow,
                         const VORN::Vector2& rangeHigh, const std::u16string& text, float height, float widthFactor,
                         int32_t style, const VORN::Vector2& textOffset,
                         const DimLabelAlternative* alternative = nullptr);

struct DimLabelGroup {
    std::vector<const DimLabel*> members;  // the first rules text and style
    VORN::Vector2 textPosition{0, 0};
    VORN::Vector2 rangeLow{0, 0}, rangeHigh{0, 0};
    BoundProcessor::BoundData* mainBox = nullptr;
    BoundProcessor::BoundData* alternativeBox = nullptr;
    VORN::Vector2 altPosition{0, 0}, altRangeLow{0, 0}, altRangeHigh{0, 0};
    uint8_t hasAlternative = 0;
    uint8_t valid = 1;
    float box[4] = {0, 0, 0, 0};
    uint8_t lineGroup = 0;
};

}  // namespace zel
