/*
 * Draws a wall's rebar schedule and, beneath it, a table of its truss bars. The schedule takes its
 * rows from wall.statistics.barRows, which must be filled beforehand, and continues in further
 * columns to the left when one is full. RebarTableCursor holds the next row's place relative to
 * the anchor, and the lowest row reached in any column decides where the second table begins.
 * collectTrussBarRows groups the trusses for that table. Positions are kept in model units and
 * multiplied by 1000 when handed to the document.
 */
#include "drawing/wall/WallRebarTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "drawing/wall/WallEmbeddedParts.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/RebarSketch.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

struct ScheduleColumn {
    const char* heading;
    float width;
};
// Widths summing to kRebarScheduleWidth; texts too wide for a column at kRebarTextMinimum take
// more lines.
constexpr ScheduleColumn kScheduleColumns[7] = {{"编号", 0.3f},         {"数量", 0.25f},         {"规格", 0.3f},
                                                {"钢筋加工尺寸(mm)", 1.5f}, {"单根重量(Kg)", 0.45f}, {"单根长度(mm)", 0.45f},
                                                {"备注", 0.75f}};
constexpr float kScheduleTextHeight = 60.0f;

// Left edge of schedule column i from the column's start.
float scheduleColumnLeft(size_t i)
{
    // Column 3, the sketch, starts at 0.3 + 0.25 + 0.3 = 0.85; an index of 7 or more gives the
    // full width, 4.0.
    float x = 0;
    for (size_t k = 0; k < i && k < 7; ++k)
        x += kScheduleColumns[k].width;
    return x;
}

// One schedule cell, its text broken into lines where one line would print too small.
void scheduleCell(const VORN::Vector3& topLeft, size_t column, float height, int borders, const std::string& text,
                  DXF_IO& document)
{
    // The width is in model units but wrapping is measured in drawing units, hence the factor of
    // 1000.
    const float width = kScheduleColumns[column].width;
    drawTableCell(topLeft, width, height, borders, wrapCellText(text, kRebarTextMinimum, width * 1000.0f), document,
                  kScheduleTextHeight, false);
}

// A line's length measured on a copy: the bar is shared with the model and drawing never
// writes to it.
double lineLength(const SingleLine& line)
{
    SingleLine copy = line;
    return double(copy.getLength());
}

double lineWeight(const RebarData& bar, const SingleLine& line)
{
    // A line's own sweep radius wins over the bar's; below 1e-6 it counts as not set.
    const float r = std::fabs(line.sweepRadius) >= 1e-6f ? line.sweepRadius : bar.radius;
    return double(RebarData::computeSteelWeight(r, float(lineLength(line))));
}

double trussWeight(const walkingReinforcement& truss)
{
    // A steel pipe truss computes its own weight. Otherwise the weight is summed over each line of
    // each bar, passing over null bars.
    if (truss.steelPipe)
        return double(const_cast<walkingReinforcement&>(truss).computeWeight(-1));
    double total = 0;
    for (const auto& bar : truss.bars)
        if (bar)
            for (const SingleLine& line : bar->shape.lines)
                total += lineWeight(*bar, line);
    return total;
}

std::string formatWeight(double kilograms)
{
    // A weight that is not finite leaves the cell blank instead of printing "nan" or "inf".
    if (!std::isfinite(kilograms))
        return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", kilograms);
    return buffer;
}

}  // namespace

void RebarTableCursor::writeHeader()
{
    float x = position.x;
    for (size_t i = 0; i < 7; ++i) {
        scheduleCell(VORN::Vector3(x, position.y, position.z), i, 0.3f, 15, kScheduleColumns[i].heading, *document);
        x += kScheduleColumns[i].width;
    }
    // Back to the column's left edge and down by the heading's height, so the next row adjoins it.
    position.x = columnStartX;
    position.y -= 0.3f;
}

std::string trussSpecText(float chordRadius, int64_t trussHeightMm)
{
    // The chord diameter in mm picks the prefix. With a height of 80, radius 0.004 gives "A80",
    // 0.003 gives "6-80" and 0.00325 gives "6.5-80". The tolerances absorb the noise of float
    // radii.
    const double D = double(chordRadius) * 2.0 * 1000.0;
    std::string prefix;
    if (std::fabs(D - 8.0) <= 0.001)
        prefix = "A";
    else if (std::fabs(D - 10.0) <= 0.001)
        prefix = "B";
    else if (std::fabs(D - 12.0) <= 0.001)
        prefix = "E";
    else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, std::fabs(D - std::round(D)) <= 0.00001 ? "%1.0f" : "%1.1f", D);
        prefix = std::string(buffer) + "-";
    }
    return prefix + std::to_string(trussHeightMm);
}

std::vector<TrussBarRow> Wall_prefab3D::collectTrussBarRows() const
{
    std::vector<TrussBarRow> rows;
    if (!mainSetting)
        return rows;
    const float hoopRadius = const_cast<Wall_prefab3D*>(this)->firstPartSetting().hoopRadius;
    // One height serves all trusses of the wall: thickness 0.2, protection layer 0.015 and hoop
    // radius 0.004 give 0.2 - 0.03 - 0.016 = 0.154, so T is 154.
    const double heightMm =
        (double(size.z) - 2.0 * double(mainSetting->protection_Layer_Thickness) - 4.0 * double(hoopRadius)) * 1000.0;
    // llround has no defined result for a value that is not finite, so such a height becomes 0.
    const int64_t T = std::isfinite(heightMm) ? int64_t(std::llround(heightMm)) : 0;
    // Runs parallel to rows: chordKeys[i] belongs to rows[i], so the two must be extended
    // together.
    std::vector<int64_t> chordKeys;
    for (subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
        const auto* flat = dynamic_cast<const subwall_flat*>(part);
        if (!flat || !flat->wk)
            continue;
        for (const auto& truss : flat->wk->copyWalkingList()) {
            const std::shared_ptr<RebarData>& first = truss->bars[0];
            if (!first)
                continue;
            // The length adds up the lines of the truss's first bar only, and that bar's radius
            // stands for the chord.
            double length = 0;
            for (const SingleLine& line : first->shape.lines)
                length += lineLength(line);
            const double chordMm = double(first->radius) * 2000.0;
            const int64_t chordKey = std::isfinite(chordMm) ? int64_t(std::llround(chordMm)) : 0;
            // Equal lengths of different chords are different truss bars.
            size_t i = 0;
            // Trusses share a row when their chords round to the same whole millimetre and their
            // lengths lie within 1 mm of the row's first truss: 3.0 and 3.0005 merge, 3.002 gets a
            // new row.
            for (; i < rows.size(); ++i)
                if (chordKeys[i] == chordKey && std::fabs(double(rows[i].length) - length) <= 0.001)
                    break;
            if (i < rows.size()) {
                ++rows[i].count;
                continue;
            }
            // The first truss of a group supplies length, radius and weight; later ones only raise
            // the count. row.truss is a plain pointer and does not keep the truss alive.
            TrussBarRow row;
            row.count = 1;
            row.length = float(length);
            row.chordRadius = first->radius;
            row.truss = truss.get();
            row.weight = trussWeight(*truss);
            rows.push_back(row);
            chordKeys.push_back(chordKey);
        }
    }
    // Rows can share a spec while differing in length, so repeats are numbered in order of
    // appearance: "A80", "A80-1", "A80-2".
    std::map<std::string, int> seen;
    for (TrussBarRow& row : rows) {
        row.spec = trussSpecText(row.chordRadius, T);
        const int n = seen[row.spec]++;
        if (n > 0)
            row.spec += "-" + std::to_string(n);
    }
    return rows;
}

void Wall_prefab3D::drawRebarTables(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& anchor) const
{
    // No row lies below minus infinity, so here a column ends only at kRebarRowsPerColumn.
    if (document)
        drawWallRebarTables(*this, *document, anchor, -std::numeric_limits<float>::infinity());
}

void drawWallRebarTables(const Wall_prefab3D& wall, DXF_IO& doc, const VORN::Vector3& anchor, float lowestY)
{
    RebarTableCursor cursor;
    cursor.anchor = anchor;
    cursor.document = &doc;
    // Measured from the anchor, like cursor.position, and unscaled; lowestY by contrast is
    // compared after anchor.y has been added.
    float lowestRowY = 0;
    {
        // Everything inside these braces is placed relative to the anchor through this block. The
        // truss table comes after them because it adds the anchor to its origin itself.
        auto scope = doc.beginBlock("", anchor * 1000.0f, "参数表", true);
        cursor.writeHeader();
        lowestRowY = cursor.position.y;
        std::string lastCode;
        bool any = false;
        int rowsInColumn = 0;
        const float sketchLeft = scheduleColumnLeft(3), sketchWidth = kScheduleColumns[3].width;
        for (const RebarGroupRecord& entry : wall.statistics.barRows) {
            // Only neighbouring records are compared, so the records of one code must stand
            // together to give a single row. The any flag keeps the first record from being taken
            // for a repeat.
            if (any && entry.legendCode == lastCode)
                continue;
            any = true;
            lastCode = entry.legendCode;
            if (!entry.bar)
                continue;
            RebarData& bar = *entry.bar;
            // The sketch first, in a block of its own at its larger scale, for the row's height.
            const auto drawSketch = [&](const VORN::Vector3& at) {
                RebarSketchResult sketch{0.0f, 0.0f};
                auto inner = doc.beginBlock("", VORN::Vector3(at.x + sketchLeft, at.y, at.z) * 1000.0f, "参数表", true);
                // The insert enlarges the sketch, so the box sizes passed below are divided by the
                // same scale and come out as sketchWidth by 0.3.
                if (DRW_Insert* insert = inner.insert())
                    insert->xscale = insert->yscale = double(kRebarSketchScale);
                drawFramedRebarSketch(sketch, VORN::Vector3::ZERO, sketchWidth / kRebarSketchScale,
                                      0.3f / kRebarSketchScale, 2 | 4, &bar, entry.lineIndex, doc, {}, false, false);
                // The height returns to schedule units, and a flat sketch still gets a row of 0.3.
                return std::max(sketch.first * kRebarSketchScale, 0.3f);
            };
            // A row that would reach below the lowest line starts a new column: its height is the
            // sketch's, built here without drawing it.
            RebarSketch probe;
            // These sizes, bar and line index must stay the same as in drawSketch, or the column
            // break would be decided on another height than the one drawn.
            buildRebarSketch(probe, VORN::Vector3::ZERO, sketchWidth / kRebarSketchScale, 0.3f / kRebarSketchScale, &bar,
                             entry.lineIndex, {}, false, false, false, 0.12f);
            float P = std::max(probe.height * kRebarSketchScale, 0.3f);
            // The height limit applies only once a column has a row, so an oversized row cannot
            // leave a column with nothing but its heading. Example: anchor.y 0, cursor at -2.7, P
            // 0.5 and lowestY -3 give -3.2, which starts a new column.
            const bool full = rowsInColumn == kRebarRowsPerColumn ||
                              (rowsInColumn > 0 && anchor.y + cursor.position.y - P < lowestY);
            if (full) {
                // A new column to the left of the previous one, under a repeated heading.
                cursor.columnStartX -= kRebarColumnStep;
                // columnStartX has to move first, because writeHeader returns the cursor to it.
                cursor.position = VORN::Vector3(cursor.columnStartX, 0, 0);
                cursor.writeHeader();
                rowsInColumn = 0;
            }
            // An index outside the bar's lines gives null, and the row then shows weight "0.000"
            // and length 0.
            const SingleLine* line = entry.lineIndex >= 0 && size_t(entry.lineIndex) < bar.shape.lines.size()
                                         ? &bar.shape.lines[size_t(entry.lineIndex)]
                                         : nullptr;
            const VORN::Vector3 at = cursor.position;
            // The height actually drawn replaces the estimate, so the row's cells and the next
            // row's position follow the sketch.
            P = drawSketch(at);
            drawTableCell(at, kScheduleColumns[0].width, P, 2 | 4 | 8, entry.legendCode, doc, kScheduleTextHeight, true);
            const auto cellAt = [&](size_t column) {
                return VORN::Vector3(at.x + scheduleColumnLeft(column), at.y, at.z);
            };
            scheduleCell(cellAt(1), 1, P, 2 | 4, std::to_string(entry.count), doc);
            // The diameter is cut, not rounded (a 0.01249 radius reads 24); floor with a small
            // allowance so that float radii of whole diameters (0.01 -> 19.9999...) read whole.
            const double diameter = std::floor(double(bar.radius) * 2000.0 + 0.001);
            scheduleCell(cellAt(2), 2, P, 2 | 4, rebarGradeSymbolCad(entry.gradeIndex) + roundedText(diameter), doc);
            const double weight = line ? lineWeight(bar, *line) : 0.0;
            const double length = line ? lineLength(*line) * 1000.0 : 0.0;
            scheduleCell(cellAt(4), 4, P, 2 | 4, formatWeight(weight), doc);
            scheduleCell(cellAt(5), 5, P, 2 | 4, roundedText(length), doc);
            scheduleCell(cellAt(6), 6, P, 2 | 4, entry.scheduleName, doc);
            cursor.position = VORN::Vector3(cursor.columnStartX, at.y - P, at.z);
            // Taken over all columns, since the last one may be shorter than those before it.
            lowestRowY = std::min(lowestRowY, cursor.position.y);
            ++rowsInColumn;
        }
    }

    const std::vector<TrussBarRow> rows = wall.collectTrussBarRows();
    if (rows.empty())
        return;
    static const float widths[6] = {750, 250, 675, 500, 500, 500};
    static const char* const headings[6] = {"桁架钢筋规格", "道数", "单道长度(mm)", "单根重(kg)", "总长(mm)", "总重(kg)"};
    DxfTable table;
    // Under the lowest row of every schedule column, so that it never overlaps a continuation.
    table.origin = VORN::Vector3(anchor.x, anchor.y + lowestRowY - 0.03f, anchor.z) * 1000.0f;
    // Row 0 is the title across all six columns, row 1 the headings, and data starts at row 2.
    // Each row also needs its own addRowHeight.
    const auto cell = [&](const std::string& text, int column, int row, int span = 1) {
        DxfTable::makeCell(table.cells, DxfCell(text, column, row, span, 1, 5, 0.0f, 20.0f));
    };
    cell("桁架钢筋表", 0, 0, 6);
    table.addRowHeight(125.0f);
    for (int k = 0; k < 6; ++k) {
        cell(headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    table.addRowHeight(125.0f);
    int r = 2;
    for (const TrussBarRow& row : rows) {
        // Rounding comes before multiplying so that the total agrees with the printed single
        // length: 3000.4 mm three times reads 3000 and 9000, not 9001. Weights are multiplied
        // unrounded: 1.2344 three times reads 1.234 and 3.703.
        const double lengthMm = std::round(double(row.length) * 1000.0);
        cell(row.spec, 0, r);
        cell(std::to_string(row.count), 1, r);
        cell(roundedText(lengthMm), 2, r);
        cell(formatWeight(row.weight), 3, r);
        cell(roundedText(lengthMm * row.count), 4, r);
        cell(formatWeight(row.weight * row.count), 5, r);
        table.addRowHeight(125.0f);
        ++r;
    }
    // Wrapping needs all texts and column widths in place, so it runs after the last cell and
    // before the table is written.
    wrapTableTexts(table, kRebarTextMinimum, true);
    writeDxfTable(table, doc);
}

}  // namespace zel
