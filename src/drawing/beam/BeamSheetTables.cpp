// The tables of a beam's detail sheet, from the sheet snapshot: parameters with the count per
// floor, the bar schedule with a sketch per row, and the embedded parts with their symbols. Each
// table group is a block of its own on "PC-表格线", one below the other.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/RebarSketch.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/NameLabels.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Vector3;

namespace {

// Adds a text cell one row high. The column comes before the row, both counted from 0, and
// columnSpan widens the cell to the right.
void beamTableCell(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(text, column, row, columnSpan, 1, 5, 0.0f, 20.0f));
}

// Rounds to fixed decimals, so 2.5 with three decimals gives "2.500". snprintf limits the text to
// the buffer and ends it in any case.
std::string beamTableDecimals(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace

float beamNameRowHeight(int lines)
{
    return lines < 2 ? 180.0f : float((double(lines) * 0.5 + 1.0) * 180.0);
}

// First and last storey of a run: first 3 with count 4 gives "3-6", while a count of 1 or less
// gives "3".
std::string beamStoreyText(int32_t first, int32_t count)
{
    std::string text = std::to_string(first);
    // Added in 64 bits, so that a large first storey cannot overflow.
    if (count > 1)
        text += "-" + std::to_string(int64_t(first) + count - 1);
    return text;
}

// Goes from the top of the first storey to the top of the last one, which lies count - 1 storey
// heights higher: top 3, height 2.5 and count 3 give "3.000-8.000".
std::string beamElevationText(float top, float storeyHeight, int32_t count)
{
    std::string text = beamTableDecimals(top, 3);
    if (count > 1)
        text += "-" + beamTableDecimals(double(top) + double(count - 1) * double(storeyHeight), 3);
    return text;
}

// Builds two parts in one table: the beam's values in rows 0 to 2 and, after a narrow empty row,
// the count per floor from row 4 on. Row heights are appended, so each row adds exactly one, in
// row order.
DxfTable buildBeamParameterTable(const BeamSheetContext& context, float charHeight)
{
    const BeamSheetDrawingData& data = context.data();
    static const float widths[7] = {813.6f, 381.6f, 381.6f, 381.6f, 360.0f, 360.0f, 381.6f};
    static const char* const headings[7] = {"梁编号", "长(mm)", "宽(mm)", "高(mm)", "砼体积\n(m3)", "砼强度",
                                            "总重量(t)"};
    // At a character height of their own the headings with units take two lines.
    static const char* const narrowHeadings[7] = {"梁编号", "长\n(mm)", "宽\n(mm)", "高\n(mm)", "砼体积\n(m3)",
                                                  "砼强度", "总重量\n(t)"};
    // Zero, negative, infinite and NaN heights keep the fixed widths and the shorter headings.
    const bool fitted = charHeight > 0.0f && std::isfinite(charHeight);
    DxfTable table;
    beamTableCell(table, "总体参数表", 0, 0, 7);
    table.addRowHeight(216.0f);
    for (int k = 0; k < 7; ++k) {
        beamTableCell(table, fitted ? narrowHeadings[k] : headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    table.addRowHeight(216.0f);

    std::vector<std::string> names;
    // Repeated names are listed once, in the order of their first member.
    for (const BeamSheetMember& m : data.members)
        if (std::find(names.begin(), names.end(), m.qualifiedName) == names.end())
            names.push_back(m.qualifiedName);
    const auto [nameText, lines] = wrapTextToWidth(names, 813.6f, 60.0f, 0.7f);
    beamTableCell(table, nameText, 0, 2);
    // Stays zero without a mesh or with null bounds, so the three sizes are then printed as 0.
    VORN::Vector3 half = VORN::Vector3::ZERO;
    if (data.bodyMesh && !data.bodyMesh->getBounds().isNull())
        half = data.bodyMesh->getBounds().getHalfSize();
    // Length, width and height come from x, z and y in this order. Half sizes of (1.5, 0.3, 0.1)
    // in metres print as 3000, 200 and 600 mm.
    beamTableCell(table, std::to_string(std::lround(half.x * 2.0f * 1000.0f)), 1, 2);
    beamTableCell(table, std::to_string(std::lround(half.z * 2.0f * 1000.0f)), 2, 2);
    beamTableCell(table, std::to_string(std::lround(half.y * 2.0f * 1000.0f)), 3, 2);
    beamTableCell(table, beamTableDecimals(data.concreteVolume, 4), 4, 2);
    beamTableCell(table, concreteGradeName(data.concreteGrade), 5, 2);
    // The weight is held in kilograms and printed in tonnes: 2350 gives "2.350".
    beamTableCell(table, beamTableDecimals(double(data.weight) * 0.001, 3), 6, 2);
    table.addRowHeight(beamNameRowHeight(lines));

    beamTableCell(table, "", 0, 3, 7);
    table.addRowHeight(36.0f);
    beamTableCell(table, "构件数量统计表", 0, 4, 7);
    table.addRowHeight(216.0f);
    static const char* const countHeadings[5] = {"梁编号", "所在楼层", "层数", "件数/层", "标高段"};
    // The count part uses the first five of the seven columns; the other two get no cells here.
    for (int k = 0; k < 5; ++k)
        beamTableCell(table, countHeadings[k], k, 5);
    table.addRowHeight(180.0f);

    int row = 6;
    const auto& members = data.members;
    // Groups neighbouring members of the same floor into one row. Members are not sorted here, so
    // floors A, A, B, A give three rows with the counts 2, 1 and 1.
    for (size_t first = 0; first < members.size();) {
        size_t end = first + 1;
        // hasFloor is compared as well, so that a member without a floor does not join a floor
        // that happens to have the same id.
        while (end < members.size() && members[end].hasFloor == members[first].hasFloor &&
               members[end].floorId == members[first].floorId)
            ++end;
        std::vector<std::string> runNames;
        for (size_t i = first; i < end; ++i)
            if (std::find(runNames.begin(), runNames.end(), members[i].qualifiedName) == runNames.end())
                runNames.push_back(members[i].qualifiedName);
        const auto [runText, runLines] = wrapTextToWidth(runNames, 813.6f, 60.0f, 0.75f);
        beamTableCell(table, runText, 0, row);
        const BeamSheetMember& m = members[first];
        // A run without a floor leaves out the storey, number and elevation cells but still gets
        // its names and its count.
        if (m.hasFloor) {
            beamTableCell(table, beamStoreyText(m.startStorey, m.storeyCount), 1, row);
            beamTableCell(table, std::to_string(m.storeyCount), 2, row);
            beamTableCell(table, beamElevationText(m.topElevation, m.storeyHeight, m.storeyCount), 4, row);
        }
        // Counts the members of the run, not the names: two members with the same name show one
        // name and a count of 2.
        beamTableCell(table, std::to_string(end - first), 3, row);
        table.addRowHeight(beamNameRowHeight(runLines));
        ++row;
        first = end;
    }
    // Comes last, because the fitting needs all texts and row heights to be in the table.
    if (fitted)
        fitDxfTableToTexts(table, charHeight, true);
    return table;
}

// Works in two passes: the first fills the texts and copies the bars, the second draws the
// sketches and appends the height of each data row. Without a document the shape column stays
// empty; without a snapshot only title and headings are returned.
DxfTable buildBeamBarScheduleTable(const BeamSheetContext& context, DXF_IO* document, float charHeight)
{
    static const float widths[10] = {144, 108, 180, 720, 450, 270, 270, 270, 324, 324};
    static const char* const headings[10] = {"编号",           "数量",           "规格",
                                             "形状",           "钢筋名称",       "单根长度\n(mm)",
                                             "单根重量\n(kg)", "长度小计\n(mm)", "重量小计\n(kg)",
                                             "钢筋总重\n(kg)"};
    // At a character height of their own the long headings take more lines, so that their
    // columns stay narrow.
    static const char* const narrowHeadings[10] = {"编号",           "数量",           "规格",
                                                   "形状",           "钢筋\n名称",     "单根\n长度\n(mm)",
                                                   "单根\n重量\n(kg)", "长度\n小计\n(mm)", "重量\n小计\n(kg)",
                                                   "钢筋\n总重\n(kg)"};
    const bool fitted = charHeight > 0.0f && std::isfinite(charHeight);
    DxfTable table;
    beamTableCell(table, "钢筋明细表", 0, 0, 10);
    table.addRowHeight(216.0f);
    for (int k = 0; k < 10; ++k) {
        beamTableCell(table, fitted ? narrowHeadings[k] : headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    table.addRowHeight(216.0f);
    if (!context.snapshot)
        return table;

    // Pointers into the snapshot, so sorting leaves its rows as they are. Rows of category 74 and
    // rows without a bar are left out of the table and of the total weight.
    std::vector<const BeamRebarTableRow*> rows;
    for (const BeamRebarTableRow& r : context.snapshot->barRows)
        if (r.category != 74 && r.firstBar)
            rows.push_back(&r);
    // Stable, so rows whose marks compare equal keep the order of the snapshot.
    std::stable_sort(rows.begin(), rows.end(), [](const BeamRebarTableRow* a, const BeamRebarTableRow* b) {
        return barRecordLessByMarkText(a->mark, b->mark);
    });
    // Left empty without a document; the second pass tests it before drawing.
    const BeamSketchDrawer sketch = document ? documentSketchDrawer(*document) : BeamSketchDrawer{};
    // The texts first: with a character height given, the columns are widened to their texts
    // before the sketches are placed in the shape column.
    std::vector<std::unique_ptr<RebarData>> bars;
    int row = 2;
    double total = 0;
    for (const BeamRebarTableRow* r : rows) {
        // The sketch and the weight measure the line, which caches in it: a private copy.
        auto bar = std::make_unique<RebarData>(nullptr, r->firstBar->kindFlag);
        bar->copyFrom(*r->firstBar);
        // Cleared after the copy, so that it ends false whatever copyFrom leaves in it.
        bar->rebuildPending = false;
        const int32_t line = r->lineIndex;
        float length = 0;
        // A line index outside the bar's shape gives a length of 0 instead of a read past the
        // list.
        if (line >= 0 && size_t(line) < bar->shape.lines.size())
            length = bar->shapeCaches().lines[size_t(line)].getLength();
        const int64_t lengthMm = std::lround(double(length) * 1000.0);
        const float weight = bar->computeWeight(line);
        beamTableCell(table, r->mark, 0, row);
        beamTableCell(table, std::to_string(r->count), 1, row);
        beamTableCell(table, beamBarSizeText(r->grade, r->radius), 2, row);
        beamTableCell(table, "", 3, row);
        beamTableCell(table, r->scheduleName, 4, row);
        beamTableCell(table, std::to_string(lengthMm), 5, row);
        beamTableCell(table, beamTableDecimals(weight, 3), 6, row);
        // Multiplies the rounded length, so the subtotal agrees with the printed one: 1234.6 mm
        // prints as 1235, and four bars as 4940.
        beamTableCell(table, std::to_string(lengthMm * r->count), 7, row);
        // Uses the unrounded weight, unlike the length: 0.3336 kg prints as 0.334, but three bars
        // as 1.001. The total adds these unrounded subtotals too.
        const double subtotal = double(weight) * r->count;
        beamTableCell(table, beamTableDecimals(subtotal, 3), 8, row);
        total += subtotal;
        // Keeps bars[k] matching rows[k], which the second pass relies on; a row skipped in this
        // loop would shift all later sketches.
        bars.push_back(std::move(bar));
        ++row;
    }
    // The total spans the data rows; a schedule without rows has no total cell (a span of 0
    // would make the table invalid).
    if (row > 2)
        DxfTable::makeCell(table.cells, DxfCell(beamTableDecimals(total, 3), 9, 2, 1, row - 2, 5, 0.0f, 20.0f));
    // Runs after all texts, the total included, and before columnLeft and rowTop are read, since
    // it can move the columns.
    const FittedScheduleRows measures = fitted ? fitDxfScheduleToTexts(table, charHeight) : FittedScheduleRows{};
    const float textRow = measures.textRow, sketchScale = measures.sketchScale;
    // rowTop(r) depends on the heights of the rows above, so each round has to append one height
    // before the next starts; the fitted branch does so before its continue.
    for (size_t k = 0; k < rows.size(); ++k) {
        const int r = int(k) + 2;
        const int32_t line = rows[k]->lineIndex;
        RebarData* bar = bars[k].get();
        float height = 0.18f;
        if (sketch && fitted && document) {
            // Drawn smaller and inserted larger: its length labels as high as the texts.
            const float rowHeight = drawEnlargedSketch(
                *document, Vector3(table.columnLeft(3), table.rowTop(r), 0), table.columnWidths[3], 180.0f,
                sketchScale, 0.5f * charHeight, "PC-表格线",
                [&](const Vector3& corner, float w, float h) { return sketch(corner, w, h, bar, line); });
            table.addRowHeight(std::max(rowHeight, textRow));
            continue;
        }
        if (sketch) {
            // The sketch works in metres and the table in millimetres; 0.72 by 0.18 is the
            // unfitted shape column of 720 with a row of 180.
            const Vector3 corner(table.columnLeft(3) * 0.001f, table.rowTop(r) * 0.001f, 0);
            height = std::max(height, sketch(corner, 0.72f, 0.18f, bar, line));
        }
        // The row grows with a taller sketch: a returned 0.25 gives a height of 250, and no row is
        // lower than its texts need.
        table.addRowHeight(std::max(height * 1000.0f, textRow));
    }
    return table;
}

// One row per part, with a symbol for three of the part names. The symbols are inserted into the
// document while the table is built, so the caller has to have the target block open already.
DxfTable buildBeamPartTable(const BeamSheetContext& context, DXF_IO* document, float charHeight)
{
    DxfTable table;
    beamTableCell(table, "预埋件明细表", 0, 0, 6);
    table.addRowHeight(216.0f);
    static const char* const headings[4] = {"编号", "图例", "名称", "数量"};
    static const float widths[4] = {252, 252, 450, 216};
    for (int k = 0; k < 4; ++k) {
        beamTableCell(table, headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    beamTableCell(table, "规格", 4, 1);
    // Takes what the first four columns leave of 2610: 2610 - 1170 = 1440. It has to be computed
    // after these four and before the last one; with that 450 the table is 3060 wide, like the two
    // other tables at their fixed widths.
    table.addColumnWidth(float(2610.0 - double(table.totalWidth())));
    beamTableCell(table, "备注", 5, 1);
    table.addColumnWidth(450.0f);
    table.addRowHeight(216.0f);
    if (!context.snapshot)
        return table;
    int row = 2;
    for (const BeamPartRow& part : context.snapshot->parts) {
        const bool ring = part.name == "吊环" || part.name == "吊钉";
        // Lifting rings and lifting studs show the beam's ring type name in the number column;
        // other parts show their own code.
        beamTableCell(table, ring ? context.data().ringTypeName : part.code, 0, row);
        beamTableCell(table, part.name, 2, row);
        beamTableCell(table, std::to_string(part.count), 3, row);
        beamTableCell(table, part.description, 4, row);
        beamTableCell(table, "", 5, row);
        // Stays null without a document and for names without a symbol, among them "吊钉"; the
        // legend column then gets no cell in this row.
        DRW_Entity* symbol = nullptr;
        if (document) {
            const Vector3 up(0, 0, 1);
            if (part.name == "吊环")
                symbol = document->addInsert(Vector3(88.2f, 57.6f, 0), "详细标注", "liftRingSymbol", 0.054f, 0, up);
            else if (part.name == "锚固头")
                symbol = document->addInsert(Vector3(88.2f, 63.0f, 0), "详细标注", "AnchorageHead", 0.054f, 0, up);
            else if (part.name == "一级套筒")
                symbol = document->addInsert(Vector3(88.2f, 63.0f, 0), "详细标注", "levelOneSleeve", 0.054f, 0, up);
        }
        if (symbol)
            table.cells.push_back(DxfCell::initContentCell(symbol, 1, row, 0.0f, 0.0f));
        table.addRowHeight(180.0f);
        ++row;
    }
    // A long description is broken into lines rather than widening the table past its area.
    if (charHeight > 0.0f && std::isfinite(charHeight))
        fitDxfTableToTexts(table, charHeight, true, 1300.0f);
    return table;
}

// Writes the chosen tables from top to bottom, each in its own block. A table that is switched off
// takes no space, so the next one moves up.
void drawSheetTables(const BeamSheetContext& context, DXF_IO& document, const Vector3& origin, float charHeight)
{
    if (!context.snapshot)
        return;
    float y = origin.y;
    auto group = [&](auto build) {
        // Opened before build() runs, because the builders already write sketches and symbols into
        // the document and these belong in the table's block.
        auto scope = document.beginBlock("", Vector3(origin.x, y, origin.z), "PC-表格线", true);
        DxfTable table = build();
        writeDxfTable(table, document);
        scope.end();
        // Moves down by the height of the table just written and a gap of 72: after a table 1000
        // high at y = 0 the next starts at -1072. The height is final only after build(), as
        // sketches and fitting change the rows.
        y = float(double(y) - (double(table.totalHeight()) + 72.0));
    };
    if (context.sheetOptions[0])
        group([&] { return buildBeamParameterTable(context, charHeight); });
    if (context.sheetOptions[1])
        group([&] { return buildBeamBarScheduleTable(context, &document, charHeight); });
    if (context.sheetOptions[2])
        group([&] { return buildBeamPartTable(context, &document, charHeight); });
}

}  // namespace zel
