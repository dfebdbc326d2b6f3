// A table drawn into a DXF sheet: cells placed by column and row (with spans) over lists of
// column widths and row heights in drawing units. writeDxfTable (dxf/DrawingTables.h) writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

class DRW_Entity;

namespace zel {

struct DxfCell {
    enum Kind : int32_t { TextCell = 0, ContentCell = 1 };

    // A text cell. Callers pass spans 1 and 1, alignment 5, offsetX 0 and offsetY 20.
    DxfCell(std::string text, int32_t column, int32_t row, int32_t columnSpan, int32_t rowSpan,
            int32_t alignment, float offsetX, float offsetY);

    // A content cell: an entity already added to the block the table is written into (an INSERT
    // of a sketch block, say), placed relative to the cell's lower-left corner; spans 1 and 1, no
    // text, alignment 5.
    static std::shared_ptr<DxfCell> initContentCell(DRW_Entity* content, int32_t column, int32_t row,
                                                    float offsetX, float offsetY);

    int32_t kind = TextCell;
    int32_t column = 0;
    int32_t row = 0;
    int32_t columnSpan = 1;
    int32_t rowSpan = 1;
    std::string text;
    DRW_Entity* content = nullptr;  // owned by its block; null for a text cell
    // Content cells: the content's offset. Top-left text cells: indent and largest top margin.
    float offsetX = 0;
    float offsetY = 0;
    int32_t alignment = 5;  // 5 middle centre, 1 top left; others write no text
    // Character height of the cell's text in drawing units; the tables' usual 60 unless a table
    // sets its cells otherwise.
    float textHeight = 60.0f;
};

struct DxfTable {
    std::vector<std::shared_ptr<DxfCell>> cells;
    VORN::Vector3 origin{0, 0, 0};  // top-left corner; z unused by the writer
    std::vector<float> columnWidths;  // left to right
    std::vector<float> rowHeights;    // top to bottom

    void addColumnWidth(float width) { columnWidths.push_back(width); }
    void addRowHeight(float height) { rowHeights.push_back(height); }
    void setPosition(const VORN::Vector3& topLeft) { origin = topLeft; }

    // Appends a shared copy of the cell (every field) to the list and returns the copy.
    static std::shared_ptr<DxfCell> makeCell(std::vector<std::shared_ptr<DxfCell>>& list, const DxfCell& cell);
    // Appends an empty centred text cell for every grid place no cell covers, row by row. Spans
    // reaching past the grid are clipped to it.
    void fillEmptyCells();

    // Edges for builders placing content: the origin plus running sums of widths or heights
    // truncated toward zero after each step.
    float columnLeft(int i) const;
    float rowTop(int j) const;
    float totalWidth() const;
    float totalHeight() const;
};

}  // namespace zel
