/*
 * Fills tables with the bars and embedded parts of stair flights, one flight after another, and
 * draws the bar sketches straight into the document. makeStairBatchingTables sets a table's
 * origin, columns and three heading rows first, because the sketches are placed from them. It then
 * hands flights to addStairBatchingRows, which copies what it needs under the flight's lock and
 * writes the cells after releasing it. Two counters pass between them by reference: the rows used
 * in this table and the row at which the next flight begins. Table sizes are in millimetres,
 * sketch positions in metres.
 */
#include "drawing/stair/StairBatchingList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "drawing/stair/StairEmbeddedParts.h"
#include "dxf/RebarSketch.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "stair/subStairStair.h"

namespace zel {

namespace {

constexpr float kStairBatchingTextHeight = 20.0f;

void addStairBatchingText(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1,
                          int rowSpan = 1)
{
    DxfTable::makeCell(table.cells,
                       DxfCell(text, column, row, columnSpan, rowSpan, 5, 0.0f, kStairBatchingTextHeight));
}

// Only appends, so a row already made taller for its sketch keeps its height.
void padStairBatchingRows(DxfTable& table, size_t count)
{
    while (table.rowHeights.size() < count)
        table.rowHeights.push_back(200.0f);
}

std::string stairWeightText(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// What a bar row prints, taken from a private copy of the entry's bar.
struct StairBatchingBar {
    std::shared_ptr<RebarData> copy;
    int32_t lineIndex = 0;
    int64_t lengthMm = 0;
    double weight = 0;  // one bar line, kilograms
};

// Copies the bar under its own lock, so that measuring, weighing and sketching can go on without
// it. The entry must have a bar.
StairBatchingBar copyScheduledBar(const RebarGroupRecord& entry)
{
    StairBatchingBar out;
    out.copy = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    {
        std::lock_guard guard(entry.bar->mutex);
        out.copy->copyFrom(*entry.bar);
    }
    out.copy->rebuildPending = false;
    const int32_t n = int32_t(out.copy->shape.lines.size());
    // An index out of range falls back to the first line, and a bar without lines gives -1: with
    // three lines, 5 becomes 0. At -1 length and weight stay 0 and no sketch is drawn.
    out.lineIndex = entry.lineIndex >= 0 && entry.lineIndex < n ? entry.lineIndex : (n > 0 ? 0 : -1);
    if (out.lineIndex >= 0) {
        // Metres to whole millimetres: 1.2346 becomes 1235.
        out.lengthMm = std::llround(double(out.copy->shapeCaches().lines[size_t(out.lineIndex)].getLength()) * 1000.0);
        out.weight = out.copy->computeWeight(out.lineIndex);
    }
    return out;
}

}  // namespace

std::string escapeTableCellText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The backslash is escaped too, or one in a name would start a formatting code. So a{b}
        // becomes a\{b\}.
        if (c == '\\' || c == '{' || c == '}')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

void addStairBatchingRows(subStairStair& flight, DxfTable& table, DXF_IO* document, int32_t serialStart,
                          int32_t& rowsUsed, int32_t& flightFirstRow)
{
    std::vector<RebarGroupRecord> schedule;
    std::vector<StairBatchingBar> bars;
    std::vector<StairEmbeddedPart> parts;
    std::string name;
    {
        // Schedule, bars, parts and name are read under one lock so that they belong to the same
        // state. The bar locks are taken inside it, so the order is flight first, then bar.
        std::lock_guard guard(flight.mutex);
        schedule = flight.drawingData.schedule;
        std::stable_sort(schedule.begin(), schedule.end(), compareScheduleNumbers);
        // Must run before the copying: copyScheduledBar dereferences the bar, and bars[k] has to
        // match schedule[k].
        schedule.erase(std::remove_if(schedule.begin(), schedule.end(), [](const auto& e) { return !e.bar; }),
                       schedule.end());
        for (const RebarGroupRecord& entry : schedule)
            bars.push_back(copyScheduledBar(entry));
        parts = listStairEmbeddedParts(flight, StairEmbeddedVariant::Batching);
        name = makeQualifiedName(flight, false);
    }

    const int32_t before = rowsUsed;
    for (size_t k = 0; k < schedule.size(); ++k) {
        const RebarGroupRecord& entry = schedule[k];
        StairBatchingBar& bar = bars[k];
        // Rows 0 to 2 are the headings, so the first data row is 3.
        const int row = rowsUsed + 3;
        // The row must exist before its top and height are used below: with no rows used yet this
        // makes four heights, the last for row 3.
        padStairBatchingRows(table, size_t(rowsUsed) + 4);
        if (document && bar.lineIndex >= 0) {
            const VORN::Vector3 corner(table.columnLeft(10) / 1000.0f, table.rowTop(row) / 1000.0f, 0.0f);
            RebarSketchResult sketch{0.0f, 0.0f};
            drawFramedRebarSketch(sketch, corner, 1.4f, 0.2f, 0, bar.copy.get(), bar.lineIndex, *document, {}, true,
                                  false);
            const float height = sketch.first * 1000.0f;
            // Grows the row to fit its sketch, and has to happen before the next row's sketch is
            // placed beneath it.
            if (height > table.rowHeights[size_t(row)])
                table.rowHeights[size_t(row)] = height;
        }
        // Radius in metres to diameter in millimetres: 0.004 gives 8.
        const int64_t diameter = std::llround(double(bar.copy->radius) * 2000.0);
        addStairBatchingText(table, std::to_string(rowsUsed + serialStart), 0, row);
        addStairBatchingText(table, escapeTableCellText(entry.legendCode), 2, row);
        addStairBatchingText(table, escapeTableCellText(entry.scheduleName), 3, row);
        addStairBatchingText(table, rebarGradeSymbolCad(entry.gradeIndex) + std::to_string(diameter), 4, row);
        addStairBatchingText(table, std::to_string(bar.lengthMm), 5, row);
        addStairBatchingText(table, stairWeightText(bar.weight), 6, row);
        addStairBatchingText(table, std::to_string(entry.count), 7, row);
        // The total uses the rounded length, so it agrees with the printed single length: 1235
        // times 10 is 12350. The weight total below multiplies the unrounded weight, so 0.3946
        // prints as 0.395 but ten of them as 3.946.
        addStairBatchingText(table, std::to_string(bar.lengthMm * entry.count), 8, row);
        addStairBatchingText(table, stairWeightText(bar.weight * entry.count), 9, row);
        ++rowsUsed;
    }
    for (const StairEmbeddedPart& part : parts) {
        const int row = rowsUsed + 3;
        padStairBatchingRows(table, size_t(rowsUsed) + 4);
        addStairBatchingText(table, std::to_string(rowsUsed + serialStart), 0, row);
        addStairBatchingText(table, part.code, 2, row);
        addStairBatchingText(table, part.name, 3, row);
        addStairBatchingText(table, std::to_string(part.count), 7, row);
        addStairBatchingText(table, part.note, 11, row);
        ++rowsUsed;
    }
    const int32_t added = rowsUsed - before;
    // A flight without rows gets no name cell: a cell spanning no row has no place in the table.
    if (added > 0)
        addStairBatchingText(table, escapeTableCellText(name), 1, flightFirstRow + 3, 1, added);
    // Brings the start row level with rowsUsed, so the next flight's name cell begins below this
    // one.
    flightFirstRow += added;
}

void makeStairBatchingTables(std::vector<subStairStair*> flights, std::vector<std::shared_ptr<DxfTable>>& tables,
                             DXF_IO& document, VORN::Vector3& position, const std::string& suffix)
{
    static constexpr float kWidths[12] = {200, 500, 500, 800, 500, 500, 500, 500, 500, 500, 1400, 1800};
    static constexpr const char* kHeaders[12] = {"序号",         "构件名称",     "编号", "名称",
                                                 "规格",         "单根长度(MM)", "单根重量(kg)", "数量",
                                                 "总长度(mm)",   "总重量(kg)",   "图形", "备注"};
    // The list is a copy, so the caller's stays whole. Null flights go first, so a list of nothing
    // but nulls makes no table.
    flights.erase(std::remove(flights.begin(), flights.end(), nullptr), flights.end());
    int32_t serialStart = 1;
    size_t next = 0;
    while (next < flights.size()) {
        auto table = std::make_shared<DxfTable>();
        tables.push_back(table);
        table->origin = position * 1000.0f;
        table->columnWidths.assign(std::begin(kWidths), std::end(kWidths));
        table->rowHeights = {300.0f, 200.0f, 200.0f};
        // Moves the caller's position on after the origin is taken. The columns add up to 8200 mm,
        // so steps of 20 m leave 11.8 m between tables.
        position.x += 20.0f;
        addStairBatchingText(*table, suffix.empty() ? "构件配料单导出" : "构件配料单导出" + escapeTableCellText(suffix),
                             0, 0, 12, 1);
        addStairBatchingText(*table, "工厂", 0, 1);
        addStairBatchingText(*table, "", 1, 1);
        addStairBatchingText(*table, "项目名称", 2, 1);
        addStairBatchingText(*table, "", 3, 1);
        addStairBatchingText(*table, "构件类型", 4, 1);
        addStairBatchingText(*table, "", 5, 1, 5, 1);
        addStairBatchingText(*table, "楼层段", 10, 1);
        addStairBatchingText(*table, "", 11, 1);
        for (int k = 0; k < 12; ++k)
            addStairBatchingText(*table, kHeaders[k], k, 2);
        int32_t rowsUsed = 0, flightFirstRow = 0;
        while (next < flights.size()) {
            // A flight is not split between tables: after 20 rows a flight of 10 still goes in
            // whole, and the table closes at 30. Exactly 24 rows leave it open.
            addStairBatchingRows(*flights[next++], *table, &document, serialStart, rowsUsed, flightFirstRow);
            if (rowsUsed > 24)
                break;
        }
        padStairBatchingRows(*table, size_t(rowsUsed) + 3);
        // Numbering runs on across tables: after a first table of 30 rows the second starts at 31.
        serialStart += rowsUsed;
    }
}

}  // namespace zel
