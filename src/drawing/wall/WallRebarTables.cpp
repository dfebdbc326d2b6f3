#include "drawing/wall/WallRebarTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "drawing/wall/WallEmbeddedParts.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/RebarSketch.h"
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
constexpr ScheduleColumn kScheduleColumns[7] = {{"编号", 0.3f},       {"数量", 0.3f},          {"规格", 0.3f},
                                                {"钢筋加工尺寸(mm)", 1.5f}, {"单根重量(Kg)", 0.7f}, {"单根长度(mm)", 0.7f},
                                                {"备注", 1.0f}};
constexpr float kScheduleTextHeight = 60.0f;

// A line's length measured on a copy: the bar is shared with the model and drawing never
// writes to it.
double lineLength(const SingleLine& line)
{
    SingleLine copy = line;
    return double(copy.getLength());
}

double lineWeight(const RebarData& bar, const SingleLine& line)
{
    const float r = std::fabs(line.sweepRadius) >= 1e-6f ? line.sweepRadius : bar.radius;
    return double(RebarData::computeSteelWeight(r, float(lineLength(line))));
}

double trussWeight(const walkingReinforcement& truss)
{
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
    for (const ScheduleColumn& c : kScheduleColumns) {
        drawTableCell(VORN::Vector3(x, position.y, position.z), c.width, 0.3f, 15, c.heading, *document,
                      kScheduleTextHeight, false);
        x += c.width;
    }
    position.x = columnStartX;
    position.y -= 0.3f;
}

std::string trussSpecText(float chordRadius, int64_t trussHeightMm)
{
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
    const double heightMm =
        (double(size.z) - 2.0 * double(mainSetting->protection_Layer_Thickness) - 4.0 * double(hoopRadius)) * 1000.0;
    const int64_t T = std::isfinite(heightMm) ? int64_t(std::llround(heightMm)) : 0;
    std::vector<int64_t> chordKeys;
    for (subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
        const auto* flat = dynamic_cast<const subwall_flat*>(part);
        if (!flat || !flat->wk)
            continue;
        for (const auto& truss : flat->wk->copyWalkingList()) {
            const std::shared_ptr<RebarData>& first = truss->bars[0];
            if (!first)
                continue;
            double length = 0;
            for (const SingleLine& line : first->shape.lines)
                length += lineLength(line);
            const double chordMm = double(first->radius) * 2000.0;
            const int64_t chordKey = std::isfinite(chordMm) ? int64_t(std::llround(chordMm)) : 0;
            // Equal lengths of different chords are different truss bars.
            size_t i = 0;
            for (; i < rows.size(); ++i)
                if (chordKeys[i] == chordKey && std::fabs(double(rows[i].length) - length) <= 0.001)
                    break;
            if (i < rows.size()) {
                ++rows[i].count;
                continue;
            }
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
    if (!document)
        return;
    DXF_IO& doc = *document;
    RebarTableCursor cursor;
    cursor.anchor = anchor;
    cursor.document = &doc;
    float lowestY = 0;
    {
        auto scope = doc.beginBlock("", anchor * 1000.0f, "参数表", true);
        cursor.writeHeader();
        lowestY = cursor.position.y;
        std::string lastCode;
        bool any = false;
        int rowsInColumn = 0;
        for (const RebarGroupRecord& entry : statistics.barRows) {
            if (any && entry.legendCode == lastCode)
                continue;
            any = true;
            lastCode = entry.legendCode;
            if (!entry.bar)
                continue;
            if (rowsInColumn == kRebarRowsPerColumn) {
                // A new column to the left of the previous one, under a repeated heading.
                cursor.columnStartX -= kRebarColumnStep;
                cursor.position = VORN::Vector3(cursor.columnStartX, 0, 0);
                cursor.writeHeader();
                rowsInColumn = 0;
            }
            RebarData& bar = *entry.bar;
            const SingleLine* line = entry.lineIndex >= 0 && size_t(entry.lineIndex) < bar.shape.lines.size()
                                         ? &bar.shape.lines[size_t(entry.lineIndex)]
                                         : nullptr;
            const VORN::Vector3 at = cursor.position;
            RebarSketchResult sketch{0.0f, 0.0f};
            drawFramedRebarSketch(sketch, VORN::Vector3(at.x + 0.9f, at.y, at.z), 1.5f, 0.3f, 2 | 4, &bar,
                                  entry.lineIndex, doc, {}, false, false);
            const float P = std::max(sketch.first, 0.3f);
            drawTableCell(at, 0.3f, P, 2 | 4 | 8, entry.legendCode, doc, kScheduleTextHeight, true);
            drawTableCell(VORN::Vector3(at.x + 0.3f, at.y, at.z), 0.3f, P, 2 | 4, std::to_string(entry.count), doc,
                          kScheduleTextHeight, false);
            // The diameter is cut, not rounded (a 0.01249 radius reads 24); floor with a small
            // allowance so that float radii of whole diameters (0.01 -> 19.9999...) read whole.
            const double diameter = std::floor(double(bar.radius) * 2000.0 + 0.001);
            drawTableCell(VORN::Vector3(at.x + 0.6f, at.y, at.z), 0.3f, P, 2 | 4,
                          rebarGradeSymbolCad(entry.gradeIndex) + roundedText(diameter), doc, kScheduleTextHeight,
                          false);
            const double weight = line ? lineWeight(bar, *line) : 0.0;
            const double length = line ? lineLength(*line) * 1000.0 : 0.0;
            drawTableCell(VORN::Vector3(at.x + 2.4f, at.y, at.z), 0.7f, P, 2 | 4, formatWeight(weight), doc,
                          kScheduleTextHeight, false);
            drawTableCell(VORN::Vector3(at.x + 3.1f, at.y, at.z), 0.7f, P, 2 | 4, roundedText(length), doc,
                          kScheduleTextHeight, false);
            drawTableCell(VORN::Vector3(at.x + 3.8f, at.y, at.z), 1.0f, P, 2 | 4, entry.scheduleName, doc,
                          kScheduleTextHeight, false);
            cursor.position = VORN::Vector3(cursor.columnStartX, at.y - P, at.z);
            lowestY = std::min(lowestY, cursor.position.y);
            ++rowsInColumn;
        }
    }

    const std::vector<TrussBarRow> rows = collectTrussBarRows();
    if (rows.empty())
        return;
    static const float widths[6] = {800, 200, 675, 500, 500, 500};
    static const char* const headings[6] = {"桁架钢筋规格", "道数", "单道长度(mm)", "单根重(kg)", "总长(mm)", "总重(kg)"};
    DxfTable table;
    // Under the lowest row of every schedule column, so that it never overlaps a continuation.
    table.origin = VORN::Vector3(anchor.x, anchor.y + lowestY - 0.03f, anchor.z) * 1000.0f;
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
    writeDxfTable(table, doc);
}

}  // namespace zel
