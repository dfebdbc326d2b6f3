// Reading the tables of a sheet row by row: head hits and the split of a table per head, the cell
// kinds, key-value blocks turned into rows, sub-tables and the grid spans of the cells.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reverse/DwgDraw_SingleSubPlate.h"

namespace zel {

// ---- Cell kind flags --------------------------------------------------------------------------
inline constexpr uint64_t CK_TITLE = 0x1;
inline constexpr uint64_t CK_HEADER = 0x2;
inline constexpr uint64_t CK_REBAR_TABLE = 0x4;
inline constexpr uint64_t CK_TRUSS_TABLE = 0x8;
inline constexpr uint64_t CK_COMPONENT_TABLE = 0x10;
inline constexpr uint64_t CK_EMBED_TABLE = 0x20;
inline constexpr uint64_t CK_TOTAL_ROW = 0x40;
inline constexpr uint64_t CK_DEFINED_HEADER = 0x80;
inline constexpr uint64_t CK_NUMBER = 0x100;
inline constexpr uint64_t CK_TYPE = 0x200;
inline constexpr uint64_t CK_COUNT = 0x400;
inline constexpr uint64_t CK_WEIGHT = 0x800;
inline constexpr uint64_t CK_LENGTH = 0x1000;
inline constexpr uint64_t CK_VOLUME = 0x2000;
inline constexpr uint64_t CK_AREA = 0x4000;
inline constexpr uint64_t CK_REMARK = 0x8000;
inline constexpr uint64_t CK_SPEC = 0x10000;
inline constexpr uint64_t CK_SIZE = 0x20000;
inline constexpr uint64_t CK_BAR_GRADE = 0x40000;
inline constexpr uint64_t CK_BAR_SPEC_TEXT = 0x80000;
inline constexpr uint64_t CK_CONCRETE = 0x100000;
inline constexpr uint64_t CK_CONCRETE_GRADE_TEXT = 0x200000;
inline constexpr uint64_t CK_CABLE_BOX = 0x400000;
inline constexpr uint64_t CK_WATER_STOP = 0x800000;
inline constexpr uint64_t CK_TRUSS = 0x1000000;
inline constexpr uint64_t CK_SKETCH = 0x2000000;
inline constexpr uint64_t CK_TOTAL = 0x4000000;
inline constexpr uint64_t CK_SPEC_LENGTH = 0x8000000;
inline constexpr uint64_t CK_FLOOR_COUNT = 0x10000000;
inline constexpr uint64_t CK_ELEVATION = 0x20000000;
inline constexpr uint64_t CK_FLOOR = 0x40000000;
inline constexpr uint64_t CK_PER_FLOOR = 0x80000000;
inline constexpr uint64_t CK_WIDTH = 0x100000000;
inline constexpr uint64_t CK_HEIGHT = 0x200000000;
inline constexpr uint64_t CK_COMPOSITE = 0x400000000;
inline constexpr uint64_t CK_TRUSS_REINFORCEMENT = 0x800000000;
inline constexpr uint64_t CK_TOTAL_COUNT = 0x1000000000;
inline constexpr uint64_t CK_DIAMETER = 0x2000000000;
inline constexpr uint64_t CK_RADIUS = 0x4000000000;
inline constexpr uint64_t CK_COUNT_DIAMETER = 0x8000000000;
inline constexpr uint64_t CK_MULTI_TABLE = 0x10000000000;
// The table flags together.
inline constexpr uint64_t kTableFlags = 0x1000000003c;

using CellRow = std::vector<tabItem*>;
using CellRows = std::vector<CellRow>;

// ---- Table heads ------------------------------------------------------------------------------
// One found head: its rectangle and the region of the table it heads.
struct HeadHit {
    bool horizontal = true;
    int32_t wordCount = 0;
    SheetRect headRect{};
    SheetRect regionRect{};
    bool dropped = false;
};

// A merged straight rule: its position across (x of a vertical rule, z of a horizontal one) and
// its extent along.
struct TableRule {
    float pos = 0, from = 0, to = 0;
};

// The far ends of the rules that cross a head: the rules (vertical ones with across, horizontal
// ones without) whose position lies in [from - tol, to + tol] and whose extent meets [lo, hi],
// merged within tol; rules at the head's sides weigh 4, others 1, and merged groups weighing
// 3 .. W + 3 x sides - 2 are left out.
std::vector<float> lineEndsAcross(float tol, const std::vector<TableRule>& rules, bool across, float lo, float hi,
                                  float from, float to, int32_t wordCount);
// A copy sharing the cells and text items.
SheetTable copySheetTable(const SheetTable& table);

// ---- Cell kinds -------------------------------------------------------------------------------
// The mask of a head kind's templates (2 and 3 differ when both kinds are present).
uint64_t headKindMask(int32_t kind, const TableHeadMap& heads);
struct HeaderMatch {
    int32_t matches = 0, words = 0;
    float ratio = 0;
    uint64_t mask = 0;
    bool horizontal = true;
};
using HeaderCandidates = std::map<int32_t, std::vector<HeaderMatch>>;
// Rows holding all but at most one of the template's words (and more than one of them) with at
// most three empty cells.
void matchHeaderDefinition(const TableHeadTemplate& head, uint64_t mask, const CellRows& rows,
                           HeaderCandidates& candidates);
// Key-value blocks read by columns: blocks cut at single-cell rows, each rebuilt as one row per
// column band. A table of one row gives none.
CellRows transposeKeyValueBlocks(const CellRows& rows);
// The number of content cells or defined-header cells of a header row; 0 for any other row.
int32_t headerRowScore(const CellRow& row);
// Sets the kinds of every cell; the rows may come back transposed.
void classifyTableCells(const DwgDraw_SingleSubPlate& sheet, CellRows& rows, const TableHeadMap& heads);

// The cells of rows [first, last), each once, by their left edge (within tol: the smaller minZ
// first).
std::vector<tabItem*> cellsByLeftEdge(const CellRows& rows, size_t first, size_t last, float tol);
// One row per column band of the sorted cells, each row by ascending minZ: a band starts at the
// first left edge more than 0.01 right of the band before (limit after the last one) and holds
// the cells meeting it shrunk by inset.
CellRows columnBands(const std::vector<tabItem*>& cells, float inset, float limit);

// ---- Sub-tables -------------------------------------------------------------------------------
// Sorted, a value kept only more than 50 above the last kept one.
void mergeCloseCoordinates(std::vector<int64_t>& values);

// ---- Records from rows --------------------------------------------------------------------------
// Values read out of a cell text. An integer starts at the first ASCII digit, a number at the
// first digit or "."; no such character, or a value out of range, gives no value.
std::optional<int32_t> readCellInteger(std::string_view text);
std::optional<double> readCellNumber(std::string_view text);
// The first text of a cell, empty when it holds none.
const std::string& firstCellText(const tabItem* cell);
// Adds (text, mask) to the links of every header cell above the cell's columns.
void linkCellHeader(std::vector<RowKeyword>& links, const tabItem* cell, const CellRow& headerRow, uint64_t mask);

// Removes every full-width comma and every newline.
void stripNumberSeparators(std::string& text);
// True when the number or type of the record reads "合计", "总计", "统计" or "总数".
bool isTotalsRecord(const embedInfo& record);
void applyEmbedCell(embedInfo& embed, const tabItem* cell, const CellRow& headerRow);
// One data row of a sub-table into the sheet's result.
void parseTableRow(DwgDraw_SingleSubPlate& sheet, const CellRow& row, const CellRow& headerRow);

// Component rows; multi selects the links of the multi-component table. True when a value was read.
bool parseComponentRow(DwgDraw_SingleSubPlate& sheet, PlateInfo& record, const CellRow& row,
                       const CellRow& headerRow, bool multi);
// The integers of a size text into length, width, thickness and cast thickness (metres).
bool parseDimensionText(PlateInfo& record, std::string_view text, bool forced);
// A concrete grade name "C20" .. "C55", ">=60" (case, blanks and punctuation around it ignored).
bool parseConcreteGrade(PlateInfo& record, std::string_view text);
// Records after the first take what they lack from it; counts, totals and unit values derived.
void completeComponentRecords(TabPhaseResoult& result);
// One copy per further number of the record's number cell, appended to morePlates.
void splitComponentNumbers(TabPhaseResoult& result, PlateInfo& record);
// ASCII numbers first, then natural order.
bool componentNumberLess(const PlateInfo& a, const PlateInfo& b);
// Splits, sorts and reduces the records and settles the sheet's own record.
void sortComponentRecords(TabPhaseResoult& result);

// Bar rows.
std::shared_ptr<rebarInfo> parseRebarRow(const DwgDraw_SingleSubPlate& sheet, const CellRow& row,
                                         const CellRow& headerRow);
std::shared_ptr<rebarInfo> parseTrussBarRow(const DwgDraw_SingleSubPlate& sheet, const CellRow& row,
                                            const CellRow& headerRow);
void applyRebarCell(const DwgDraw_SingleSubPlate& sheet, const tabItem* cell, rebarInfo& record,
                    const CellRow& headerRow);
// Missing totals from unit values and count, missing unit values from totals.
void completeBarTotals(TabPhaseResoult& result);
// A length with six decimals, as the truss rows name a model ("80.000000").
std::string sixDecimals(double value);

}  // namespace zel
