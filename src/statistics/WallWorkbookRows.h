// The prefabricated wall rows of the member workbooks: the wall's block of the rebar detail
// sheet, its row of the statistics sheet, its bar cut rows and its embedded-part rows. The rows read a copy of the wall's
// figures taken on the application thread: its bar records in their stored order (the number
// text is the record's legend code; a number equal to the one before it repeats that position
// and is skipped), the truss bars of its flat parts, its sizes, volume, weight and grades. The
// sheets, titles, headers and widths belong to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rebar/RebarGroupRecord.h"
#include "statistics/StairWorkbookRows.h"

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class Wall_prefab3D;
class walkingReinforcement;
struct SketchImageSet;
struct SlabSketchPictures;

struct WallRowsInput {
    std::string qualifiedName;
    std::vector<RebarGroupRecord> records;
    std::vector<std::shared_ptr<walkingReinforcement>> trussBars;
    int64_t lengthMm = 0, widthMm = 0, heightMm = 0;  // precast length, thickness, height
    float volume = 0;                                 // m3
    float weight = 0;                                 // kg
    int32_t concreteGrade = 2;
    int32_t seismicGrade = 0;  // index 0-2: seismic grades 1-3, whose bars are seismic bars
    // The cast-in items in their list order; entries of count 0 write no row.
    std::vector<MemberEmbeddedPartEntry> embeddedParts;
};

// The wall's cast-in items as "预埋件明细表" lists them: lifting items, through-holes, demoulding
// supports, link bolts, opening reinforcement, then the full and half grout sleeves, threaded
// blind holes and other sleeves by size (ascending outer radius), then the cable boxes and the
// other built-in records by kind. The sleeves' remark names the bar diameter they take.
std::vector<MemberEmbeddedPartEntry> collectWallEmbeddedPartEntries(const Wall_prefab3D& wall);

// The wall's figures with the bar records given (in the wall's order): name, precast size,
// volume, weight, grades of its main setting and the truss bars of its live flat parts (the
// cast-in items are left to the embedded-parts sheet, which alone lists them).
WallRowsInput makeWallRowsInput(Wall_prefab3D& wall, std::vector<RebarGroupRecord> records);

// The wall's block of "钢筋明细表(选择单构件输入构件)": title row (project name, wall name,
// quantity q, bar weight of one wall), header row, one row per bar position and one row per top
// chord, web bar and bottom chord of each group of identical truss bars. Leaves row after it.
void writeWallRebarDetailRows(const WallRowsInput& wall, xl::Sheet& sheet, int& row, int quantity,
                              const std::string& floorText, const std::string& projectName,
                              xl::Format* generalFormat, xl::Format* nameFormat, xl::Book& book,
                              const SketchImageSet* cache, SlabSketchPictures& pictures);
// The walls' blocks one after the other, each as writeWallRebarDetailRows writes it, the
// sketches of their bar positions encoded ahead on the worker pool (SlabSketchPictures::
// encodeAhead); the same cells and pictures as the blocks written one by one.
void writeWallRebarDetailBlocks(const std::vector<WallRowsInput>& walls, xl::Sheet& sheet, int& row, int quantity,
                                const std::string& floorText, const std::string& projectName,
                                xl::Format* generalFormat, xl::Format* nameFormat, xl::Book& book,
                                const SketchImageSet* cache, SlabSketchPictures& pictures);
// The wall's row of "统计一览" at that row; the caller advances row and number.
void writeWallStatisticsRow(const WallRowsInput& wall, xl::Sheet& sheet, int row, int number,
                            xl::Format* generalFormat, xl::Format* nameFormat);
// One row of "钢筋下料统计表" per bar position; row and number rise by one per row. Total
// lengths are whole millimetres.
void writeWallCutListRows(const WallRowsInput& wall, xl::Sheet& sheet, int& row, int& number,
                          xl::Format* generalFormat, xl::Book& book, const SketchImageSet* cache,
                          SlabSketchPictures& pictures);

// The wall's rows of "预埋件明细表": its name in column 1 of the first row (merged down the rows
// written when there are two or more), then one row per item with a count; row and number rise
// by one per row. A wall without items leaves the row where it was.
void writeWallEmbeddedPartRows(const WallRowsInput& wall, xl::Sheet& sheet, int& row, int& number,
                               xl::Format* generalFormat, xl::Format* nameFormat);

}  // namespace zel
