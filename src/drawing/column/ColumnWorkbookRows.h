// The column rows of the bill-of-materials workbooks: the single-member rebar schedule block, the
// statistics row, the cutting rows and the embedded-part rows. The caller owns the sheets, their
// headings, widths and formats, and has run collectRebarStatistics on the column. Every writer
// stops at the first write the workbook refuses and returns false (the book's errorMessage says
// why); nothing of the column changes.
#pragma once

#include <string>

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class Column2;
struct BeamSketchPictures;
struct SketchImageSet;

// Title row, heading row and one row per bar group from row on; row ends after the block. With
// `added` (one per book) every sketch is encoded and stored once.
bool writeColumnRebarDetail(Column2& column, xl::Sheet& sheet, int& row, int componentCount, std::string floorText,
                            xl::Format* bodyFormat, xl::Format* labelFormat, xl::Book& book,
                            const SketchImageSet* cache, BeamSketchPictures* added = nullptr);
bool writeColumnStatisticsRow(Column2& column, xl::Sheet& sheet, int row, int serial, xl::Format* bodyFormat,
                              xl::Format* nameFormat);
// One row per bar group; row and serial advance by one per row.
bool writeColumnCuttingRows(Column2& column, xl::Sheet& sheet, int& row, int& serial, xl::Format* format,
                            xl::Book& book, const SketchImageSet* cache, BeamSketchPictures* added = nullptr);
// The name at (row, 1), then one row per part kind (row and serial advance), the name cell merged
// over them; a column without parts writes its name alone and leaves row where it was.
bool writeColumnEmbeddedParts(Column2& column, xl::Sheet& sheet, int& row, int& serial, xl::Format* cellFormat,
                              xl::Format* specFormat);

}  // namespace zel
