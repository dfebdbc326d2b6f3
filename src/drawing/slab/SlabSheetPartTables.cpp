// The lower tables of a slab panel detail sheet: embedded parts, component counts per floor, the
// hole legend and the closing note, and the groups of equal openings they list.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "beam/BeamListTables.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "drawing/MemberFloorOrder.h"
#include "drawing/slab/HoleGroup.h"
#include "drawing/slab/PartsTableRowWriter.h"
#include "drawing/slab/SlabSheetData.h"
#include "drawing/slab/SlabSheetTables.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// The standard lifting anchors: a, c and H (metres) of rows 0 to 8.
struct AnchorRow {
    // The larger of a and c stands in for the ring diameter in liftingRingRemark, and H for the
    // total height.
    float a, c, H;
};
// Indexed directly by a record's anchorSize, so the order of the rows matters, and their number
// must match the bound of 9 tested there. In each row c is larger than a.
constexpr AnchorRow kStandardAnchors[9] = {
    {0.0095f, 0.0125f, 0.12f}, {0.013f, 0.0175f, 0.17f}, {0.018f, 0.0225f, 0.21f},
    {0.018f, 0.025f, 0.24f},   {0.0235f, 0.03f, 0.3f},    {0.0235f, 0.035f, 0.34f},
    {0.035f, 0.04f, 0.4f},     {0.035f, 0.049f, 0.5f},    {0.044f, 0.0675f, 0.7f},
};

// Note the order: column first, then row, both from 0. Cells span a single row.
void partsCell(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(text, column, row, columnSpan, 1, 5, 0.0f, 20.0f));
}

// Fills rows 0 and 1, the title across all columns and the headings below it, so the first data
// row of a table is 2.
void partsHead(DxfTable& table, const char* title, const std::vector<std::string>& headers)
{
    partsCell(table, title, 0, 0, int(headers.size()));
    for (size_t k = 0; k < headers.size(); ++k)
        partsCell(table, headers[k], int(k), 1);
}

// Ends a table in a fixed order: sizes first, then the wrapping, which has to find them in place,
// and the writing last. One height is needed for each row filled, title and headings included.
void partsFinish(DxfTable& table, const std::vector<float>& widths, const std::vector<float>& heights,
                 DXF_IO& document, const SlabSheetData& sheet)
{
    for (float w : widths)
        table.addColumnWidth(w);
    for (float h : heights)
        table.addRowHeight(h);
    wrapTableTexts(table, sheet.tableTextMinimum);
    writeDxfTable(table, document);
}

// Takes the outline under the panel's lock and hands back a copy; the return value is built before
// the guard lets go, so callers can walk it without locking. The cast gives access to the lock
// from a const panel.
MultiLine baseOutlineCopy(const subPlate& panel)
{
    auto* self = const_cast<subPlate*>(&panel);
    std::lock_guard<VORN::LightweightMutex> guard(self->lock);
    return panel.baseOutline;
}

// Cable boxes and water stops of the base outline grouped by catalogue record, in order of first
// appearance. A cable-box name without a record reads as a record of default values; drawing
// adds nothing to the catalogue.
struct PartGroups {
    // An inner vector holds one entry for each outline line with that name, so its size is the
    // number of pieces and the same record may appear in it repeatedly.
    std::vector<std::vector<std::shared_ptr<CableBoxProperty2>>> cableBoxes;
    std::vector<std::vector<std::shared_ptr<WaterStopProperty2>>> waterStops;
};

PartGroups collectPartGroups(const MultiLine& outline)
{
    PartGroups out;
    // Each map leads from a name to its group's index. The vectors keep the order of first
    // appearance, which the sorted maps alone would lose.
    std::map<std::string, size_t> boxIndex, stopIndex;
    for (const SingleLine& line : outline.lines) {
        if (line.kind == 3 && !line.refName.empty()) {
            std::shared_ptr<CableBoxProperty2> record = getCableBoxProperty(line.refName);
            if (!record)
                record = std::make_shared<CableBoxProperty2>(line.refName);
            // The index is the size before the new group is appended, so it points at that group.
            // The names A, B, A give two groups, with two entries and one.
            auto [it, fresh] = boxIndex.emplace(line.refName, out.cableBoxes.size());
            if (fresh)
                out.cableBoxes.emplace_back();
            out.cableBoxes[it->second].push_back(record);
        } else if (line.kind == 4 && !line.refName2.empty()) {
            std::shared_ptr<WaterStopProperty2> record = getWaterStopProperty(line.refName2);
            // A water stop whose name has no record is left out, unlike a cable box, which gets a
            // default one.
            if (!record)
                continue;
            auto [it, fresh] = stopIndex.emplace(line.refName2, out.waterStops.size());
            if (fresh)
                out.waterStops.emplace_back();
            out.waterStops[it->second].push_back(record);
        }
    }
    return out;
}

bool hasLegendOpening(const MultiLine& outline)
{
    for (size_t i = 1; i < outline.lines.size(); ++i)
        if ((outline.lines[i].kind == 1 || outline.lines[i].kind == 2) && outline.lines[i].vertices.size() > 3)
            return true;
    return false;
}

}  // namespace

// Truncates toward zero after scaling, without the error of the float's binary form. 0.12f is
// really 0.11999999731, and times 1000 it would truncate to 119; read back from its shortest text
// it is 0.12 and gives 120.
long truncScaledDecimal(float x, double k)
{
    // The float's shortest decimal text is the value as it was entered.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, x);
    double value = double(x);
    // The end pointer is passed because to_chars writes no terminating zero.
    std::from_chars(buffer, written.ptr, value);
    const double scaled = value * k;
    // The 1e-9 absorbs products that land just under a whole number, as 0.29 * 100 does in double.
    // Negative values are handled in mirror image, so -12.5 becomes -12.
    return long(scaled >= 0 ? std::floor(scaled + 1e-9) : std::ceil(scaled - 1e-9));
}

// Builds the remark in whole millimetres. The factors hold the conversions: 500 turns a diameter
// in metres into a radius, 2000 a radius into a diameter. A type 3 record with a valid anchor size
// takes height and diameter from the table: row 0 gives H:120 and, from 0.0125 * 500 = 6.25, R:6.
std::string liftingRingRemark(const RingRebarProperty& record)
{
    float h = record.heightTotal, q = record.ringDiameterD1;
    if (record.type == 3 && record.anchorSize >= 0 && record.anchorSize < 9) {
        const AnchorRow& row = kStandardAnchors[record.anchorSize];
        h = row.H;
        q = std::max(row.a, row.c);
    }
    std::string text = "H:" + std::to_string(truncScaledDecimal(h, 1000)) + " R:" +
                       std::to_string(truncScaledDecimal(q, 500)) + " D:" +
                       std::to_string(truncScaledDecimal(record.rebarRadius, 2000)) + " B:" +
                       std::to_string(truncScaledDecimal(record.lengthL3, 1000));
    // The second length is added when it differs from the first by more than 0.1 mm.
    if (std::fabs(record.lengthL3 - record.lengthL4) > 0.0001f)
        text += " , " + std::to_string(truncScaledDecimal(record.lengthL4, 1000));
    return text;
}

void subPlate::collectHoleGroups(std::vector<HoleGroup>& out) const
{
    out.clear();
    const MultiLine outline = baseOutlineCopy(*this);
    HoleGroupCollector collector(out);
    for (size_t i = 1; i < outline.lines.size(); ++i) {
        const SingleLine& line = outline.lines[i];
        if ((line.kind != 1 && line.kind != 2) || line.vertices.size() <= 3)
            continue;
        // Points with their arc values, the circle flag and the arc mode are carried over; the
        // copy is marked closed whatever the source line says.
        SingleLine copy;
        // The inverted start values never reach the collector, because the test above guarantees
        // more than three vertices.
        VORN::Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (const auto& v : line.vertices) {
            copy.addPoint(VORN::Vector3(v.x, v.y, v.z), v.arcValue);
            lo = VORN::Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
            hi = VORN::Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
        }
        copy.closed = true;
        copy.isCircle = line.isCircle;
        copy.arcMode = line.arcMode;
        collector.addOpening(std::move(copy), lo, hi);
    }
    // Names are given once all openings are in, when the groups are complete.
    collector.nameGroups();
}

// Writes the embedded parts below the cursor and moves the cursor down past them. The cursor is in
// metres while widths and heights are in millimetres, hence the factors of 1000.
void drawSlabPartsTable(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet)
{
    (void)sheet;
    const auto settings = panel.effectivePlateSetting();
    const ExportDxfParm options = document.exportOptions ? *document.exportOptions : ExportDxfParm{};
    const PartGroups parts = collectPartGroups(baseOutlineCopy(panel));
    const bool rings = panel.liftingBars && settings->createHandRings;
    const bool secondRings = panel.liftPointBars && !panel.liftPointBars->copyRebarList(true).empty();
    // The export option can hide the ring row for liftingBars alone; a non-empty liftPointBars
    // group brings it back.
    const bool ringRow = (rings && !options.bottomRebarTableHidesRings) || secondRings;
    // With nothing to list the function leaves before touching the cursor, so the next table
    // closes up without a gap.
    if (parts.cableBoxes.empty() && parts.waterStops.empty() && !ringRow)
        return;

    cursor.y -= 0.03f;
    const std::vector<float> widths{500, 500, 300, 1875};
    std::vector<float> heights{125, 125};
    DxfTable table;
    // The position is fixed before the title and heading rows are taken off the cursor, so it
    // marks the table's top edge.
    table.setPosition(cursor * 1000.0f);
    partsHead(table, "预埋配件明细表", {"编号", "名称", "数量", "备注"});
    cursor.y -= 0.125f;
    cursor.y -= 0.125f;
    int row = 2;
    PartsTableRowWriter writer(panel, document, cursor, table, row, heights);
    for (const auto& group : parts.cableBoxes)
        writer.writeCableBoxRow(group);
    for (const auto& group : parts.waterStops)
        writer.writeWaterStopRow(group);
    if (ringRow)
        writer.writeLiftingRingRow();
    partsFinish(table, widths, heights, document, sheet);
}

// Writes one row for each run of neighbouring panels on the same floor, then the total. Rows are
// formed from adjacent entries, so a floor whose panels are scattered in the group gets several
// rows.
void drawSlabCountTable(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor,
                        const std::string& drawingNumber, const SlabSheetData& sheet)
{
    (void)panel;
    const ExportDxfParm options = document.exportOptions ? *document.exportOptions : ExportDxfParm{};
    const bool elevation = options.exportElevation;
    cursor.y -= 0.03f;
    std::vector<float> widths{325, 325, 575, 400, 300, 200, 1050};
    std::vector<std::string> headers{"所在楼层", "层数(层)", "标高段", "混凝土强度", "件数/层", "件数", "对应\"构件名称\""};
    // Without elevations the third column goes and its 575 is given to the last one, making 1625,
    // so the table keeps its full width of 3175. The width has to be added before the erase.
    if (!elevation) {
        widths.back() += widths[2];
        widths.erase(widths.begin() + 2);
        headers.erase(headers.begin() + 2);
    }
    const int shift = elevation ? 0 : 1;  // columns after the elevation move left
    std::vector<float> heights{125, 125};
    DxfTable table;
    table.setPosition(cursor * 1000.0f);
    partsHead(table, "构件数量统计表", headers);
    // The heading row may need more than the 125 set above, so the cursor is moved by this result
    // and not by a fixed step.
    heights[1] = slabHeadingRowHeight(headers, widths, sheet);
    cursor.y -= 0.125f;
    cursor.y -= heights[1] / 1000.0f;
    int row = 2;
    long total = 0;

    const std::vector<BaseObject*>& group = sheet.group;
    for (size_t first = 0; first < group.size();) {
        // An empty entry counts as having no floor. Such a run is listed as one storey with number
        // 1 and elevation 0.
        const FloorLayer* floor = group[first] ? owningFloorLayer(*group[first]) : nullptr;
        size_t end = first + 1;
        while (end < group.size() && (group[end] ? owningFloorLayer(*group[end]) : nullptr) == floor)
            ++end;
        const long k = long(end - first);
        const int s = floor ? std::max(1, floor->storeyCount) : 1;
        const int a = floor ? floor->startFloorNumber() : 1;
        // A floor starting at 3 with 4 storeys reads 3-6; a single storey shows just its number.
        std::string storeys = std::to_string(a);
        if (s > 1)
            storeys += "-" + std::to_string(a + s - 1);
        partsCell(table, storeys, 0, row);
        partsCell(table, std::to_string(s), 1, row);
        if (elevation) {
            const float top = floor ? floor->topElevation() : 0.0f;
            std::string text = formatDecimals(top, 3);
            // The second figure is the top of the highest storey: a first top of 5.8 and a storey
            // height of 2.9 over 4 storeys give 5.8 + 3 * 2.9 = 14.5.
            if (s > 1)
                text += "-" + formatDecimals(top + float(s - 1) * (floor ? floor->storeyHeight : 0.0f), 3);
            partsCell(table, text, 2, row);
        }
        std::string grade;
        // The grade is that of the run's first panel; it stays blank if that entry is empty or not
        // a slab panel.
        if (auto* member = dynamic_cast<subPlate*>(group[first]))
            grade = concreteGradeName(member->effectivePlateSetting()->concreteGradeIndex);
        partsCell(table, grade, 3 - shift, row);
        partsCell(table, std::to_string(k), 4 - shift, row);
        // Panels per storey times storeys: 3 panels on a floor of 4 storeys count as 12, here and
        // in the total.
        partsCell(table, std::to_string(long(s) * k), 5 - shift, row);
        total += long(s) * k;
        const SlabNamesText names =
            slabGroupNamesText(group, first, end, drawingNumber, options.extraTableBeyond9, 1050.0f, 60.0f);
        partsCell(table, names.text, 6 - shift, row);
        // A text that starts with the reference to a separate table needs no more than the basic
        // row. Names written out add 75 for each line, so two lines make a row of 275.
        const bool separate = names.text.rfind("详见表 ", 0) == 0;
        const float height = separate ? 125.0f : 125.0f + 75.0f * float(names.lines);
        heights.push_back(height);
        cursor.y -= height / 1000.0f;
        ++row;
        first = end;
    }
    partsCell(table, "合计", 0, row);
    // The total stands in the column of piece counts, which moves with the shift as the data cells
    // do.
    partsCell(table, std::to_string(total), 5 - shift, row);
    heights.push_back(125);
    cursor.y -= 0.125f;
    partsFinish(table, widths, heights, document, sheet);
}

// Writes one row for each group of equal openings, with the outline itself drawn in the second
// column. Without a qualifying opening it returns with the cursor unmoved.
void drawSlabHoleLegend(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet)
{
    (void)sheet;
    if (!hasLegendOpening(baseOutlineCopy(panel)))
        return;
    cursor.y -= 0.03f;
    const std::vector<float> widths{500, 500, 400, 1775};
    std::vector<float> heights{125, 125};
    DxfTable table;
    table.setPosition(cursor * 1000.0f);
    partsHead(table, "洞口", {"编号", "图例", "数量", "备注"});
    cursor.y -= 0.125f;
    cursor.y -= 0.125f;
    std::vector<HoleGroup> groups;
    panel.collectHoleGroups(groups);
    int row = 2;
    for (const HoleGroup& group : groups) {
        partsCell(table, group.name, 0, row);
        const float sizeX = group.halfSize.x * 2, sizeZ = group.halfSize.z * 2;
        const float larger = std::max(sizeX, sizeZ);
        // The larger side is scaled to 0.075, so the figure fits the 0.125 high row: an opening of
        // 1.2 by 0.8 gets the factor 0.0625 and appears as 0.075 by 0.05. The point is the middle
        // of the second column, 0.5 + 0.25 across and half a row down, so the cursor must not move
        // before this call. The test keeps a zero size out of the division.
        if (larger > 0)
            document.addSingleLine(group.outline, VORN::Vector3(cursor.x + 0.75f, cursor.y - 0.0625f, cursor.z),
                                   "PC-线盒", 1, 0.075f / larger, false);
        partsCell(table, std::to_string(group.count), 2, row);
        std::string remark = std::to_string(std::lround(double(sizeX) * 1000.0));
        // A circle is described by one size, other openings by both, rounded to whole millimetres.
        if (!group.outline.isCircle)
            remark += " X " + std::to_string(std::lround(double(sizeZ) * 1000.0));
        partsCell(table, remark, 3, row);
        heights.push_back(125);
        cursor.y -= 0.125f;
        ++row;
    }
    partsFinish(table, widths, heights, document, sheet);
}

void drawSlabSheetNote(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet)
{
    (void)panel;
    DxfTable table;
    table.setPosition(cursor * 1000.0f);
    DxfTable::makeCell(table.cells,
                       DxfCell("备注:该构件制作数量，另须仔细核对各层结构平面图、建筑平面图以及预制构件布置平面图无误后才可下料生产。",
                               0, 0, 1, 1, 1, 0.0f, 20.0f));
    // The single column is as wide as the tables above, whose columns also add up to 3175.
    table.addColumnWidth(3175);
    table.addRowHeight(125);
    // A note too long for one legible line takes as many lines as it needs, its row with them
    // (the top margin of 20 kept below the lines too).
    wrapTableTexts(table, sheet.tableTextMinimum);
    // The sequence \P is the paragraph break of DXF multiline text, so finding it means that the
    // wrapping has split the note.
    if (const auto& note = table.cells.front(); note->text.find("\\P") != std::string::npos) {
        float lines = 1;
        for (size_t at = note->text.find("\\P"); at != std::string::npos; at = note->text.find("\\P", at + 2))
            ++lines;
        // The first line takes one text height and each further one 5/3 of it, the usual DXF line
        // spacing, plus 20 above and below. Two lines of height 40 need 40 + 40 * 8/3 = 146.7,
        // rounded up to 147.
        table.rowHeights[0] = std::ceil(40.0f + note->textHeight * (1.0f + 5.0f / 3.0f * (lines - 1.0f)));
    }
    writeDxfTable(table, document);
    // Reads the height back from the table, so the cursor is right for one line and for several.
    cursor.y -= table.rowHeights[0] / 1000.0f;
}

}  // namespace zel
