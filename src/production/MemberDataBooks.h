// The member data workbooks of the Excel export: one book per member kind with one sheet "BOM表".
// Row 0 holds the bill-of-materials header; below it, per chosen floor, one block per group of
// identical components (data row, bar table with a sketch per bar, embedded-part table), then one
// block per component entry of the floor's reverse models of the kind. Books are saved through
// the workbook library's temporary file; every writer returns true when its book was saved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ComponentNumbering.h"
#include "production/MemberOrder.h"

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class BaseObject;
class FloorLayer;
class ParmTabSearchProssor;
class TabPhaseResoult;
struct ExportDxfParm;
struct SketchImageSet;
struct SlabSketchPictures;
struct embedInfo;

// What the export hands every data book writer: the options, the run's sketch cache (may be
// null: no pictures) and the file-name prefix (folder + separator + project + "-" + word + "_");
// only the prefix's folder is used. building is the project text of the rows and the file name.
struct DataBookContext {
    const ExportDxfParm* parm = nullptr;
    const SketchImageSet* sketches = nullptr;
    std::string prefix;
    std::string building;
};

// The three formats of a data book: row 0 and hole headers (bold, colour 46), the table headers
// (bold, colour 8) and every other cell (centred, wrapped).
struct DataBookFormats {
    xl::Format* header = nullptr;
    xl::Format* tableHeader = nullptr;
    xl::Format* cell = nullptr;
};

// A data book of the export's kind (.xls with useXls) with its sheet "BOM表" and the three
// formats; null (nothing left behind) when the library gives no book or no sheet.
xl::Book* openDataBook(const ExportDxfParm& parm, xl::Sheet*& sheet, DataBookFormats& formats);
// Saves the book under the prefix's folder + building + ending (.xls in .xls mode) and releases
// it; false when the prefix has no folder or the save failed.
bool saveDataBook(xl::Book* book, const DataBookContext& context, const std::string& ending);
// The embedded-part header row at R (R advances): code, name, size designation over 2-3, the count
// heading in 4, remark over 5-7.
void writeEmbeddedPartHeader(xl::Sheet& sheet, int& R, xl::Format* format, const char* countHeading);

// "%.3f-%.3f" of the floor's top elevation and that plus (storeys - 1) x storey height.
std::string elevationRangeText(const FloorLayer& floor);
// Both texts cleared, then per distinct floor of the group's components (in building order):
// floor range text + "F" joined by ";", elevation ranges joined by ";" and a line feed.
void writeGroupFloorTexts(const MemberGroup& group, std::string& floorText, std::string& elevationText);
// The qualified names of the group's distinct components (the first met of each name), ordered
// by component number, joined by "\n".
std::string groupNamesText(const MemberGroup& group);
// The number of distinct qualified names among the group's components.
int32_t groupComponentCount(const MemberGroup& group);

// The folder of the prefix (up to and including its last "\" or "/") + building + ending, with
// ".xls" in place of ".xlsx" for .xls books; empty when the prefix has no separator.
std::string memberDataBookName(const std::string& prefix, const std::string& building, const std::string& ending,
                               bool xls);

// Groups of the chosen floors by the export's mode: the whole building at once (every group in
// the first floor's list), floor by floor grouped by identity, or floor by floor one component a
// group (live prefabricated members in stored order). One list per floor of parm.floors, each
// sorted with memberOrderLess / groupOrderLess except in the one-component mode of slab panels.
// A floor id of 64 or more keeps exactly its own floor's components. The records come from the
// numbering given (a copy is grouped), else from the building (the chosen floors for slab panels,
// every floor for the other kinds).
std::vector<std::vector<MemberGroup>> memberGroupsByFloor(const ExportDxfParm& parm, uint32_t typeFlag,
                                                          const ComponentNumbering* given = nullptr);

// The reverse-model blocks: one per component entry of the record (main entry, then the further
// ones), each with the data row, the bar table (bar rows, then truss rows) and the embedded parts;
// R is left on the row after the last block. floor is the floor being written (its storey text
// and its drawing processor's truss names; null: an empty name table).
void writeReverseModelBlock(const TabPhaseResoult& record, int& R, xl::Sheet& sheet, xl::Book& book,
                            const DataBookFormats& formats, const FloorLayer* floor, const std::string& building);
// The general variant (beams, columns, walls, stairs): typeText in column 13 ("梁-虚拟" ...), the
// truss total in column 7 only with trussTotal.
void writeReverseModelBlock(const TabPhaseResoult& record, int& R, xl::Sheet& sheet, xl::Book& book,
                            const DataBookFormats& formats, const FloorLayer* floor, const std::string& building,
                            const std::string& typeText, bool trussTotal);
// One row per item at R (R advances): slab variant name, second name, size designation, count in
// columns 0, 1, 2-3, 4 (5-8 merged and empty); general variant name 0, size designation 2-3,
// count 4, remark 5-7.
void writeReverseModelEmbedRows(const std::vector<std::shared_ptr<embedInfo>>& items, int& R, xl::Sheet& sheet,
                                xl::Format* cell, bool slabVariant);

class subStairStair;
// The flight's width (m): (stair width - well width) / 2 - side gap + well offset, less the gaps
// between the pieces a flight is cut into, shared by the pieces; 0 without a setting.
float stairFlightWidth(const subStairStair& flight);
// The flight's height (m): count x riser of every step group of its entry in the step list
// (stored top flight first); 0 for a flight index outside the list.
float stairFlightHeight(const subStairStair& flight);

class walkingReinforcement;
// One truss row of a wall block: per group of identical truss pieces (same type designation and
// piece length, in the order first met) the upper chord with n pieces, the web bar and the lower
// chord with 2n each; length in whole millimetres (as metres).
struct WallTrussRow {
    std::string name, grade;
    float radius = 0, length = 0;
    int32_t count = 0;
    int32_t sketchId = -1;
};
std::vector<WallTrussRow> wallTrussRows(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars);

bool writeSlabPanelDataBook(const DataBookContext& context, ComponentNumbering numbering);
bool writeBeamDataWorkbook(const DataBookContext& context);
bool writeColumnDataWorkbook(const DataBookContext& context);
bool writeWallDataWorkbook(const DataBookContext& context);
bool writeStairDataWorkbook(const DataBookContext& context);

// Row heights of the data books stay within what a sheet holds.
inline constexpr double kMaxDataRowHeight = 409.0;

}  // namespace zel
