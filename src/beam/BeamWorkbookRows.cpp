/*
 * Turns a beam snapshot into workbook rows: one statistics row, the cutting list, the embedded
 * part list or the rebar detail block. The three bar outputs take their rows from one filtered,
 * mark-sorted list and use the same weight formula, so their figures agree. Writers that take the
 * row by reference leave it on the next free row for the following beam. A failed cell write ends
 * the work with false, and cells already written stay in the sheet.
 */
#include "beam/BeamWorkbookRows.h"

#include <algorithm>
#include <cmath>

#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/SketchImageSet.h"
#include "foundation/RebarGrades.h"
#include "rebar/RebarData.h"
#include "foundation/SheetNumbers.h"
#include "vorn/core/Math.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

// Doubles the radius and turns metres into millimetres in one factor: 0.004 gives 8. Rounding
// matters, since a float product just under 8 would be cut to 7.
int diameterOf(const BeamRebarTableRow& row)
{
    return static_cast<int>(std::lround(row.radius * 2000.0f));
}
}  // namespace

// The result points into beam.barRows, so the snapshot must outlive it and its rows must not be
// added to or moved meanwhile. Ring rows (74) are left out.
std::vector<const BeamRebarTableRow*> beamWorkbookBarRows(const BeamSheetSnapshot& beam)
{
    // Each mark is split once, not at every comparison: the order of barRecordLessByMarkText.
    struct Keyed {
        NameNumber mark;
        const BeamRebarTableRow* row;
    };
    // Kept per thread so that its capacity is reused from beam to beam. Clearing first is
    // essential: entries left by the previous call may point into a snapshot that no longer
    // exists.
    thread_local std::vector<Keyed> keyed;
    keyed.clear();
    for (const auto& row : beam.barRows)
        if (row.category != 74 && (row.firstBar || beam.statisticsOnly))  // a statistics snapshot copies no bars
            keyed.push_back({splitNameNumber(row.mark), &row});
    // Stable, so rows with equal marks keep their order in the bar table and the output is
    // repeatable.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.mark.prefix != b.mark.prefix)
            return a.mark.prefix < b.mark.prefix;
        if (a.mark.number != b.mark.number)
            return a.mark.number < b.mark.number;
        return a.mark.suffix < b.mark.suffix;
    });
    std::vector<const BeamRebarTableRow*> rows;
    rows.reserve(keyed.size());
    for (const Keyed& k : keyed)
        rows.push_back(k.row);
    return rows;
}

// The plain counterpart of beamWorkbookBarRows, handing both mark texts to the comparison each
// time. A change to the row filter or the order must be made in both functions.
std::vector<const BeamRebarTableRow*> beamWorkbookBarRowsComparingMarks(const BeamSheetSnapshot& beam)
{
    std::vector<const BeamRebarTableRow*> rows;
    for (const auto& row : beam.barRows)
        if (row.category != 74 && (row.firstBar || beam.statisticsOnly))
            rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
        return barRecordLessByMarkText(a->mark, b->mark);
    });
    return rows;
}

// Weight of a single bar of the row: circular section times length, both in metres, times density
// and factor. The count is not included; callers multiply by it.
float beamUnitBarWeight(const BeamRebarTableRow& row)
{
    return rebarWeightFactor() * rebarSteelDensity() * VORN::Math::PI * row.radius * row.radius * row.lineLength;
}

// False means that the book or sheet refused a write. A missing sketch is no failure: the result
// is true, the cell stays untouched, and only placed tells the cases apart. Picture indices belong
// to a book, so one added map must serve one book only.
bool placeBeamSketchPicture(xl::Sheet& sheet, xl::Book& book, const SketchImageSet* cache, int row, int column,
                            int32_t sketchId, xl::Format* format, BeamSketchPictures* added, bool* placed)
{
    if (placed)
        *placed = false;
    if (sketchId == -1 || !cache)
        return true;
    BeamSketchPictures::Entry entry;
    // Without a map this is an empty iterator that must not be compared; the next condition
    // therefore tests added first.
    const auto known = added ? added->entries.find(sketchId) : std::map<int32_t, BeamSketchPictures::Entry>::iterator();
    if (added && known != added->entries.end()) {
        entry = known->second;
    } else {
        const std::string png = encodeCachedSketchPng(*cache, sketchId, entry.width, entry.height);
        // A picture only with a size: the row height divides by the width.
        if (!png.empty() && entry.width > 0 && entry.height > 0) {
            entry.picture = book.addPicture2(png.data(), static_cast<unsigned>(png.size()));
            if (entry.picture < 0)
                return false;
        }
        // Sketches that gave no picture are remembered too, so repeated rows do not encode them
        // again.
        if (added)
            added->entries[sketchId] = entry;
    }
    const int picture = entry.picture;
    const float width = entry.width, height = entry.height;
    if (picture < 0 || !(width > 0) || !(height > 0))
        return true;
    // The picture is scaled to the column, so the column width has to be set before this call.
    // With 200 pixels and a 400 by 100 sketch, h is 50, the row height 40 unless the default row
    // is higher, and the picture 199 by 49.
    const int w = sheet.colWidthPx(column);
    const float h = float(w) * height / width;
    // Never below the sheet's default row, never above the largest row Excel takes.
    const double rowHeight = std::clamp(double(h) - 10.0, sheet.defaultRowHeight(), 409.0);
    if (!sheet.setRow(row, rowHeight) || !sheet.writeStr(row, column, " ", format) ||
        !sheet.setPicture2(row, column, picture, w - 1, static_cast<int>(h - 1.0f), 1, 1, xl::POSITION_ONLY_MOVE))
        return false;
    if (placed)
        *placed = true;
    return true;
}

bool writeBeamStatisticsRow(const BeamSheetSnapshot& beam, xl::Sheet& sheet, int row, int serial,
                            xl::Format* numberFormat, xl::Format* textFormat)
{
    float barWeight = 0;
    for (const auto* bar : beamWorkbookBarRows(beam))
        barWeight += beamUnitBarWeight(*bar) * float(bar->count);
    // Rounded as the texts of the drawing's tables round them.
    const auto three = [](float value) { return std::round(double(value) * 1000.0) / 1000.0; };
    // The member's weight goes from kilograms to tonnes: 2500 becomes 2.5.
    return sheet.writeNum(row, 0, serial, numberFormat) && sheet.writeStr(row, 1, beam.qualifiedName, textFormat) &&
           sheet.writeNum(row, 2, beam.lengthMm, numberFormat) && sheet.writeNum(row, 3, beam.widthMm, numberFormat) &&
           sheet.writeNum(row, 4, beam.heightMm, numberFormat) &&
           sheet.writeStr(row, 6, concreteGradeName(beam.concreteGrade), numberFormat) &&
           writeStatisticsOverviewFigures(sheet, row, three(beam.volume), three(barWeight), three(beam.weight * 0.001f),
                                          1, numberFormat);
}

// Needs a full snapshot, as a statistics one carries no grades or sketch keys. Row and serial
// advance only after a complete row, so on failure they still name the row that broke off.
bool writeBeamCuttingListRows(const BeamSheetSnapshot& beam, xl::Sheet& sheet, int& row, int& serial,
                              xl::Format* format, xl::Format* /*secondFormat*/, xl::Book& book,
                              const SketchImageSet* cache, BeamSketchPictures* added)
{
    // Levels up to 2, the default 0 included, give "是"; 3 and above give "否".
    const char* seismic = beam.antiEarthquakeLevel <= 2 ? "是" : "否";
    for (const auto* bar : beamWorkbookBarRows(beam)) {
        const float unit = beamUnitBarWeight(*bar);
        // Four bars of 2.5 m make 10 m: column 6 shows 2500 and column 8 shows 10000. The total
        // weight comes from this length, not from the rounded unit weight, so its last digit may
        // differ from count times column 7.
        const float totalLength = float(bar->count) * bar->lineLength;
        const bool written =
            sheet.writeNum(row, 0, serial, format) && sheet.writeNum(row, 1, diameterOf(*bar), format) &&
            sheet.writeStr(row, 2, steelGradeNameOf(bar->grade), format) && sheet.writeStr(row, 3, seismic, format) &&
            placeBeamSketchPicture(sheet, book, cache, row, 4, bar->sketchId, format, added) &&
            sheet.writeNum(row, 5, bar->count, format) &&
            writeWholeCell(sheet, row, 6, double(std::lround(bar->lineLength * 1000.0f)), format) &&
            writeRoundedCell(sheet, row, 7, unit, 3, format) &&
            // The column is headed in millimetres: the total length in whole millimetres.
            writeWholeCell(sheet, row, 8, double(std::lround(double(totalLength) * 1000.0)), format) &&
            writeRoundedCell(sheet, row, 9,
                             rebarWeightFactor() * rebarSteelDensity() * VORN::Math::PI * bar->radius * bar->radius *
                                 totalLength,
                             3, format);
        if (!written)
            return false;
        ++serial;
        ++row;
    }
    return true;
}

// A count of zero uses up neither a row nor a serial number. Column 1 is left free for the member
// name, which the caller writes.
bool EmbeddedPartRowContext::writeRow(const std::string& code, const std::string& name,
                                      const std::string& description, int32_t count, const std::string& remark)
{
    if (count == 0)
        return true;
    if (!sheet->writeNum(row, 0, serial, mainFormat) || !sheet->writeStr(row, 2, code, mainFormat) ||
        !sheet->writeStr(row, 3, name, mainFormat) || !sheet->writeStr(row, 4, description, secondFormat) ||
        !sheet->writeNum(row, 5, count, mainFormat) || !sheet->writeStr(row, 6, remark, mainFormat))
        return false;
    ++row;
    ++serial;
    return true;
}

bool writeBeamEmbeddedPartRows(const BeamSheetSnapshot& beam, xl::Sheet& sheet, int& row, int& serial,
                               xl::Format* mainFormat, xl::Format* secondFormat)
{
    const int first = row;
    EmbeddedPartRowContext context{&sheet, mainFormat, secondFormat, row, serial};
    bool ok = true;
    for (const auto& part : beam.parts)
        if (!(ok = context.writeRow(part.code, part.name, part.description, part.count, "")))
            break;
    // The name is written only if some part produced a row.
    if (ok && context.row > first)
        ok = sheet.writeStr(first, 1, beam.qualifiedName, mainFormat);
    // Three parts from row 5 leave the counter at 8, so rows 5 to 7 are merged; a single row needs
    // no merge.
    if (ok && context.row - 1 > first)
        ok = sheet.setMerge(first, context.row - 1, 1, 1);
    row = context.row;
    serial = context.serial;
    return ok;
}

// Lays out a title row, a header row and then one row per bar line. The title's weight cell is
// filled last, because its sum is known only after the bars.
bool writeBeamRebarDetailBlock(const BeamSheetSnapshot& beam, xl::Sheet& sheet, int& row, int storeys,
                               const std::string& floorRangeText, const std::string& projectName,
                               xl::Format* formatA, xl::Format* formatB, xl::Book& book,
                               const SketchImageSet* cache, BeamSketchPictures* added, const char* memberKind)
{
    const int r = row;
    const std::string& name = beam.qualifiedName;
    if (!sheet.setMerge(r, r, 0, 3) || !sheet.writeStr(r, 0, projectName + "|" + name, formatA) ||
        !sheet.writeStr(r, 4, "构件数量：" + std::to_string(storeys), formatA) || !sheet.setMerge(r, r, 5, 11) ||
        !sheet.writeStr(r, 13, projectName + name, formatA) || !sheet.writeStr(r, 14, name, formatA) ||
        !sheet.writeStr(r, 15, projectName + "/" + floorRangeText, formatA) ||
        !sheet.writeStr(r, 16, memberKind, formatA))
        return false;
    static const char* const headers[12] = {"筋号",   "级别",          "直径",           "钢筋图形",
                                            "计算公式", "根数",          "总根数",         "单长(m)",
                                            "单构件总长(m)", "单构件总重(kg)", "总长(m)", "总重(kg)"};
    for (int c = 0; c < 12; ++c)
        if (!sheet.writeStr(r + 1, c, headers[c], formatB))
            return false;
    row = r + 2;
    float sum = 0;
    // Columns 5, 8 and 9 are for one member, while 6, 10 and 11 are multiplied by storeys: 4 bars
    // of 2.5 m on 3 storeys give 4 and 12 bars, 10 and 30 m.
    for (const auto* bar : beamWorkbookBarRows(beam)) {
        const float L = bar->lineLength;
        const float length = float(bar->count) * L;
        const float w = length * rebarWeightFactor() * rebarSteelDensity() * VORN::Math::PI * bar->radius * bar->radius;
        if (!sheet.writeStr(row, 0, bar->scheduleName, formatB) ||
            !sheet.writeStr(row, 1, steelGradeNameOf(bar->grade), formatB) ||
            !sheet.writeNum(row, 2, diameterOf(*bar), formatA) ||
            !placeBeamSketchPicture(sheet, book, cache, row, 3, bar->sketchId, formatA, added) ||
            !writeWholeCell(sheet, row, 4, double(std::lround(L * 1000.0f)), formatA) ||
            !sheet.writeNum(row, 5, bar->count, formatA) ||
            !sheet.writeNum(row, 6, double(storeys) * bar->count, formatA) ||
            !writeRoundedCell(sheet, row, 7, L, 3, formatA) || !writeRoundedCell(sheet, row, 8, length, 3, formatA) ||
            !writeRoundedCell(sheet, row, 9, w, 3, formatA) ||
            !writeRoundedCell(sheet, row, 10, float(storeys) * length, 3, formatA) ||
            !writeRoundedCell(sheet, row, 11, float(storeys) * w, 3, formatA))
            return false;
        sum += w;
        ++row;
    }
    return sheet.writeStr(r, 5, "本构件钢筋重：" + formatDecimals(sum, 3) + " kg", formatA);
}

}  // namespace zel
