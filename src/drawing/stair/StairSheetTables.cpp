// The tables of a stair flight's detail sheet: parameters with the count per floor, the bar
// schedule and the embedded parts, stacked downwards in the sheet's table block.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "drawing/MemberFloorOrder.h"
#include "drawing/stair/StairBatchingList.h"
#include "drawing/stair/StairDetailSheet.h"
#include "drawing/stair/StairEmbeddedParts.h"
#include "drawing/stair/StairStatisticsTables.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/RebarSketch.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr const char* kStairTableLayer = "PC-表格线";

// Places a text without touching the row heights: the caller must add one height per row, in row
// order, before the table is written.
void addSheetTableText(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1,
                       int rowSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(text, column, row, columnSpan, rowSpan, 5, 0.0f, 20.0f));
}

std::string sheetDecimals(double value, const char* format)
{
    // A longer result is cut at 63 characters rather than written past the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Up to one line keeps the normal 180; two lines give (2 × 0.5 + 1) × 180 = 360, three give 450.
float sheetNameRowHeight(int lines)
{
    return lines <= 1 ? 180.0f : (float(lines) * 0.5f + 1.0f) * 180.0f;
}

// Distinct qualified names of the objects, escaped for MTEXT, wrapped at the factor's line width.
std::pair<std::string, int> wrappedSheetNames(const std::vector<BaseObject*>& objects, float factor)
{
    // Escaped before wrapping, so that breaks put in by the wrapping are not escaped themselves.
    std::vector<std::string> names = collectQualifiedNames(objects, 0, int(objects.size()));
    for (std::string& n : names)
        n = escapeTableCellText(n);
    // No names still count as one line, which keeps the row at its normal height.
    if (names.empty())
        return {std::string(), 1};
    return wrapTextToWidth(names, 796.5f, 60.0f, factor);
}

// Writes the table into a block of its own at the origin (block coordinates of the caller) and
// moves the origin below it.
void writeSheetTableBlock(DXF_IO& document, DxfTable& table, Vector3& origin, bool moveOrigin)
{
    // The position is taken before the origin moves, so the table hangs from the old origin and
    // the next one from the new.
    document.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), kStairTableLayer, true);
    writeDxfTable(table, document);
    document.endBlock();
    if (moveOrigin) {
        float height = 0;
        for (float h : table.rowHeights)
            height += h;
        // Rows of 216, 216 and 180 move the origin down by 612 + 72 = 684. The row heights must be
        // final by now, or the next table would overlap this one or stand off from it.
        origin.y -= height + 72.0f;
    }
}

// Draws two tables as one grid of seven columns: the parameters in rows 0 to 2, a blank row 3 as a
// gap, and the count per floor from row 4 on. Both therefore share their column widths, and a long
// text in one widens the other too.
void drawParameterTables(const StairSheetContext& sheet, subStairStair& flight, DXF_IO& document, Vector3& origin,
                         float charHeight)
{
    DxfTable table;
    // The widths add up to 3708, as do those of the other two tables, so that all start out
    // equally wide before they are fitted to their texts.
    for (float w : {990.0f, 450.0f, 450.0f, 450.0f, 468.0f, 450.0f, 450.0f})
        table.addColumnWidth(w);
    table.rowHeights = {216.0f, 216.0f};
    addSheetTableText(table, "总体参数表", 0, 0, 7, 1);
    const char* headers[7] = {"梯段编号", "长(mm)", "宽(mm)", "砼体积\n(m3)", "总重量(t)", "砼等级",
                              "梯板序号(由下到上)"};
    for (int c = 0; c < 7; ++c)
        addSheetTableText(table, headers[c], c, 1);

    const auto [names, lines] = wrappedSheetNames(sheet.identical, 0.7f);
    table.addRowHeight(sheetNameRowHeight(lines));
    addSheetTableText(table, names, 0, 2);
    const int64_t length = stairFlightLengthMm(flight);
    // A negative length means that there is none to print, and the cell stays empty.
    addSheetTableText(table, length < 0 ? std::string() : std::to_string(length), 1, 2);
    const double width = double(flight.flightWidth()) * 1000.0;
    // Rounding a value that is not finite has no defined result, hence the check before llround.
    addSheetTableText(table, std::isfinite(width) ? std::to_string(std::llround(width)) : std::string(), 2, 2);
    addSheetTableText(table, sheetDecimals(flight.getVolume(), "%.4f"), 3, 2);
    addSheetTableText(table, sheetDecimals(double(flight.getWeight()) * 0.001, "%.3f"), 4, 2);
    const stairSetting* setting = flight.getStairSetting();
    addSheetTableText(table, setting ? stairConcreteGradeText(setting->concreteIntensity) : std::string(), 5, 2);
    // The set sorts the positions and drops duplicates, and it starts with this flight so that the
    // cell is filled even without identical ones. Indices 2, 0, 2 print as "1、3".
    std::set<int32_t> positions{flight.flightIndex};
    for (BaseObject* o : sheet.identical)
        if (const auto* f = dynamic_cast<const subStairStair*>(o))
            positions.insert(f->flightIndex);
    std::string joined;
    for (int32_t p : positions)
        joined += (joined.empty() ? "" : "、") + std::to_string(int64_t(p) + 1);
    // Widened to 64 bits before adding 1, so that the largest index cannot overflow.
    addSheetTableText(table, joined, 6, 2);

    table.addRowHeight(36.0f);
    addSheetTableText(table, "", 0, 3, 7, 1);
    table.addRowHeight(216.0f);
    addSheetTableText(table, "构件数量统计表", 0, 4, 7, 1);
    table.addRowHeight(180.0f);
    const char* countHeaders[6] = {"梯段编号", "所在楼层", "层数", "件数/层", "总件数", "标高段"};
    for (int c = 0; c < 6; ++c)
        addSheetTableText(table, countHeaders[c], c, 5);

    // Runs of flights on floors of one storey number.
    int row = 6;
    // Compares neighbours only, so the list must be sorted by floor: a floor that came up twice
    // with another between would get two rows. Flights without a floor count as id -1 and form a
    // run of their own. An empty list leaves the table with its headers.
    for (size_t i = 0; i < sheet.identical.size();) {
        const FloorLayer* floor = owningFloorLayer(*sheet.identical[i]);
        size_t j = i + 1;
        while (j < sheet.identical.size()) {
            const FloorLayer* next = owningFloorLayer(*sheet.identical[j]);
            if ((floor ? floor->floorId : -1) != (next ? next->floorId : -1))
                break;
            ++j;
        }
        const std::vector<BaseObject*> run(sheet.identical.begin() + std::ptrdiff_t(i),
                                           sheet.identical.begin() + std::ptrdiff_t(j));
        const auto [runNames, runLines] = wrappedSheetNames(run, 0.75f);
        table.addRowHeight(sheetNameRowHeight(runLines));
        // A storey count below 1, or no floor at all, counts as one storey, so the total never
        // falls below the number of flights.
        const int32_t storeys = floor ? std::max<int32_t>(1, floor->storeyCount) : 1;
        const int32_t n = int32_t(run.size());
        addSheetTableText(table, runNames, 0, row);
        if (floor) {
            // Start 3 with 4 storeys prints "3-6"; a single storey prints "3" alone.
            const int32_t start = floor->startFloorNumber();
            std::string storeyText = std::to_string(start);
            if (storeys > 1)
                storeyText += "-" + std::to_string(int64_t(start) + storeys - 1);
            addSheetTableText(table, storeyText, 1, row);
            // The range runs from the first storey's top to the last one's: top 9.000, 4 storeys
            // of 3 m give "9.000-18.000".
            const double top = floor->topElevation();
            std::string elevation = sheetDecimals(top, "%.3f");
            if (storeys > 1)
                elevation += "-" + sheetDecimals(top + double(storeys - 1) * double(floor->storeyHeight), "%.3f");
            addSheetTableText(table, elevation, 5, row);
        } else {
            addSheetTableText(table, "", 1, row);
            addSheetTableText(table, "", 5, row);
        }
        addSheetTableText(table, std::to_string(storeys), 2, row);
        addSheetTableText(table, std::to_string(n), 3, row);
        addSheetTableText(table, std::to_string(int64_t(storeys) * n), 4, row);
        ++row;
        // j is at least i + 1, so the loop moves on with every run.
        i = j;
    }
    // Has to come before the block is written, since fitting may change the sizes that the lines
    // and the origin are worked out from.
    fitDxfTableToTexts(table, charHeight, true);
    writeSheetTableBlock(document, table, origin, true);
}

// Works in two passes: the first measures the bars and fills in the texts, the second draws the
// sketches and thereby finds the row heights. The table's own lines and texts are written last,
// when all sizes are known.
void drawBarScheduleTable(subStairStair& flight, DXF_IO& document, Vector3& origin, float charHeight)
{
    DxfTable table;
    for (float w : {144.0f, 108.0f, 180.0f, 1098.0f, 450.0f, 270.0f, 270.0f, 270.0f, 324.0f, 324.0f, 270.0f})
        table.addColumnWidth(w);
    table.rowHeights = {216.0f, 216.0f};
    addSheetTableText(table, "钢筋明细表", 0, 0, 11, 1);
    const char* headers[11] = {"编号",     "数量", "规格", "形状", "钢筋名称", "单根长度\n(mm)", "单根重量\n(kg)",
                               "长度小计\n(mm)", "重量小计\n(kg)", "钢筋总重\n(kg)", "混凝土\n(m3)"};
    for (int c = 0; c < 11; ++c)
        addSheetTableText(table, headers[c], c, 1);

    // A copy, because the filtering and sorting below must not change the flight's prepared data,
    // which the views read as well.
    std::vector<RebarGroupRecord> schedule = flight.drawingData.schedule;
    schedule.erase(std::remove_if(schedule.begin(), schedule.end(), [](const auto& e) { return !e.bar; }),
                   schedule.end());
    // Stable, so entries that compare equal keep their prepared order and the sheet comes out the
    // same each time.
    std::stable_sort(schedule.begin(), schedule.end(), compareScheduleNumbers);
    double total = 0;
    // The texts first, so that the columns are as wide as their texts before the sketches are
    // placed in the shape column.
    std::vector<std::unique_ptr<RebarData>> copies;
    std::vector<int32_t> sketchLines;
    for (size_t k = 0; k < schedule.size(); ++k) {
        const RebarGroupRecord& entry = schedule[k];
        const int row = int(k) + 2;
        // A private copy: measuring and sketching a line caches inside it.
        auto copy = std::make_unique<RebarData>(nullptr, RebarKind::Plain);
        {
            // Held just for the copying; measuring and drawing then work on the copy without
            // blocking other workers that use the bar.
            std::lock_guard guard(entry.bar->mutex);
            copy->copyFrom(*entry.bar);
        }
        copy->rebuildPending = false;
        const int32_t lines = int32_t(copy->shape.lines.size());
        // An index outside the bar's lines falls back to the first line, for example 5 of 3 lines
        // to 0. A bar without lines gets -1: length and weight 0, and no sketch.
        const int32_t line = entry.lineIndex >= 0 && entry.lineIndex < lines ? entry.lineIndex : (lines ? 0 : -1);
        // Rounded to whole millimetres before it is multiplied, so the subtotal agrees with the
        // printed length: 2.3456 m gives 2346, and ten pieces 23460.
        const int64_t single = line >= 0 ? std::llround(double(copy->shapeCaches().lines[size_t(line)].getLength()) * 1000.0) : 0;
        const double weight = line >= 0 ? double(copy->computeWeight(line)) : 0.0;
        addSheetTableText(table, escapeTableCellText(entry.legendCode), 0, row);
        addSheetTableText(table, std::to_string(entry.count), 1, row);
        // Radius in metres to diameter in millimetres: 0.006 × 2000 = 12.
        addSheetTableText(table, rebarGradeSymbolCad(entry.gradeIndex) +
                                     std::to_string(std::llround(double(copy->radius) * 2000.0)),
                          2, row);
        addSheetTableText(table, "", 3, row);
        addSheetTableText(table, escapeTableCellText(entry.scheduleName), 4, row);
        addSheetTableText(table, std::to_string(single), 5, row);
        addSheetTableText(table, sheetDecimals(weight, "%.3f"), 6, row);
        addSheetTableText(table, std::to_string(single * entry.count), 7, row);
        // Weights, unlike lengths, are multiplied unrounded: 0.3334 kg prints as 0.333, but three
        // pieces as 1.000. The total adds up the unrounded values too.
        addSheetTableText(table, sheetDecimals(weight * entry.count, "%.3f"), 8, row);
        total += weight * entry.count;
        // Kept for the second pass. The copies, their line numbers and the schedule must stay
        // index for index in step.
        copies.push_back(std::move(copy));
        sketchLines.push_back(line);
    }
    // Without entries the two cells would span no row: they are left out.
    if (!schedule.empty()) {
        const int n = int(schedule.size());
        addSheetTableText(table, sheetDecimals(total, "%.3f"), 9, 2, 1, n);
        addSheetTableText(table, sheetDecimals(flight.getVolume(), "%.4f"), 10, 2, 1, n);
    }
    // Passes false where the other tables pass true: rowHeights holds just the two heading rows
    // here, the rest follow with the sketches.
    fitDxfTableToTexts(table, charHeight, false);
    // The sketches are drawn in the table block, which begins at the origin; each row as high as
    // its sketch, and never lower than its texts.
    const float textRow = cellSizeForText("0", charHeight * 1.01f).second;
    const float labels = sketchTextHeight.load() * 1000.0f;
    // Labels of 40 in a table with characters of 60 give a factor of 1.5. Labels that are already
    // high enough, or have no height, leave it at 1.
    const float sketchScale = labels > 0.0f && labels < charHeight ? charHeight / labels : 1.0f;
    // Opened before the first sketch, so that the sketches and the table's lines land in the same
    // block and move together.
    document.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), kStairTableLayer, true);
    for (size_t k = 0; k < schedule.size(); ++k) {
        const int row = int(k) + 2;
        const int32_t line = sketchLines[k];
        float height = 180.0f;
        if (line >= 0) {
            // Drawn k times smaller and inserted k times larger: its length labels as high as
            // the table's texts.
            RebarData* bar = copies[k].get();
            // rowTop depends on the heights of the rows above, so the sketches must be drawn in
            // row order, each followed by its addRowHeight.
            height = drawEnlargedSketch(
                document, Vector3(table.columnLeft(3), table.rowTop(row), 0.0f), table.columnWidths[3], 180.0f,
                sketchScale, 0.5f * charHeight, kStairTableLayer, [&](const Vector3& corner, float w, float h) {
                    RebarSketchResult sketch{0.0f, 0.0f};
                    drawFramedRebarSketch(sketch, corner, w, h, 0, bar, line, document, {}, true, false);
                    return sketch.first;
                });
        }
        // A sketch that reports no height gets the usual 180, as does a bar without a line.
        table.addRowHeight(std::max(height > 0.0f ? height : 180.0f, textRow));
    }
    writeDxfTable(table, document);
    document.endBlock();
    float height = 0;
    for (float h : table.rowHeights)
        height += h;
    // Same sum and gap as in writeSheetTableBlock, which cannot be used here because the sketches
    // need the block open before the table is written.
    origin.y -= height + 72.0f;
}

void drawEmbeddedPartTable(subStairStair& flight, DXF_IO& document, Vector3& origin, float charHeight)
{
    DxfTable table;
    // The last column takes what the others leave of the common width: 3708 - 1512 = 2196.
    for (float w : {252.0f, 900.0f, 360.0f, 3708.0f - 252.0f - 900.0f - 360.0f})
        table.addColumnWidth(w);
    table.rowHeights = {216.0f, 216.0f};
    addSheetTableText(table, "预埋件明细表", 0, 0, 4, 1);
    const char* headers[4] = {"编号", "名称", "数量", "备注"};
    for (int c = 0; c < 4; ++c)
        addSheetTableText(table, headers[c], c, 1);
    int row = 2;
    for (const StairEmbeddedPart& part : listStairEmbeddedParts(flight, StairEmbeddedVariant::Sheet)) {
        table.addRowHeight(180.0f);
        addSheetTableText(table, part.code, 0, row);
        addSheetTableText(table, part.name, 1, row);
        addSheetTableText(table, std::to_string(part.count), 2, row);
        // Escaped because it may carry a type name from the ring library; the code and name are
        // fixed texts.
        addSheetTableText(table, escapeTableCellText(part.note), 3, row);
        ++row;
    }
    fitDxfTableToTexts(table, charHeight, true);
    // The origin stays, as no table follows below this one.
    writeSheetTableBlock(document, table, origin, false);
}

}  // namespace

std::string stairConcreteGradeText(int32_t index)
{
    static constexpr const char* kGrades[10] = {"C20", "C25", "C30", "C35", "C40",
                                                "C45", "C50", "C55", ">=60", "未设置"};
    // The position in the array is the stored index, so the order must not change: 2 gives "C30",
    // while -1 and 10 give an empty text.
    return index >= 0 && index < 10 ? kGrades[index] : "";
}

void subStairStair::drawSheetTables(const StairSheetContext& sheet, DXF_IO& document)
{
    // Shared by the tables and moved down by each one drawn except the last. A table that is
    // switched off takes no room, and the next one moves up into its place.
    Vector3 origin(0, 0, 0);
    if (sheet.switches[2])
        drawParameterTables(sheet, *this, document, origin, sheet.tableCharHeight);
    if (sheet.switches[0])
        drawBarScheduleTable(*this, document, origin, sheet.tableCharHeight);
    if (sheet.switches[1])
        drawEmbeddedPartTable(*this, document, origin, sheet.tableCharHeight);
}

}  // namespace zel
