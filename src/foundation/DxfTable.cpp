#include "foundation/DxfTable.h"

#include <utility>

namespace zel {

DxfCell::DxfCell(std::string text_, int32_t column_, int32_t row_, int32_t columnSpan_, int32_t rowSpan_,
                 int32_t alignment_, float value1_, float textHeight)
    : kind(TextCell), column(column_), row(row_), columnSpan(columnSpan_), rowSpan(rowSpan_),
      text(std::move(text_)), value1(value1_), value2(textHeight), alignment(alignment_)
{
}

std::shared_ptr<DxfCell> DxfCell::initContentCell(std::shared_ptr<DxfCellContent> content, int32_t column,
                                                  int32_t row, float value1, float value2)
{
    auto cell = std::make_shared<DxfCell>(std::string(), column, row, 1, 1, 5, value1, value2);
    cell->kind = ContentCell;
    cell->content = std::move(content);
    return cell;
}

}  // namespace zel
