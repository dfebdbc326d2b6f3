// The beam rows of the production workbooks: the statistics row ("统计一览"), the cutting rows
// ("钢筋下料统计表"), the embedded-part rows ("预埋件明细表") and the bar detail block
// ("钢筋明细表(选择单构件输入构件)"). They read beam snapshots only; the sheets, their headers and
// the column widths belong to the caller.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

struct BeamRebarTableRow;
struct BeamSheetSnapshot;
struct SketchImageSet;

// The bar rows the workbooks list: in mark order, the lifting-ring entry and rows without a bar
// left out (a statistics snapshot copies no bars: its rows are all listed).
std::vector<const BeamRebarTableRow*> beamWorkbookBarRows(const BeamSheetSnapshot& beam);
// The same rows sorted with every comparison splitting both marks (the plain form, kept to check
// beamWorkbookBarRows against).
std::vector<const BeamRebarTableRow*> beamWorkbookBarRowsComparingMarks(const BeamSheetSnapshot& beam);
// Unit bar weight in kilograms (steel weight factor × density × π r² × L), single precision.
float beamUnitBarWeight(const BeamRebarTableRow& row);

// Sketches already added to one book: sketch key -> (picture id, image width, height). An export
// keeps one per book so that every sketch is encoded once.
struct BeamSketchPictures {
    struct Entry {
        int picture = -1;
        float width = 0, height = 0;
    };
    std::map<int32_t, Entry> entries;
};

// Places the cached sketch of the row's line in the cell, fitted to the column's pixel width,
// and sets the row height to match (never below the sheet's default row). No sketch, or one
// missing from the cache or without a size, leaves the cell empty at its height. False when the
// workbook refused the picture or a cell (the book's errorMessage says why); *placed tells
// whether a picture was placed.
bool placeBeamSketchPicture(xl::Sheet& sheet, xl::Book& book, const SketchImageSet* cache, int row, int column,
                            int32_t sketchId, xl::Format* format, BeamSketchPictures* added = nullptr,
                            bool* placed = nullptr);

// The row writers stop at the first write the workbook refuses (a row beyond an .xls sheet, a
// refused picture) and return false; the book's errorMessage says why.
bool writeBeamStatisticsRow(const BeamSheetSnapshot& beam, xl::Sheet& sheet, int row, int serial,
                            xl::Format* numberFormat, xl::Format* textFormat);
bool writeBeamCuttingListRows(const BeamSheetSnapshot& beam, xl::Sheet& sheet, int& row, int& serial,
                              xl::Format* format, xl::Format* secondFormat, xl::Book& book,
                              const SketchImageSet* cache, BeamSketchPictures* added = nullptr);

// Rows of one member's part list in the embedded-parts sheet.
struct EmbeddedPartRowContext {
    xl::Sheet* sheet = nullptr;
    xl::Format* mainFormat = nullptr;
    xl::Format* secondFormat = nullptr;
    int row = 0;
    int serial = 0;
    // Nothing for a count of 0; false when the sheet refused a cell.
    bool writeRow(const std::string& code, const std::string& name, const std::string& description, int32_t count,
                  const std::string& remark);
};
// The beam's name and its part rows; the name, and a merge of the name cells over two rows or
// more, only when a row was written.
bool writeBeamEmbeddedPartRows(const BeamSheetSnapshot& beam, xl::Sheet& sheet, int& row, int& serial,
                               xl::Format* mainFormat, xl::Format* secondFormat);
// Title row, header row and one row per bar row; leaves row after the block. memberKind is the
// component type of the title row ("梁", "柱").
bool writeBeamRebarDetailBlock(const BeamSheetSnapshot& beam, xl::Sheet& sheet, int& row, int storeys,
                               const std::string& floorRangeText, const std::string& projectName,
                               xl::Format* formatA, xl::Format* formatB, xl::Book& book,
                               const SketchImageSet* cache, BeamSketchPictures* added = nullptr,
                               const char* memberKind = "梁");

}  // namespace zel
