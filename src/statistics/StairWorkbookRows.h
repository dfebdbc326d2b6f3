// The stair flight rows of the member workbooks: the flight's block of the rebar detail sheet,
// its row of the statistics sheet, its bar cut rows and its embedded-part rows. The rows read a
// copy of the flight's figures taken on the application thread (its bar schedule, embedded parts,
// sizes, volume and weight); the sheets, titles, headers and widths belong to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rebar/RebarGroupRecord.h"

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

struct EmbeddedPartRowContext;
struct SketchImageSet;
struct SlabSketchPictures;

// One embedded part of a member as the rows of "预埋件明细表" show it.
struct MemberEmbeddedPartEntry {
    std::string code, name, note;
    int32_t count = 0;
};

// What the rows read of one flight.
struct StairRowsInput {
    std::string qualifiedName;
    // The bar schedule; entries without a bar are skipped.
    std::vector<RebarGroupRecord> schedule;
    std::vector<MemberEmbeddedPartEntry> embeddedParts;
    int64_t lengthMm = 0, widthMm = 0, heightMm = 0;
    float volume = 0;  // m3
    float weight = 0;  // kg
    int32_t concreteGrade = 0;
};

// The flight's block of "钢筋明细表(选择单构件输入构件)": title row (project name, flight name,
// quantity q, bar weight), header row and one row per schedule entry, one flight's figures beside
// those of q flights. Leaves row after the block.
void writeStairRebarDetailRows(const StairRowsInput& flight, xl::Sheet& sheet, int& row, int quantity,
                               const std::string& floorText, const std::string& projectName,
                               xl::Format* cellFormat, xl::Format* headerFormat, xl::Book& book,
                               const SketchImageSet* cache, SlabSketchPictures& pictures);
// The flights' blocks one after the other, each as writeStairRebarDetailRows writes it, the
// sketches of their schedules encoded ahead on the worker pool (SlabSketchPictures::encodeAhead);
// the same cells and pictures as the blocks written one by one.
void writeStairRebarDetailBlocks(const std::vector<StairRowsInput>& flights, xl::Sheet& sheet, int& row,
                                 int quantity, const std::string& floorText, const std::string& projectName,
                                 xl::Format* cellFormat, xl::Format* headerFormat, xl::Book& book,
                                 const SketchImageSet* cache, SlabSketchPictures& pictures);
// The flight's row of "统计一览" at that row; the caller advances row and number.
void writeStairStatisticsRow(const StairRowsInput& flight, xl::Sheet& sheet, int row, int number,
                             xl::Format* rowFormat, xl::Format* nameFormat);
// One row of "钢筋下料统计表" per schedule entry; row and number rise by one per row. Total
// lengths are whole millimetres.
void writeStairCutListRows(const StairRowsInput& flight, xl::Sheet& sheet, int& row, int& number,
                           xl::Format* rowFormat, xl::Book& book, const SketchImageSet* cache,
                           SlabSketchPictures& pictures);
// The flight's rows of "预埋件明细表": its name in column 1 of the first row (merged down the
// rows written when there are two or more), then one row per part with a count.
void writeStairEmbeddedPartRows(const StairRowsInput& flight, xl::Sheet& sheet, int& row, int& number,
                                xl::Format* format);
// One part row (column 4 stays empty); nothing for a count of 0.
void writeStairEmbeddedPartRow(EmbeddedPartRowContext& context, const std::string& code, const std::string& name,
                               int32_t count, const std::string& note);

// The length of a schedule entry's line in metres; the whole bar (its lines summed) for -1, 0
// for a line the bar lacks.
float scheduleLineLength(const RebarData& bar, int32_t line);
// The sketch key of that line: line 0 for -1; -1 when there is none.
int32_t scheduleLineSketch(const RebarData& bar, int32_t line);

}  // namespace zel
