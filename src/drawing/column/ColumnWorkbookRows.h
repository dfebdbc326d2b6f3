// The column rows of the bill-of-materials workbooks: the beam row writers of
// beam/BeamWorkbookRows.h (their sheets, formats and picture record) run on the column's list
// snapshot. The caller owns the sheets, their headings, widths and formats, and has run
// collectRebarStatistics on the column. Every writer stops at the first write the workbook
// refuses and returns false (the book's errorMessage says why); nothing of the column changes.
#pragma once

#include <string>

#include "beam/BeamWorkbookRows.h"

namespace zel {

class Column2;

// writeBeamRebarDetailBlock with the column kind "柱" and the project name of the workbook.
bool writeColumnRebarDetail(Column2& column, xl::Sheet& sheet, int& row, int componentCount, std::string floorText,
                            xl::Format* bodyFormat, xl::Format* labelFormat, xl::Book& book,
                            const SketchImageSet* cache, BeamSketchPictures* added = nullptr);
// writeBeamStatisticsRow.
bool writeColumnStatisticsRow(Column2& column, xl::Sheet& sheet, int row, int serial, xl::Format* bodyFormat,
                              xl::Format* nameFormat);
// writeBeamCuttingListRows, the one format serving as both of its formats.
bool writeColumnCuttingRows(Column2& column, xl::Sheet& sheet, int& row, int& serial, xl::Format* format,
                            xl::Book& book, const SketchImageSet* cache, BeamSketchPictures* added = nullptr);
// The name at (row, 1), then one row per part kind (row and serial advance), the name cell merged
// over them; a column without parts writes its name alone and leaves row where it was.
bool writeColumnEmbeddedParts(Column2& column, xl::Sheet& sheet, int& row, int& serial, xl::Format* cellFormat,
                              xl::Format* specFormat);

}  // namespace zel
