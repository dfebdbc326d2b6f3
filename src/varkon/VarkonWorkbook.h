// Pieces the Varkon workbooks share: the project name they carry, table texts by index, the
// number texts, and a sketch picture placed in a cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SheetNumbers.h"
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
