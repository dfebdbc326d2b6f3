/*
 * Puts cells on a grid of column widths and row heights and works out where the grid's edges fall.
 * fillEmptyCells takes the grid's size from the two lists, so both must be complete before it
 * runs. Edges and totals share one truncating sum, so they agree with each other.
 */
#include "foundation/DxfTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zel {

DxfCell::DxfCell(std::string text_, int32_t column_, int32_t row_, int32_t columnSpan_, int32_t rowSpan_,
                 int32_t alignment_, float offsetX_, float offsetY_)
    : kind(TextCell), column(column_), row(row_), columnSpan(columnSpan_), rowSpan(rowSpan_),
      text(std::move(text_)), offsetX(offsetX_), offsetY(offsetY_), alignment(alignment_)
{
}

std::shared_ptr<DxfCell> DxfCell::initContentCell(DRW_Entity* content, int32_t column, int32_t row, float offsetX,
                                                  float offsetY)
{
    auto cell = std::make_shared<DxfCell>(std::string(), column, row, 1, 1, 5, offsetX, offsetY);
    // The constructor always makes a text cell, so the kind is switched afterwards.
    cell->kind = ContentCell;
    cell->content = content;
    return cell;
}

std::shared_ptr<DxfCell> DxfTable::makeCell(std::vector<std::shared_ptr<DxfCell>>& list, const DxfCell& cell)
{
    // The copy shares the entity that content points to; only the pointer is duplicated.
    list.push_back(std::make_shared<DxfCell>(cell));
    return list.back();
}

void DxfTable::fillEmptyCells()
{
    const int columns = static_cast<int>(columnWidths.size());
    const int rows = static_cast<int>(rowHeights.size());
    if (columns <= 0 || rows <= 0)
        return;
    std::vector<uint8_t> covered(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    for (const auto& cell : cells) {
        if (!cell)
            continue;
        // A span past the grid covers only the places inside it.
        const int c0 = std::max(cell->column, 0);
        const int r0 = std::max(cell->row, 0);
        // Added in 64 bits so that a huge span cannot overflow before it is clipped. Column -1
        // with span 3 gives c0 = 0 and c1 = 2, marking columns 0 and 1.
        const int c1 = std::min<int64_t>(static_cast<int64_t>(cell->column) + std::max(cell->columnSpan, 1), columns);
        const int r1 = std::min<int64_t>(static_cast<int64_t>(cell->row) + std::max(cell->rowSpan, 1), rows);
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                covered[static_cast<size_t>(r) * columns + c] = 1;
    }
    // New cells are appended only after the loop over cells has ended, because push_back can
    // invalidate its iterators.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!covered[static_cast<size_t>(r) * columns + c])
                cells.push_back(std::make_shared<DxfCell>(std::string(), c, r, 1, 1, 5, 0.0f, 20.0f));
}

namespace {

// The sum of the first n values, truncated toward zero after every addition.
float truncatedRunningSum(const std::vector<float>& values, size_t n)
{
    float sum = 0.0f;
    n = std::min(n, values.size());
    // Widths 10.6 and 10.6 give 10, then trunc(20.6) = 20, where truncating once at the end would
    // give 21.
    for (size_t i = 0; i < n; ++i)
        sum = std::trunc(sum + values[i]);
    return sum;
}

}  // namespace

float DxfTable::columnLeft(int i) const
{
    return origin.x + truncatedRunningSum(columnWidths, static_cast<size_t>(std::max(i, 0)));
}

float DxfTable::rowTop(int j) const
{
    // Heights are subtracted because rows run downward from the origin; j equal to the row count
    // gives the bottom edge.
    return origin.y - truncatedRunningSum(rowHeights, static_cast<size_t>(std::max(j, 0)));
}

float DxfTable::totalWidth() const
{
    return truncatedRunningSum(columnWidths, columnWidths.size());
}

float DxfTable::totalHeight() const
{
    return truncatedRunningSum(rowHeights, rowHeights.size());
}

}  // namespace zel
