// The tables of a slab panel detail sheet, stacked top-down in the block the sheet driver opened
// for them: parameters, bars, trusses (here), then embedded parts, component counts, the hole
// legend and the closing note (SlabSheetPartTables.cpp). Sizes are drawing units of the block;
// the cursor is in sheet metres.
#include "drawing/slab/SlabSheetTables.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "beam/BeamListTables.h"
#include "drawing/slab/BarTableRowWriter.h"
#include "drawing/slab/SlabSheetData.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "floor/NameLabels.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// Cells only gather in table.cells here; the table reaches the document in slabTableFinish, once
// its rows and their heights are known. Each draw function fills its rows through this helper, so
// their cells share one format, and moves the cursor down by the height of what it adds, which is
// where the next table starts. The row span is fixed at 1; only columns are merged, as for titles
// and the total label.
void slabTableCell(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(text, column, row, columnSpan, 1, 5, 0.0f, 20.0f));
}

// Rounds instead of truncating because the metres often come from floats: 0.7f widens to
// 0.699999988, which would truncate to 699 but rounds to 700.
long slabMm(double metres) { return std::lround(metres * 1000.0); }

// Title in row 0 over every column, the headers in row 1; the header row's height.
float slabTableHead(DxfTable& table, const char* title, const std::vector<std::string>& headers,
                    const std::vector<float>& widths, const SlabSheetData& sheet)
{
    // The title spans as many columns as there are headers, so the header list and the width list
    // of a table must have the same length.
    slabTableCell(table, title, 0, 0, int(headers.size()));
    for (size_t k = 0; k < headers.size(); ++k)
        slabTableCell(table, headers[k], int(k), 1);
    return slabHeadingRowHeight(headers, widths, sheet);
}

// Heights must hold one entry per row, in row order, so whoever adds a row also pushes its height.
// The widths and heights go into the table before the texts are wrapped and the table is written.
void slabTableFinish(DxfTable& table, const std::vector<float>& widths, const std::vector<float>& heights,
                     DXF_IO& document, const SlabSheetData& sheet)
{
    for (float w : widths)
        table.addColumnWidth(w);
    for (float h : heights)
        table.addRowHeight(h);
    wrapTableTexts(table, sheet.tableTextMinimum);
    writeDxfTable(table, document);
}

}  // namespace

// Wraps each heading to its own column and lets the one with the most lines set the height. With a
// smallest text of 50 and two lines the block is 50 x (1 + 5/3) x 1.2 = 160, which rounds up to
// 175; with a text of 30 it is 96, and the row stays at 125.
float slabHeadingRowHeight(const std::vector<std::string>& headings, const std::vector<float>& widths,
                           const SlabSheetData& sheet)
{
    int lines = 1;
    // Stops at the shorter of the two lists, so a heading without a width is not measured.
    for (size_t k = 0; k < headings.size() && k < widths.size(); ++k) {
        const std::string wrapped = wrapCellText(headings[k], sheet.tableTextMinimum, widths[k]);
        int n = 1;
        // Each \P in the wrapped text is one line break, so n ends at the breaks plus one; the
        // search resumes two characters on, past the mark just found.
        for (size_t at = wrapped.find("\\P"); at != std::string::npos; at = wrapped.find("\\P", at + 2))
            ++n;
        lines = std::max(lines, n);
    }
    if (lines == 1)
        return 125.0f;
    // The lines as readers space them (5/3 of the height apart), a tenth of their block free above
    // and below, in steps of 25.
    const float block = sheet.tableTextMinimum * (1.0f + 5.0f / 3.0f * float(lines - 1)) * 1.2f;
    return std::max(125.0f, std::ceil(block / 25.0f) * 25.0f);
}

SlabNamesText slabGroupNamesText(const std::vector<BaseObject*>& group, size_t first, size_t end,
                                 const std::string& drawingNumber, bool extraTableBeyond9, float width,
                                 float charWidth)
{
    // The end is clamped first and the start then against the clamped end, so a range beyond the
    // group becomes an empty run instead of an invalid one.
    end = std::min(end, group.size());
    first = std::min(first, end);
    const std::vector<std::string> names = collectQualifiedNames(group, int(first), int(end));
    // Counts the collected names, not the panels in the range.
    if (names.size() >= 10 && extraTableBeyond9)
        return {"详见表 " + drawingNumber + "底板编号", 1};
    auto [text, lines] = wrapTextToWidth(names, width, charWidth, 0.75f);
    // At least one line is reported even for an empty run, so a row height multiplied by it cannot
    // become zero.
    return {std::move(text), std::max(1, lines)};
}

// Lists the widths between neighbouring split lines along x. For an outline from 0 to 3.2 m split
// at 1.0 and 2.5 the result is "1000mm+1500mm+700mm"; without split lines it is the full width
// alone. Each piece is rounded by itself, so three pieces of 1000.4 mm print as 1000 each although
// the whole rounds to 3001.
std::string slabPieceSizesText(const subPlate& panel)
{
    VORN::Vector3 max, min;
    {
        auto* self = const_cast<subPlate*>(&panel);
        // Taking the lock needs a non-const object, hence the cast. It covers only the reading of
        // the bounds and is released before the split lines are fetched.
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        panel.activeOutline().getBounds(max, min);
    }
    // Inverted bounds mean there is no extent to divide, and the cell stays blank.
    if (min.x > max.x)
        return {};
    std::vector<float> xs{min.x, max.x};
    // Each split goes in just before max.x, so the outline's ends stay first and last. Nothing is
    // sorted: the split lines must come in ascending x, or a piece would get a negative size. Only
    // the first point's x is read, so a line counts as vertical.
    for (const auto& [a, b] : panel.pieceSplitLines())
        xs.insert(xs.end() - 1, a.x);
    std::string text;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        if (i)
            text += "+";
        text += std::to_string(slabMm(double(xs[i + 1]) - double(xs[i]))) + "mm";
    }
    return text;
}

void drawSlabParameterTable(subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const std::string& drawingNumber,
                            const SlabSheetData& sheet)
{
    const auto settings = panel.effectivePlateSetting();
    const bool kind2 = settings->slabType == 2;
    const ExportDxfParm options = document.exportOptions ? *document.exportOptions : ExportDxfParm{};
    DxfTable table;
    // Both sets add up to 3175, the common table width; widening one column means narrowing
    // another.
    const std::vector<float> widths = kind2 ? std::vector<float>{995, 460, 460, 400, 860}
                                            : std::vector<float>{995, 460, 460, 400, 460, 400};
    std::vector<float> heights{125, 125, 125};
    if (kind2)
        heights[1] = slabTableHead(table, "底板参数表",
                                   {"底板编号", "实际板跨(mm)", "实际板宽(mm)", "垫块个数", "拼板尺寸"}, widths, sheet);
    else
        heights[1] = slabTableHead(table, "底板参数表",
                                   {"底板编号", "实际板跨(mm)", "实际板宽(mm)", "板厚(mm)", "混凝土体积(m3)", "底板自重(t)"},
                                   widths, sheet);

    // The names cover the whole group while the figures beside them come from this one panel and
    // the sheet's outline box, so the row speaks for all the panels named.
    const SlabNamesText names =
        slabGroupNamesText(sheet.group, 0, sheet.group.size(), drawingNumber, options.extraTableBeyond9);
    slabTableCell(table, names.text, 0, 2);
    // The table's height in metres, kept in step with heights, which is in drawing units: three
    // rows of 125 give 0.375. With three lines of names and a heading row of 175, h is 0.375 +
    // 0.25 + 0.05 = 0.675, matching 125 + 175 + 375.
    float h = 0.375f;
    if (names.lines >= 2) {
        heights[2] = 125.0f * float(names.lines);
        h = 0.375f + 0.125f * float(names.lines - 1);
    }
    h += (heights[1] - 125.0f) / 1000.0f;
    cursor.y -= h;

    const auto& box = sheet.outlineBox;  // min x, max y, max x, min y
    slabTableCell(table, std::to_string(slabMm(double(box[2]) - double(box[0]))), 1, 2);
    slabTableCell(table, std::to_string(slabMm(double(box[1]) - double(box[3]))), 2, 2);
    if (kind2) {
        slabTableCell(table, std::to_string(panel.tcPieceCount()), 3, 2);
        slabTableCell(table, slabPieceSizesText(panel), 4, 2);
    } else {
        // Panel and topping thickness stay separate in the cell: 0.06 and 0.07 m print as "60+70".
        slabTableCell(table,
                      std::to_string(slabMm(settings->panelThickness)) + "+" +
                          std::to_string(slabMm(settings->toppingThickness)),
                      3, 2);
        // Volume and weight must be asked with the same two hole options, otherwise the two
        // columns would describe different bodies.
        slabTableCell(table, formatDecimals(panel.getVolume(options.areaVolumeIncludeHole, options.volumeExceptHole300), 3),
                      4, 2);
        slabTableCell(table,
                      formatDecimals(float(double(panel.getWeight(options.areaVolumeIncludeHole,
                                                                  options.volumeExceptHole300)) *
                                           0.001),
                                     3),
                      5, 2);
    }
    slabTableFinish(table, widths, heights, document, sheet);
}

void drawSlabBarTable(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet)
{
    const auto settings = panel.effectivePlateSetting();
    const bool kind2 = settings->slabType == 2;
    const ExportDxfParm options = document.exportOptions ? *document.exportOptions : ExportDxfParm{};
    const std::vector<float> widths = kind2 ? std::vector<float>{325, 250, 1400, 375, 325, 250, 250}
                                            : std::vector<float>{325, 250, 1650, 375, 325, 250};
    // The last column of either layout. It also serves as the span of the total label, which fills
    // all the columns before it.
    const int weightColumn = kind2 ? 6 : 5;
    std::vector<float> heights{125, 125};
    DxfTable table;
    // The origin is taken before the cursor moves; from here on the cursor follows the rows inside
    // the table.
    table.setPosition(cursor * 1000.0f);
    if (kind2)
        heights[1] = slabTableHead(table, "底板钢筋表",
                                   {"钢筋编号", "钢筋规格", "加工尺寸", "单根长(mm)", "总长(mm)", "单重(kg)", "总重(kg)"},
                                   widths, sheet);
    else
        heights[1] = slabTableHead(table, "底板钢筋表",
                                   {"钢筋编号", "钢筋规格", "加工尺寸", "单根长(mm)", "总长(mm)", "总重(kg)"}, widths, sheet);
    // The cursor has to pass the title and heading rows before any bar row, because sketches are
    // drawn at the cursor and not placed by the table.
    cursor.y -= 0.125f;
    cursor.y -= heights[1] / 1000.0f;
    int row = 2;
    double total = 0;

    BarTableRowWriter writer(panel, document, table, widths, heights, row, total, kind2);
    // Each call is a full pass over the statistics, so the order of the calls sets the order of
    // the groups, and kinds within one call keep their statistics order. Entries of kinds 0, 5, 1,
    // 3 come out as 1, 0, 5, 3. Kind 9 is handled below and kind 8 in the truss table.
    const auto rowsOf = [&](std::initializer_list<int> kinds) {
        for (const PanelRebarRow& entry : sheet.statistics)
            if (std::find(kinds.begin(), kinds.end(), entry.kind) != kinds.end())
                writer.writeRow(cursor, entry);
    };
    rowsOf({1});
    rowsOf({0});
    rowsOf({3, 5, 6, 7});
    rowsOf({4});

    // The lifting reinforcement: ring reinforcement while rings are in use, else the bars at the
    // truss lifting points.
    const bool rings = panel.liftingBars && settings->createHandRings;
    // Writes at most one row: the first kind 9 entry with a count, after which the loop ends.
    for (const PanelRebarRow& entry : sheet.statistics) {
        if (entry.kind != 9 || entry.count == 0)
            continue;
        // The option hides rings only; bars at the truss lifting points are still listed when it
        // is set.
        if (rings && options.bottomRebarTableHidesRings)
            break;
        const int N = entry.count;
        const float r = entry.diameter / 2, L = entry.length;
        const float w = RebarData::computeSteelWeight(r, L);
        // The 200 must agree with the 0.2 m given to the sketch and taken off the cursor below.
        heights.push_back(200);
        slabTableCell(table, entry.name, 0, row);
        slabTableCell(table,
                      std::to_string(N) + rebarGradeSymbolScene(settings->steelGradeIndex) +
                          std::to_string(std::lround(double(r) * 2000.0)),
                      1, row);
        // The sketch starts at the third column, past the first two widths of 325 and 250, and
        // must be drawn before the cursor leaves this row.
        RebarSketchResult sketch{0, 0};
        // Within its column: the bar rows' sketch width for a kind-2 panel's narrower column.
        drawSimpleRebarSketch(sketch, VORN::Vector3(cursor.x + 0.325f + 0.25f, cursor.y, cursor.z), document,
                              kind2 ? 1.45f : 1.65f, 0.2f, 0.0f, L);
        const long length = slabMm(L);
        slabTableCell(table, std::to_string(length), 3, row);
        // Uses the rounded length, so the printed total is exactly the printed single length times
        // the count. The weights multiply the unrounded value: 1.2344 kg for 10 bars prints 1.234
        // and 12.344.
        slabTableCell(table, std::to_string(length * N), 4, row);
        if (kind2)
            slabTableCell(table, formatDecimals(w, 3), 5, row);
        slabTableCell(table, formatDecimals(float(double(w) * N), 3), weightColumn, row);
        total += double(w) * N;
        ++row;
        cursor.y -= 0.2f;
        break;
    }

    // The total row is written even when no bar row precedes it.
    heights.push_back(125);
    slabTableCell(table, "合计", 0, row, weightColumn);
    slabTableCell(table, formatDecimals(float(total), 3), weightColumn, row);
    cursor.y -= 0.125f;
    slabTableFinish(table, widths, heights, document, sheet);
}

void drawSlabTrussTable(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet)
{
    const auto settings = panel.effectivePlateSetting();
    const std::vector<float> widths{800, 200, 675, 500, 500, 500};
    std::vector<float> heights{125, 125};
    DxfTable table;
    table.setPosition(cursor * 1000.0f);
    heights[1] = slabTableHead(table, "桁架钢筋表",
                               {"桁架钢筋规格", "道数", "单道长度(mm)", "单根重(kg)", "总长(mm)", "总重(kg)"}, widths, sheet);
    cursor.y -= 0.125f;
    cursor.y -= heights[1] / 1000.0f;
    int row = 2;
    for (const PanelRebarRow& entry : sheet.statistics) {
        if (entry.kind != 8 || !entry.trussBar || entry.count == 0)
            continue;
        // A copy of the sheet's own: bringing the geometry up to date never touches the model.
        auto truss = std::make_shared<walkingReinforcement>();
        {
            // The source bar is locked only while it is copied; the geometry, lengths and weight
            // are then worked out on the copy without holding its lock.
            std::lock_guard lock(entry.trussBar->mutex);
            truss->copyFrom(*entry.trussBar);
        }
        // Has to run before bars[0], the lengths and the weight are read from the copy.
        truss->updateGeometry();
        // Skipped before row, heights or cursor change, so the table shows no gap.
        if (!truss->bars[0])
            continue;
        const int N = entry.count, i = entry.lineIndex;
        std::string name = entry.name;
        if (truss->steelPipe) {
            // Points into settings, which stays alive for the whole function. The name is rebuilt
            // from the looked-up diameters: 0.03 and 0.006 m give "钢管直径30,腹筋直径6".
            const std::string* girderName = &settings->trussSpecName;
            name = "钢管直径" +
                   std::to_string(slabMm(lookupWalkingChordDiameterA(truss->typeIndex, girderName, true))) +
                   ",腹筋直径" + std::to_string(slabMm(lookupWalkingWebDiameter(truss->typeIndex, girderName, true)));
        }
        const std::string lengthText = truss->lengthCompositionText(i);
        const long length = slabMm(truss->computeLength(i));
        const float w = truss->computeWeight(i);
        slabTableCell(table, name, 0, row);
        slabTableCell(table, std::to_string(N), 1, row);
        slabTableCell(table, lengthText, 2, row);
        slabTableCell(table, formatDecimals(w, 3), 3, row);
        slabTableCell(table, std::to_string(length * N), 4, row);
        slabTableCell(table, formatDecimals(float(double(w) * N), 3), 5, row);
        // A line break in the length text needs the taller row; the height and the cursor step
        // must use the same choice.
        const bool twoLines = lengthText.find("\\P") != std::string::npos;
        heights.push_back(twoLines ? 200 : 125);
        cursor.y -= twoLines ? 0.2f : 0.125f;
        ++row;
    }
    slabTableFinish(table, widths, heights, document, sheet);
}

void subPlate::drawSheetTables(DXF_IO& document, VORN::Vector3& cursor, const std::string& drawingNumber,
                               const SlabSheetData& sheet) const
{
    auto& panel = const_cast<subPlate&>(*this);  // volume and weight read the panel under its lock
    const ExportDxfParm options = document.exportOptions ? *document.exportOptions : ExportDxfParm{};
    // Only y is reset; x and z stay as the caller set them, so the stack starts at the top of the
    // block.
    cursor.y = 0;
    if (sheet.switches[0])
        drawSlabParameterTable(panel, document, cursor, drawingNumber, sheet);
    // The gap belongs to the table below it, so a table switched off leaves none. After a
    // parameter table of 0.375 m the bar table starts at y = -0.405.
    if (sheet.switches[1]) {
        cursor.y -= 0.03f;
        drawSlabBarTable(*this, document, cursor, sheet);
    }
    if (sheet.switches[2]) {
        cursor.y -= 0.03f;
        drawSlabTrussTable(*this, document, cursor, sheet);
    }
    // No gap is taken here, since the parts table may draw nothing.
    if (sheet.switches[3])
        drawSlabPartsTable(*this, document, cursor, sheet);
    // Needs both the sheet's switch and the export option.
    if (sheet.switches[4] && options.exportComponentTable)
        drawSlabCountTable(*this, document, cursor, drawingNumber, sheet);
    if (sheet.switches[5])
        drawSlabHoleLegend(*this, document, cursor, sheet);
    // Has no switch: the note closes the sheet even when all the tables are off.
    drawSlabSheetNote(*this, document, cursor, sheet);
}

}  // namespace zel
