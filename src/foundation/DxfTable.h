// A table drawn into a DXF sheet: cells placed by column and row (with spans) over lists of
// column widths and row heights in drawing units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

// Drawn content of a content cell (a symbol, a bar sketch); the drawing code derives from it.
class DxfCellContent {
public:
    virtual ~DxfCellContent() = default;
};

struct DxfCell {
    enum Kind : int32_t { TextCell = 0, ContentCell = 1 };

    // A text cell. Callers pass spans 1 and 1, alignment 5, value1 0 and a text height of 20.
    DxfCell(std::string text, int32_t column, int32_t row, int32_t columnSpan, int32_t rowSpan,
            int32_t alignment, float value1, float textHeight);

    // A content cell: spans 1 and 1, no text, alignment 5.
    static std::shared_ptr<DxfCell> initContentCell(std::shared_ptr<DxfCellContent> content, int32_t column,
                                                    int32_t row, float value1, float value2);

    int32_t kind = TextCell;
    int32_t column = 0;
    int32_t row = 0;
    int32_t columnSpan = 1;
    int32_t rowSpan = 1;
    std::string text;
    std::shared_ptr<DxfCellContent> content;  // null for a text cell
    float value1 = 0;
    float value2 = 0;  // text height of a text cell
    int32_t alignment = 5;
};

struct DxfTable {
    std::vector<std::shared_ptr<DxfCell>> cells;
    float position[3] = {0, 0, 0};  // insertion point
    std::vector<float> columnWidths;
    std::vector<float> rowHeights;

    void addColumnWidth(float width) { columnWidths.push_back(width); }
    void addRowHeight(float height) { rowHeights.push_back(height); }
    void setPosition(const float point[3])
    {
        position[0] = point[0];
        position[1] = point[1];
        position[2] = point[2];
    }
};

}  // namespace zel
