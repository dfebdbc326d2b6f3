// The detail sheet's tables of a column: parameters and floor counts, bar schedule, embedded
// parts. Every table is a DxfTable written into an anonymous block of its own.
#include "drawing/column/ColumnSheetTables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "beam/BeamListTables.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "drawing/MemberFloorOrder.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "layout/SheetElementLists.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

void addSheetCell(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(text, column, row, columnSpan, 1, 5, 0.0f, 20.0f));
}

int64_t wholeMm(float metres) { return std::lround(double(metres) * 1000.0); }
int64_t diameterMm(float radius) { return std::lround(double(radius) * 2000.0); }

// The length of a line without touching the bar (getLength caches on the line).
float lineLength(const SingleLine& line)
{
    SingleLine copy = line;
    return copy.getLength();
}

}  // namespace

float columnNameRowHeight(int lines)
{
    if (lines <= 1)
        return 180.0f;
    return float((0.5 * double(lines) + 1.0) * 180.0);
}

std::string storeyRangeText(int32_t first, int32_t count)
{
    std::string text = std::to_string(first);
    if (count <= 1)
        return text;
    int64_t last = int64_t(first) + count - 1;
    if (first < 0 && last >= 0)
        ++last;  // there is no storey 0
    return text + (first < 0 || last < 0 ? "~" : "-") + std::to_string(last);
}

std::string elevationRangeText(float top, float storeyHeight, int32_t count)
{
    std::string text = formatDecimals(top, 3);
    if (count <= 1)
        return text;
    const float last = top + float(count - 1) * storeyHeight;
    return text + (top < 0 || last < 0 ? "~" : "-") + formatDecimals(last, 3);
}

int addMemberCountRows(DxfTable& table, const std::vector<BaseObject*>& members, const char* memberHeading,
                       float nameWidth, const std::function<std::vector<std::string>(int, int)>& namesOf)
{
    addSheetCell(table, "", 0, 3, 7);
    table.addRowHeight(36.0f);
    addSheetCell(table, "构件数量统计表", 0, 4, 7);
    table.addRowHeight(216.0f);
    const char* const countHeadings[5] = {memberHeading, "所在楼层", "层数", "件数/层", "标高段"};
    for (int k = 0; k < 5; ++k)
        addSheetCell(table, countHeadings[k], k, 5);
    table.addRowHeight(180.0f);

    // Runs of consecutive members on one floor (not a grouping of the whole list).
    int row = 6, missing = 0;
    for (size_t first = 0; first < members.size();) {
        const FloorLayer* floor = members[first] ? owningFloorLayer(*members[first]) : nullptr;
        size_t end = first + 1;
        while (end < members.size()) {
            const FloorLayer* next = members[end] ? owningFloorLayer(*members[end]) : nullptr;
            if (floor ? !next || next->floorId != floor->floorId : next != nullptr)
                break;
            ++end;
        }
        auto [runNames, runLines] = wrapTextToWidth(namesOf(int(first), int(end)), nameWidth, 60.0f, 0.75f);
        table.addRowHeight(columnNameRowHeight(runLines));
        addSheetCell(table, runNames, 0, row);
        if (floor) {
            addSheetCell(table, storeyRangeText(floor->startFloorNumber(), floor->storeyCount), 1, row);
            addSheetCell(table, std::to_string(floor->storeyCount), 2, row);
            addSheetCell(table, elevationRangeText(floor->topElevation(), floor->storeyHeight, floor->storeyCount), 4,
                         row);
        } else {
            missing += int(end - first);
        }
        addSheetCell(table, std::to_string(end - first), 3, row);
        ++row;
        first = end;
    }
    return missing;
}

// ---- Table A --------------------------------------------------------------------------------

DxfTable buildColumnParameterTable(Column2& column, int* missingFloors)
{
    static const float widths[7] = {813.6f, 381.6f, 381.6f, 381.6f, 360.0f, 360.0f, 381.6f};
    static const char* const headings[7] = {"柱编号", "长(mm)", "宽(mm)", "高(mm)", "砼体积\n(m3)", "砼强度",
                                            "总重量(t)"};
    DxfTable table;
    const std::vector<BaseObject*>& members = column.groupedObjects;
    addSheetCell(table, "总体参数表", 0, 0, 7);
    table.addRowHeight(216.0f);
    for (int k = 0; k < 7; ++k) {
        addSheetCell(table, headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    table.addRowHeight(216.0f);

    auto [names, lines] =
        wrapTextToWidth(collectQualifiedNames(members, 0, int(members.size())), 813.6f, 60.0f, 0.7f);
    table.addRowHeight(columnNameRowHeight(lines));
    addSheetCell(table, names, 0, 2);
    const VORN::Vector3 half = column.mesh ? column.mesh->getBounds().getHalfSize() : VORN::Vector3::ZERO;
    addSheetCell(table, std::to_string(std::lround(half.x * 2.0f * 1000.0f)), 1, 2);
    addSheetCell(table, std::to_string(std::lround(half.z * 2.0f * 1000.0f)), 2, 2);
    addSheetCell(table, std::to_string(std::lround(half.y * 2.0f * 1000.0f)), 3, 2);
    addSheetCell(table, formatDecimals(column.getConcreteVolume(), 4), 4, 2);
    addSheetCell(table, concreteGradeName(column.getSetting().concreteGrade()), 5, 2);
    addSheetCell(table, formatDecimals(column.getWeight() * 0.001f, 3), 6, 2);

    const int missing = addMemberCountRows(table, members, "柱编号", 813.6f, [&](int first, int end) {
        return collectGroupedQualifiedNames(column, first, end);
    });
    if (missingFloors)
        *missingFloors += missing;
    return table;
}

// ---- Table B --------------------------------------------------------------------------------

DxfTable buildColumnBarScheduleTable(const Column2& column, const ColumnSketchDrawer& drawSketch, DXF_IO* document,
                                     float charHeight)
{
    static const float widths[10] = {144, 108, 234, 720, 396, 270, 270, 270, 324, 324};
    static const char* const headings[10] = {"编号",     "数量",           "规格",           "形状",
                                             "钢筋名称", "单根长度\n(mm)", "单根重量\n(kg)", "长度小计\n(mm)",
                                             "重量小计\n(kg)", "钢筋总重\n(kg)"};
    // At a character height of their own the long headings take three lines, so that their
    // columns stay narrow: the header row holds three lines of 60.
    static const char* const narrowHeadings[10] = {"编号",           "数量",           "规格",
                                                   "形状",           "钢筋名称",       "单根\n长度\n(mm)",
                                                   "单根\n重量\n(kg)", "长度\n小计\n(mm)", "重量\n小计\n(kg)",
                                                   "钢筋\n总重\n(kg)"};
    const bool fitted = document && charHeight > 0.0f && std::isfinite(charHeight);
    DxfTable table;
    addSheetCell(table, "钢筋明细表", 0, 0, 10);
    table.addRowHeight(216.0f);
    for (int k = 0; k < 10; ++k) {
        addSheetCell(table, fitted ? narrowHeadings[k] : headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    table.addRowHeight(216.0f);
    // The texts first: with a character height given, the columns are widened to their texts
    // before the sketches are placed in the shape column.
    std::vector<const RebarGroupRecord*> records;
    int row = 2;
    double total = 0;
    for (const RebarGroupRecord& record : column.rebarGroupRecords) {
        if (record.barClassCode == 56 || !record.bar)
            continue;
        const RebarData& bar = *record.bar;
        const SingleLine* line = record.lineIndex >= 0 && size_t(record.lineIndex) < bar.shape.lines.size()
                                     ? &bar.shape.lines[size_t(record.lineIndex)]
                                     : nullptr;
        const float length = line ? lineLength(*line) : 0.0f;
        const float radius = line && std::fabs(line->sweepRadius) >= 1e-6f ? line->sweepRadius : bar.radius;
        const float weight = RebarData::computeSteelWeight(radius, length);
        addSheetCell(table, record.legendCode, 0, row);
        addSheetCell(table, std::to_string(record.count), 1, row);
        addSheetCell(table, beamBarSizeText(record.gradeIndex, bar.radius), 2, row);
        addSheetCell(table, "", 3, row);
        addSheetCell(table, record.scheduleName, 4, row);
        const int64_t lengthMm = wholeMm(length);
        addSheetCell(table, std::to_string(lengthMm), 5, row);
        addSheetCell(table, formatDecimals(weight, 3), 6, row);
        addSheetCell(table, std::to_string(lengthMm * record.count), 7, row);
        const double subtotal = double(weight) * record.count;
        addSheetCell(table, formatDecimals(float(subtotal), 3), 8, row);
        total += subtotal;
        records.push_back(&record);
        ++row;
    }
    // The total spans the data rows; a schedule without rows has no total.
    if (row > 2)
        DxfTable::makeCell(table.cells, DxfCell(formatDecimals(float(total), 3), 9, 2, 1, row - 2, 5, 0.0f, 20.0f));
    const FittedScheduleRows measures = fitted ? fitDxfScheduleToTexts(table, charHeight) : FittedScheduleRows{};
    const float textRow = measures.textRow, sketchScale = measures.sketchScale;
    for (size_t k = 0; k < records.size(); ++k) {
        const RebarGroupRecord& record = *records[k];
        float height = 0.18f;
        if (drawSketch) {
            // The sketch measures the lines, which caches inside them: it gets a private copy so
            // that sibling export tasks reading the same bar never race.
            RebarData copy(nullptr, RebarKind::Plain);
            copy.copyFrom(*record.bar);
            const int r = int(k) + 2;
            if (fitted) {
                // Drawn smaller and inserted larger: its length labels as high as the texts.
                const float rowHeight = drawEnlargedSketch(
                    *document, VORN::Vector3(table.columnLeft(3), table.rowTop(r), 0),
                    table.columnWidths[3], 180.0f, sketchScale, 0.5f * charHeight, "PC-表格线",
                    [&](const VORN::Vector3& corner, float w, float h) {
                        return drawSketch(corner, w, h, &copy, record.lineIndex);
                    });
                table.addRowHeight(std::max(rowHeight, textRow));
                continue;
            }
            const VORN::Vector3 corner(table.columnLeft(3) * 0.001f, table.rowTop(r) * 0.001f, 0);
            height = std::max(height, drawSketch(corner, 0.72f, 0.18f, &copy, record.lineIndex));
        }
        table.addRowHeight(height * 1000.0f);
    }
    return table;
}

// ---- Embedded parts -------------------------------------------------------------------------

std::string supportPartSpecText(const RebarData& bar, const std::string& name)
{
    float depth = 0;
    for (const SingleLine& line : bar.shape.lines)
        depth += lineLength(line);
    std::string text = name == "脱模兼支撑埋件" ? "螺纹套筒 " : "";
    return text + "直径" + std::to_string(diameterMm(bar.radius)) + "，埋深" + std::to_string(wholeMm(depth));
}

std::string cableBoxSpecText(const std::string& boxName)
{
    const auto box = getCableBoxProperty(boxName);
    if (!box)
        return {};
    std::string text = std::to_string(box->width) + "X" + std::to_string(box->length) + "，高度" +
                       std::to_string(box->height) + "，接Φ" + std::to_string(box->locknutCount) + "X" +
                       std::to_string(box->locknutDiameter);
    if (box->locknutCount2 != 0)
        text += " " + std::to_string(box->locknutCount2) + "X" + std::to_string(box->locknutDiameter2);
    return text + "锁母";
}

std::vector<ColumnPartRow> collectColumnPartRows(const Column2& column)
{
    std::vector<ColumnPartRow> rows;
    const ColumnSetting2& setting = column.getSetting();

    if (column.liftingRings) {
        const auto property = getRingRebarProperty(setting.mRingTypeName);
        const auto rings = column.liftingRings->copyRingRebarList();
        // Without its ring record the row has no type and no label: it is left out.
        if (!rings.empty() && property) {
            ColumnPartRow row;
            row.kind = ColumnPartKind::LiftingPart;
            if (const auto* ring = dynamic_cast<const RebarData_Ring*>(rings.front().get()))
                row.number = ring->ringName;
            row.name = property->type == 3 ? "吊钉" : "吊环";
            row.count = int32_t(rings.size());
            row.specText = liftingPartLabel(*property);
            row.legend = property->type == 3 ? -1 : 0;
            rows.push_back(std::move(row));
        }
    }

    const std::tuple<const RebarBatch*, std::string, const char*, ColumnPartKind> supports[3] = {
        {column.holdingParts, setting.holdingPartName, "支撑埋件", ColumnPartKind::SupportPart},
        {column.mj2Parts, setting.secondPartName, "脱模兼支撑埋件", ColumnPartKind::DemouldSupportPart},
        {column.mj3Parts, setting.thirdPartName, "模板用埋件", ColumnPartKind::FormworkPart},
    };
    for (int k = 0; k < 3; ++k) {
        const auto& [batch, number, name, kind] = supports[k];
        if (!batch)
            continue;
        std::vector<std::shared_ptr<RebarData>> bars;
        for (auto& bar : batch->copyRebarList(false))
            if (bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty())
                bars.push_back(std::move(bar));
        if (bars.empty())
            continue;
        ColumnPartRow row;
        row.kind = kind;
        row.number = number;
        row.name = name;
        row.count = int32_t(bars.size());
        row.specText = supportPartSpecText(*bars.front(), name);
        row.legend = k + 1;
        rows.push_back(std::move(row));
    }

    const RebarBatch* vertical[3] = {column.verticalCornerBars, column.verticalBSideBars, column.verticalHSideBars};
    std::map<int64_t, std::vector<std::shared_ptr<AnchorPlate>>> heads;
    for (const RebarBatch* batch : vertical)
        if (batch)
            for (auto& plate : batch->collectAnchorPlatesOfType(false))
                heads[diameterMm(plate->barRadius)].push_back(std::move(plate));
    for (const auto& [d, plates] : heads) {
        ColumnPartRow row;
        row.kind = ColumnPartKind::AnchorHead;
        row.diameterMm = int32_t(d);
        row.name = "锚固头";
        row.count = int32_t(plates.size());
        row.specText = "内径" + std::to_string(d) + ", 设置于纵筋上部端头";
        rows.push_back(std::move(row));
    }

    // Sleeves of one type, size and bar diameter are one product only when they also name the
    // same catalogue record: two type-5 records of one size stay apart.
    using SleeveKey = std::pair<int32_t, std::string>;
    auto sleeveKey = [](const AnchorPlate& plate) {
        const int64_t s = wholeMm(plate.getSize());
        const int64_t d = diameterMm(plate.barRadius);
        const uint32_t packed = (((uint32_t(plate.type) << 10) | (uint32_t(s) & 0x3FF)) << 7) | (uint32_t(d) & 0x7F);
        return SleeveKey(int32_t(packed), plate.type == 5 ? plate.name : std::string());
    };
    std::map<SleeveKey, std::vector<std::shared_ptr<AnchorPlate>>> grout, couplers;
    for (const RebarBatch* batch : vertical) {
        if (!batch)
            continue;
        for (auto& plate : batch->collectAnchorPlatesOfType(true))
            grout[sleeveKey(*plate)].push_back(std::move(plate));
        for (auto& plate : batch->collectExtraAnchorPlates())
            couplers[sleeveKey(*plate)].push_back(std::move(plate));
    }
    for (auto [list, name, kind] : {std::tuple{&grout, "灌浆套筒", ColumnPartKind::GroutSleeve},
                                    std::tuple{&couplers, "直螺纹套筒", ColumnPartKind::Coupler}}) {
        for (const auto& [key, plates] : *list) {
            const AnchorPlate& p = *plates.front();
            const int64_t d = diameterMm(p.barRadius);
            ColumnPartRow row;
            row.kind = kind;
            row.diameterMm = int32_t(d);
            row.number = p.type == 5 ? p.name : std::string();
            row.name = name;
            row.count = int32_t(plates.size());
            row.specText = "内径" + std::to_string(d) + "，高度" + std::to_string(wholeMm(p.getSize())) +
                                "，锚固长度（上）" +
                                std::to_string(wholeMm(AnchorPlate::dimension16For(p.barRadius, p.type, p.name))) +
                                "，锚固长度（下）" +
                                std::to_string(wholeMm(AnchorPlate::dimension20For(p.barRadius, p.type, p.name)));
            row.legend = 4;
            rows.push_back(std::move(row));
        }
    }

    if (column.airOutlets) {
        const auto bars = column.airOutlets->copyRebarList(false);
        if (!bars.empty()) {
            ColumnPartRow row;
            row.kind = ColumnPartKind::VentHole;
            row.diameterMm = int32_t(diameterMm(bars.front()->radius));
            row.name = "通气孔";
            row.count = 1;
            row.specText = "内径" + std::to_string(row.diameterMm) + "，高度" +
                                std::to_string(wholeMm(setting.airOutletHeight()));
            rows.push_back(std::move(row));
        }
    }

    std::vector<std::pair<std::string, int32_t>> boxes;  // name, count, in order of first items
    for (const auto& item : column.builtIns) {
        if (!item || item->removed || !dynamic_cast<const WallBuildIn_CableBox*>(item.get()))
            continue;
        auto it = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first == item->name; });
        if (it == boxes.end())
            boxes.emplace_back(item->name, 1);
        else
            ++it->second;
    }
    for (const auto& [name, count] : boxes) {
        ColumnPartRow row;
        row.kind = ColumnPartKind::CableBox;
        row.name = "线盒 " + name;
        row.count = count;
        row.specText = cableBoxSpecText(name);
        rows.push_back(std::move(row));
    }
    return rows;
}

void ColumnPartRowLists::addRow(const ColumnPartRow& row)
{
    numbers.push_back(row.number);
    names.push_back(row.name);
    counts.push_back(std::to_string(row.count));
    specTexts.push_back(row.specText);
    remarks.push_back(row.remark);
    DRW_Entity* legend = nullptr;
    if (document && row.legend == 0)
        legend = document->addInsert(VORN::Vector3(88.2f, 57.6f, 0), "详细标注", "liftRingSymbol", 0.054f, 0.0f,
                                     VORN::Vector3(0, 0, 1));
    else if (document && row.legend >= 1 && row.legend <= 3)
        legend = document->addPartLegendMark(
            VORN::Vector3(float(legendSize * 0.7), float(legendSize * 0.5), 0), row.legend - 1,
            float(double(legendSize) * 0.0003));
    else if (document && row.legend == 4)
        legend = document->addInsert(VORN::Vector3(88.2f, 63.0f, 0), "详细标注", "SleeveSymbol", 0.054f, 0.0f,
                                     VORN::Vector3(0, 0, 1));
    legends.push_back(legend);
}

void ColumnPartRowLists::addSupportPartRow(const RebarBatch* batch, const std::string& number,
                                           const std::string& name, int32_t kindIndex)
{
    if (!batch)
        return;
    std::vector<std::shared_ptr<RebarData>> bars;
    for (auto& bar : batch->copyRebarList(false))
        if (bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty())
            bars.push_back(std::move(bar));
    if (bars.empty())
        return;
    ColumnPartRow row;
    row.number = number;
    row.name = name;
    row.count = int32_t(bars.size());
    row.specText = supportPartSpecText(*bars.front(), name);
    row.legend = kindIndex + 1;
    addRow(row);
}

DxfTable buildColumnPartTable(const Column2& column, DXF_IO& document)
{
    DxfTable table;
    addSheetCell(table, "预埋件明细表", 0, 0, 6);
    table.addRowHeight(216.0f);
    static const char* const headings[4] = {"编号", "图例", "名称", "数量"};
    static const float widths[4] = {252, 252, 450, 216};
    for (int k = 0; k < 4; ++k) {
        addSheetCell(table, headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    addSheetCell(table, "规格", 4, 1);
    table.addColumnWidth(float(2610.0 - double(table.totalWidth())));
    addSheetCell(table, "备注", 5, 1);
    table.addColumnWidth(450.0f);
    table.addRowHeight(216.0f);

    ColumnPartRowLists lists;
    lists.document = &document;
    for (const ColumnPartRow& row : collectColumnPartRows(column))
        lists.addRow(row);
    for (size_t i = 0; i < lists.names.size(); ++i) {
        const int row = int(i) + 2;
        addSheetCell(table, lists.numbers[i], 0, row);
        addSheetCell(table, lists.names[i], 2, row);
        addSheetCell(table, lists.counts[i], 3, row);
        addSheetCell(table, lists.specTexts[i], 4, row);
        addSheetCell(table, lists.remarks[i], 5, row);
        if (lists.legends[i])
            table.cells.push_back(DxfCell::initContentCell(lists.legends[i], 1, row, 0.0f, 0.0f));
        table.addRowHeight(180.0f);
    }
    return table;
}

// ---- The sheet's table area -------------------------------------------------------------------

void Column2::drawSheetTables(DXF_IO& document, const VORN::Vector3& anchor, float charHeight)
{
    float y = anchor.y;
    const auto& switches = ColumnSheetElementSwitches;
    int missing = 0;
    auto next = [&y](const DxfTable& table) { y = float(double(y) - (double(table.totalHeight()) + 72.0)); };
    if (switches[0]) {
        auto scope = document.beginBlock("", VORN::Vector3(anchor.x, y, anchor.z), "PC-表格线", true);
        DxfTable table = buildColumnParameterTable(*this, &missing);
        if (charHeight > 0.0f)
            fitDxfTableToTexts(table, charHeight, true);
        writeDxfTable(table, document);
        next(table);
    }
    if (switches[1]) {
        auto scope = document.beginBlock("", VORN::Vector3(anchor.x, y, anchor.z), "PC-表格线", true);
        DxfTable table = buildColumnBarScheduleTable(*this, documentSketchDrawer(document), &document, charHeight);
        writeDxfTable(table, document);
        next(table);
    }
    if (switches[2]) {
        auto scope = document.beginBlock("", VORN::Vector3(anchor.x, y, anchor.z), "PC-表格线", true);
        DxfTable table = buildColumnPartTable(*this, document);
        // A long size text is broken into lines rather than widening the table past its area.
        if (charHeight > 0.0f)
            fitDxfTableToTexts(table, charHeight, true, 1300.0f);
        writeDxfTable(table, document);
    }
    reportMembersWithoutFloor(missing);
}

}  // namespace zel
