/*
 * Turns a column into workbook rows and into the entries of its embedded-part list. The rebar
 * detail, statistics and cutting rows each take a new list snapshot of the column and pass it to
 * the beam row writers. Embedded parts go another way: listedParts filters and completes the
 * collected part rows, and both the sheet writer and Column2::listEmbeddedParts read its result,
 * so the two agree on parts, order and counts.
 */
#include "drawing/column/ColumnWorkbookRows.h"

#include <vector>

#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamWorkbookRows.h"
#include "column/Column2.h"
#include "drawing/EmbeddedPartEntry.h"
#include "drawing/column/ColumnBatchingLists.h"
#include "drawing/column/ColumnSheetTables.h"
#include "dxf/RebarLegend.h"
#include "floor/ObjectNames.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

// The part rows of the workbook and the building file: lifting parts counted as the live lifting
// bars with lines, support parts, anchor heads, grout sleeves and the vent hole; no couplers, no
// cable boxes.
struct ListedPart {
    ColumnPartRow row;
    // The code and this name go only into listEmbeddedParts; the sheet shows the number and name
    // held in row.
    int32_t entryCode = 0;
    std::string entryName;
};

std::vector<ListedPart> listedParts(const Column2& column)
{
    std::vector<ListedPart> out;
    for (ColumnPartRow& row : collectColumnPartRows(column)) {
        ListedPart part;
        switch (row.kind) {
        // The collected count is replaced by the number of bars that are not hoops and have lines:
        // of four bars, one a hoop and one without lines, two are counted.
        case ColumnPartKind::LiftingPart: {
            int32_t bars = 0;
            if (column.liftingRings)
                for (const auto& bar : column.liftingRings->copyRebarList(false))
                    bars += bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty() ? 1 : 0;
            // With no such bar the part is left out altogether; the continue acts on the loop over
            // the rows, not on the switch.
            if (bars == 0)
                continue;
            row.count = bars;
            row.number = rebarLegendCode(55, 0).asUTF8();
            part.entryCode = 301;
            part.entryName = row.name;
            break;
        }
        case ColumnPartKind::SupportPart:
            part.entryCode = 302;
            part.entryName = row.name;
            break;
        case ColumnPartKind::DemouldSupportPart:
            part.entryCode = 303;
            part.entryName = row.name;
            break;
        case ColumnPartKind::FormworkPart:
            part.entryCode = 304;
            part.entryName = row.name;
            break;
        case ColumnPartKind::AnchorHead:
        case ColumnPartKind::GroutSleeve:
        case ColumnPartKind::VentHole:
            part.entryCode = 305;
            // The diameter is part of the name here, so parts of one name but different diameters
            // stay apart in the list.
            part.entryName = row.name + " 内径" + std::to_string(row.diameterMm);
            break;
        case ColumnPartKind::Coupler:
        case ColumnPartKind::CableBox:
            continue;
        }
        // The row is moved only after the switch, because the cases above still read its name and
        // diameter.
        part.row = std::move(row);
        out.push_back(std::move(part));
    }
    return out;
}

}  // namespace

bool writeColumnRebarDetail(Column2& column, xl::Sheet& sheet, int& row, int componentCount, std::string floorText,
                            xl::Format* bodyFormat, xl::Format* labelFormat, xl::Book& book,
                            const SketchImageSet* cache, BeamSketchPictures* added)
{
    const BeamSheetSnapshot snapshot = makeColumnListSnapshot(column, false);
    return writeBeamRebarDetailBlock(snapshot, sheet, row, componentCount, floorText, varkonProjectName(), bodyFormat,
                                     labelFormat, book, cache, added, "柱");
}

bool writeColumnStatisticsRow(Column2& column, xl::Sheet& sheet, int row, int serial, xl::Format* bodyFormat,
                              xl::Format* nameFormat)
{
    return writeBeamStatisticsRow(makeColumnListSnapshot(column, false), sheet, row, serial, bodyFormat, nameFormat);
}

bool writeColumnCuttingRows(Column2& column, xl::Sheet& sheet, int& row, int& serial, xl::Format* format,
                            xl::Book& book, const SketchImageSet* cache, BeamSketchPictures* added)
{
    return writeBeamCuttingListRows(makeColumnListSnapshot(column, false), sheet, row, serial, format, format, book, cache,
                                    added);
}

bool writeColumnEmbeddedParts(Column2& column, xl::Sheet& sheet, int& row, int& serial, xl::Format* cellFormat,
                              xl::Format* specFormat)
{
    const int first = row;
    // The name is written before the parts are known, so it appears even for a column without any.
    // If this write is refused, row and serial are unchanged.
    if (!sheet.writeStr(first, 1, makeQualifiedName(column, false), cellFormat))
        return false;
    EmbeddedPartRowContext writer{&sheet, cellFormat, specFormat, row, serial};
    bool ok = true;
    for (const ListedPart& part : listedParts(column)) {
        const ColumnPartRow& r = part.row;
        // The assignment inside the condition keeps the result for the merge and the return value,
        // and the first refused row ends the loop.
        if (!(ok = writer.writeRow(r.number, r.name, r.specText, r.count, "")))
            break;
    }
    // The writer's row is the one after the last written. Starting at 5, three parts leave it at 8
    // and rows 5 to 7 are merged; one part leaves it at 6, and a single cell needs no merge.
    if (ok && writer.row - 1 > first)
        ok = sheet.setMerge(first, writer.row - 1, 1, 1);
    // Handed back after a failure as well, so the caller's counters follow the writer in both
    // cases.
    row = writer.row;
    serial = writer.serial;
    return ok;
}

std::vector<EmbeddedPartEntry> Column2::listEmbeddedParts() const
{
    std::vector<EmbeddedPartEntry> entries;
    // For lifting parts the count is the bar count set by listedParts, not the collected one.
    for (const ListedPart& part : listedParts(*this))
        entries.push_back({part.entryCode, part.entryName, part.row.count, part.row.specText});
    return entries;
}

}  // namespace zel
