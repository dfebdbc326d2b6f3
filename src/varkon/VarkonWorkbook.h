// Pieces the Varkon workbooks share: the project name they carry, table texts by index, the
// number texts, and a sketch picture placed in a cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/UTFString.h"

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class DwgDraw_SingleSubPlate;
class ParmTabSearchProssor;
struct PlateInfo;

// The file name of a project path without folder and extension; "VAZozoruz" for an empty path.
std::string varkonProjectName(const std::string& projectPath);
// The same for the open project.
std::string varkonProjectName();

// The table's text at index, empty outside the table (indexes come from files).
template <size_t N>
std::string tableText(const std::array<VORN::UTFString, N>& table, int32_t index)
{
    return index >= 0 && size_t(index) < N ? table[size_t(index)].asUTF8() : std::string();
}

// Fixed-point text with that many decimals, like printf's "%.3f", whatever the locale.
std::string decimalText(double value, int decimals);
// "%.3f" of the value rounded to 3 decimals, halves away from zero.
std::string r3Text(float value);
// The value rounded to that many decimals (halves away from zero) as the decimal the text of the
// same rounding shows, not its nearest float; 0 for values that are no finite number.
double decimalNumber(float value, int decimals);
// The format that looks like base and shows numbers with that many decimals ("0.000"); base when
// the sheet has no book.
xl::Format* decimalFormat(xl::Sheet& sheet, xl::Format* base, int decimals);
// The cell r3Text (or the text of that many decimals) would show, stored as a number shown with
// those decimals.
void writeDecimalCell(xl::Sheet& sheet, int row, int col, float value, int decimals, xl::Format* format);
inline void writeR3Cell(xl::Sheet& sheet, int row, int col, float value, xl::Format* format)
{
    writeDecimalCell(sheet, row, col, value, 3, format);
}
// The decimal decimalText(value, decimals) shows, stored as a number shown with those decimals.
void writeFixedCell(xl::Sheet& sheet, int row, int col, double value, int decimals, xl::Format* format);
// The value rounded to that many decimals, stored as a number shown with three decimals (as
// "%.3f" of the rounded value showed it).
void writeShownDecimals(xl::Sheet& sheet, int row, int col, float value, int decimals, xl::Format* format);
// The value rounded to two decimals and then to a whole number, stored as a number.
void writeShownWhole(xl::Sheet& sheet, int row, int col, float value, xl::Format* format);
// A formula cell ("J4*K4", without "=") holding value (what the program computed) in the format
// of that many decimals.
void writeDecimalFormula(xl::Sheet& sheet, int row, int col, const std::string& formula, double value, int decimals,
                         xl::Format* format);
// Columns 5 to 12 of a row of the component statistics overview but the grade in column 6: one
// member's volume (m3), bar weight (kg) and weight (t), already rounded to three decimals, shown
// with three decimals; the count in column 9; and the totals of bar weight, volume and weight in
// columns 10 to 12 as formulas of the count times the member's values. False when a cell is
// refused.
bool writeStatisticsOverviewFigures(xl::Sheet& sheet, int row, double volume, double bars, double tonnes, int count,
                                    xl::Format* format);
// The A1 name of a 0-based cell ("K4" for row 3, column 10).
std::string cellName(int row, int col);
// Halves away from zero; 0 for values that are no finite number or beyond 2^53.
int64_t roundHalfAway(double value);
// Metres to whole millimetres: the product taken in single precision, then rounded.
int64_t metresToMm(float metres);

// Places a sketch picture in a cell and gives the row the picture's height less heightDelta
// (at least minHeight): the column's pixel width w, h = w x height / width, picture w - 1 by
// h - 1 at offsets 1, 1, moving with the cells. The cell gets the text " " in blankFormat.
// Without bytes, with a width that is not positive or a size that is no finite number, or when
// the book refuses the bytes, no picture is placed and the row keeps its height. A row height
// that is not positive keeps the default; above 409 points it becomes 409. True when placed.
bool placeCellPicture(xl::Book& book, xl::Sheet& sheet, int row, int col, const std::string& png, float width,
                      float height, double heightDelta, double minHeight, xl::Format* blankFormat);

// Every component record in list order: per sheet its main record, then its further ones, with
// the sheet each belongs to.
struct SheetComponentRecord {
    const DwgDraw_SingleSubPlate* sheet = nullptr;
    const PlateInfo* plate = nullptr;
    int32_t sheetIndex = 0;  // position of the sheet in the list
};
std::vector<SheetComponentRecord> componentRecords(const ParmTabSearchProssor& processor);

}  // namespace zel
