// The slab panel data workbook "-板-数据导出": per chosen floor one block per group of identical
// panels (data row merged over the group's rows, bar table with sketches, cable boxes and water
// stops), then the floor's slab reverse models.
#include <algorithm>
#include <cmath>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "production/MemberDataBooks.h"
#include "production/SlabStatisticsSheets.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/SubPlateRebarBatchClassify.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "statistics/SlabWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

// Headings for columns 10 to 29 of the first row, in column order. writePanelBlock uses literal
// column numbers, so table and code must change together: 尺寸-长 is entry 5 and its value goes to
// column 15.
const char* const kSlabHeaders[] = {"构件编号",   "楼栋",       "楼层",       "构件类型",       "标高段",
                                    "尺寸-长",    "尺寸-宽",    "尺寸-高",    "砼标号",         "方量(m³)/块",
                                    "方量-扣洞(m³)/块", "重量(t)/块", "总方量(m³)", "总方量-扣洞(m³)", "总重量(t)",
                                    "模具编号",   "模台编号",   "备注1",      "面积(m²)/块",    "总面积(m²)"};
// Headings for columns 0 to 9, repeated above the bar table of each panel block. writePanelFigures
// fills the last five of these columns and its callers fill the first five.
const char* const kSlabBarHeaders[] = {"钢筋类型", "级别", "直径/规格", "钢筋图形", "计算公式(mm)",
                                   "根数",     "总根数", "单长(m)", "总长(m)",  "总重(kg)"};

// One tolerance for counting the openings and for writing them, so that every opening counted
// has its column.
constexpr float kRoundTolerance = 0.001f;

// Both the counting pass and writePanelBlock ask this function, so a kind added here also gets its
// columns reserved.
bool isPanelOpening(const SingleLine& line)
{
    return line.kind == 1 || line.kind == 2;
}

// Judged from the first vertex alone: an arc value beyond the tolerance, of either sign, makes the
// opening round. A line without vertices counts as rectangular, which also keeps front() from
// being called on an empty list.
bool isRectangularOpening(const SingleLine& line)
{
    return line.vertices.empty() || std::fabs(line.vertices.front().arcValue) <= kRoundTolerance;
}

// X and Z extents of a line, metres.
std::pair<float, float> lineExtents(const SingleLine& line)
{
    if (line.vertices.empty())
        return {0.0f, 0.0f};
    // The result is the axis-aligned box around the vertices, with y ignored. Points at (x, z) =
    // (1, 0), (4, 0) and (4, 2) give {3, 2}.
    float x0 = line.vertices.front().x, x1 = x0, z0 = line.vertices.front().z, z1 = z0;
    for (const auto& v : line.vertices) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        z0 = std::min(z0, v.z);
        z1 = std::max(z1, v.z);
    }
    return {x1 - x0, z1 - z0};
}

std::pair<int, int> openingCounts(const subPlate& panel)
{
    int rect = 0, round = 0;
    const auto& lines = panel.baseOutline.lines;
    for (size_t i = 1; i < lines.size(); ++i)
        if (isPanelOpening(lines[i]))
            ++(isRectangularOpening(lines[i]) ? rect : round);
    return {rect, round};
}

std::string panelT3(float value)
{
    return r3Text(value);
}

std::string cableBoxSpec(const CableBoxProperty2& box)
{
    // Formats one knockout pair: diameter 20 and count 2 give " φ20 X 2". When both counts are
    // non-zero the two pairs are joined by a comma, otherwise a single pair is printed.
    auto pair = [](int32_t d, int32_t n) { return " φ" + std::to_string(d) + " X " + std::to_string(n); };
    std::string holes;
    if (box.locknutCount != 0 && box.locknutCount2 != 0)
        holes = pair(box.locknutDiameter, box.locknutCount) + "," + pair(box.locknutDiameter2, box.locknutCount2);
    else if (box.locknutCount != 0)
        holes = pair(box.locknutDiameter, box.locknutCount);
    else
        holes = pair(box.locknutDiameter2, box.locknutCount2);
    return std::to_string(box.length) + "*" + std::to_string(box.width) + ";  H=" + std::to_string(box.height) + ";" +
           holes + "; φ" + std::to_string(box.locknutDiameter) + "塑料 胶塞";
}

// Shared by the blocks of one workbook run. The pointers are borrowed, and the picture cache is
// kept here so that it lasts across all blocks. rmax, cmax and lastColumn must be final before the
// first block, because the column positions of the openings are computed from them.
struct SlabBookState {
    xl::Book* book = nullptr;
    xl::Sheet* sheet = nullptr;
    DataBookFormats formats;
    SlabSketchPictures pictures;
    const DataBookContext* context = nullptr;
    int rmax = 0, cmax = 0, lastColumn = 30;
};

// A key of -1 stands for "no sketch" and leaves column 3 of the bar row untouched.
void placePanelSketch(SlabBookState& s, int row, int32_t key)
{
    if (key != -1)
        placeSlabSketch(*s.book, *s.sheet, row, 3, key, 10.0, s.context->sketches, s.pictures, s.formats.cell);
}

// Columns 5-9 of a bar row: q bars of length L weighing `weight` in one panel, n panels. The
// three totals are those of the n panels, as the count beside them.
void writePanelFigures(xl::Sheet& sheet, int R, int32_t q, int32_t n, float length, float weight, xl::Format* cell)
{
    // `weight` already covers all q bars of one panel, so it is multiplied by n only, while the
    // length is that of one bar and needs both factors. With q = 4, n = 3 and 2.5 m the row shows
    // 4, 12, 2.5 and 30 m.
    sheet.writeNum(R, 5, q, cell);
    sheet.writeNum(R, 6, double(q) * double(n), cell);
    writeR3Cell(sheet, R, 7, length, cell);
    writeR3Cell(sheet, R, 8, float(n) * float(q) * length, cell);
    writeR3Cell(sheet, R, 9, float(n) * weight, cell);
}

// Writes one block starting at row R and leaves R where the next block may start. The block is
// built in order: merged data rows, bar table, embedded parts. The two steel totals in the top row
// are filled in only after the bar table has been summed.
void writePanelBlock(SlabBookState& s, const MemberGroup& group, const FloorLayer& floor, bool grouped, int& R)
{
    xl::Sheet& sheet = *s.sheet;
    xl::Format* cell = s.formats.cell;
    const ExportDxfParm& parm = *s.context->parm;
    // The first member stands for the whole group, so its sizes, weights and bars are taken as
    // those of every member. The cast is unchecked: the group must be non-empty and hold subPlate
    // objects.
    auto& panel = static_cast<subPlate&>(*group.front());
    const std::string names = groupNamesText(group);
    std::string F, E;
    writeGroupFloorTexts(group, F, E);
    // N is the number of components and scales every total; n is only the number of sheet rows the
    // data row spans. In ungrouped mode the block has one data row, yet its totals still use N.
    const int32_t N = groupComponentCount(group);
    const int n = grouped ? int(group.size()) : 1;
    const int R0 = R;

    // These columns are one cell wide, so merging them is useful only when the block spans several
    // rows. The four merges below also join columns, so they are made for a single row too.
    if (grouped && n > 1)
        for (int c = 10; c <= s.lastColumn; ++c)
            sheet.setMerge(R0, R0 + n - 1, c, c);
    sheet.setMerge(R0, R0 + n - 1, 0, 3);
    sheet.setMerge(R0, R0 + n - 1, 4, 4);
    sheet.setMerge(R0, R0 + n - 1, 5, 6);
    sheet.setMerge(R0, R0 + n - 1, 7, 9);

    const std::string floorPart = grouped ? F : floor.floorRangeText() + "F";
    const std::shared_ptr<plateSetting> setting = panel.effectivePlateSetting();
    sheet.writeStr(R0, 0, s.context->building + "|" + floorPart + "|" + names, cell);
    sheet.writeStr(R0, 4, "构件数量:" + std::to_string(N), cell);
    sheet.writeStr(R0, 10, grouped ? names : makeQualifiedName(panel, false), cell);
    sheet.writeStr(R0, 11, s.context->building, cell);
    sheet.writeStr(R0, 12, floorPart, cell);
    sheet.writeStr(R0, 13, "叠合板", cell);
    sheet.writeStr(R0, 14, grouped ? E : elevationRangeText(floor), cell);
    const auto& lines = panel.baseOutline.lines;
    if (!lines.empty()) {
        // The longer side is always reported as the length, whichever way the panel lies on the
        // plan: extents of 2.4 by 4.2 m are written as 4200 and 2400.
        const auto [dx, dz] = lineExtents(lines.front());
        sheet.writeNum(R0, 15, double(metresToMm(std::max(dx, dz))), cell);
        sheet.writeNum(R0, 16, double(metresToMm(std::min(dx, dz))), cell);
    }
    sheet.writeNum(R0, 17, double(metresToMm(panel.getThickness())), cell);
    if (setting)
        sheet.writeStr(R0, 18, concreteGradeName(setting->concreteGradeIndex), cell);
    // The two export settings govern the weight and the area only. The volumes use fixed flags, so
    // both volume columns are filled whatever the settings are.
    const bool A = parm.areaVolumeIncludeHole, B = parm.volumeExceptHole300;
    const float v1 = panel.getVolume(true, false);
    const float v2 = panel.getVolume(false, false);
    // Kilograms to tonnes, the unit of the weight headings.
    const float w = panel.getWeight(A, B) * 0.001f;
    MultiLine active = panel.activeOutline();
    const float area = active.getArea(A, B);
    writeR3Cell(sheet, R0, 19, v1, cell);
    writeR3Cell(sheet, R0, 20, v2, cell);
    writeR3Cell(sheet, R0, 21, w, cell);
    // Totals from the unrounded values of one panel.
    writeR3Cell(sheet, R0, 22, float(N) * v1, cell);
    writeR3Cell(sheet, R0, 23, float(N) * v2, cell);
    writeR3Cell(sheet, R0, 24, float(N) * w, cell);
    sheet.writeStr(R0, 25, panel.mouldName, cell);
    writeR3Cell(sheet, R0, 28, area, cell);
    writeR3Cell(sheet, R0, 29, float(N) * area, cell);
    int rect = 0, round = 0;
    for (const SingleLine& line : lines) {
        if (!isPanelOpening(line))
            continue;
        if (isRectangularOpening(line)) {
            // The counters select the column: the second rectangle (rect = 1) goes to columns 33
            // and 34. The limits keep the writes inside the columns reserved by the counting pass,
            // so a rectangle cannot spill into the round openings.
            if (rect < s.rmax) {
                const auto [dx, dz] = lineExtents(line);
                sheet.writeNum(R0, 31 + 2 * rect, double(metresToMm(std::max(dx, dz))), cell);
                sheet.writeNum(R0, 32 + 2 * rect, double(metresToMm(std::min(dx, dz))), cell);
            }
            ++rect;
        } else {
            if (round < s.cmax && line.vertices.size() >= 3) {
                // The distance between the first and third vertices is taken as the diameter,
                // which holds when the circle is stored as points a quarter turn apart. Fewer than
                // three vertices leave the cell empty, but the opening still uses up its column.
                const auto& a = line.vertices[0];
                const auto& b = line.vertices[2];
                const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
                sheet.writeNum(R0, 31 + 2 * s.rmax + round, double(metresToMm(d)), cell);
            }
            ++round;
        }
    }
    R = R0 + n;

    // Bar table.
    for (int c = 0; c < 10; ++c)
        sheet.writeStr(R, c, kSlabBarHeaders[c], s.formats.tableHeader);
    ++R;
    // Steel weight of a single panel in kilograms: G collects stiffeners and straight bars, T the
    // truss parts. Neither is multiplied by N, as they end up in the per-component cells.
    float G = 0, T = 0;
    std::vector<BaseObject*> trussLines;
    panel.trussLines(trussLines);
    if (!trussLines.empty() && setting) {
        // Two stiffener bars are counted for each truss line, so 3 lines give 6 bars. Length,
        // radius and grade come from the plate setting, hence no row without one.
        const int32_t bars = 2 * int32_t(trussLines.size());
        const float Lb = setting->stiffenerLength;
        const float g = float(bars) * RebarData::computeSteelWeight(setting->stiffenerRadius, Lb);
        sheet.writeStr(R, 0, "吊点加强筋", cell);
        sheet.writeStr(R, 1, steelGradeNameOf(setting->steelGradeIndex), cell);
        sheet.writeNum(R, 2, double(metresToMm(setting->stiffenerRadius * 2.0f)), cell);
        if (!lines.empty())
            placePanelSketch(s, R, lines.front().sketchId);
        sheet.writeNum(R, 4, double(metresToMm(Lb)), cell);
        writePanelFigures(sheet, R, bars, N, Lb, g, cell);
        G += g;
        ++R;
    }
    // The result is read by position: list 0 for straight bars (kinds 1 to 8), list 1 for trusses
    // (kind 9), list 2 for embedded parts (kinds 10 and 11). Each loop below checks the kind again
    // and drops other entries.
    const auto classified = panel.classifyRebarBatches(nullptr);
    for (const auto& item : classified[1]) {
        if (!item || item->kind != 9 || !item->truss)
            continue;
        walkingReinforcement& truss = *item->truss;
        truss.updateGeometry();
        const std::string spec = truss.getSpecificationName();
        const auto& parts = truss.getChordShape();
        // A negative detail falls back to the first line of the shape. The upper bound is checked
        // later for each part, since the parts may hold different numbers of lines.
        const size_t index = size_t(std::max(item->detail, int32_t(0)));
        for (int k = 0; k < 3; ++k) {
            RebarData* part = parts[size_t(k)].get();
            if (!part || part->removed || index >= part->shape.lines.size() || part->shape.lines[index].vertices.empty())
                continue;
            SingleLine line = part->shape.lines[index];
            const int64_t mm = metresToMm(line.getLength());
            // Part 0 occurs once in a truss, parts 1 and 2 twice. An item with count 3 therefore
            // gives rows of 3, 6 and 6 bars.
            const int32_t q = k == 0 ? item->count : 2 * item->count;
            // The length goes back from whole millimetres to metres, so that the weight and the
            // total length agree with the millimetre figure printed in the same row. The straight
            // bars further down use the unrounded length instead.
            const float length = float(mm) / 1000.0f;
            const float t = RebarData::computeSteelWeight(part->radius, float(q) * length);
            sheet.writeStr(R, 0, k == 0 ? spec : (k == 1 ? std::string("腹筋") : std::string("下弦")), cell);
            sheet.writeStr(R, 1,
                           k == 0 ? lookupWalkingChordGradeA(&spec)
                                  : (k == 1 ? lookupWalkingWebGrade(&spec) : lookupWalkingChordGradeB(&spec)),
                           cell);
            sheet.writeNum(R, 2, double(metresToMm(part->radius * 2.0f)), cell);
            placePanelSketch(s, R, line.sketchId);
            sheet.writeNum(R, 4, double(mm), cell);
            writePanelFigures(sheet, R, q, N, length, t, cell);
            T += t;
            ++R;
        }
    }
    for (const auto& item : classified[0]) {
        // firstBar is dereferenced right after this check, so an item without one has to be
        // dropped here.
        if (!item || item->kind < 1 || item->kind > 8 || !item->firstBar)
            continue;
        RebarData& bar = *item->firstBar;
        const size_t index = size_t(std::max(item->detail, int32_t(0)));
        if (bar.removed || index >= bar.shape.lines.size() || bar.shape.lines[index].vertices.empty())
            continue;
        SingleLine line = bar.shape.lines[index];
        const float L = line.getLength();
        const float g = RebarData::computeSteelWeight(bar.radius, float(item->count) * L);
        sheet.writeStr(R, 0, "条筋", cell);
        sheet.writeStr(R, 1, setting ? steelGradeNameOf(setting->steelGradeIndex) : std::string(), cell);
        sheet.writeNum(R, 2, double(metresToMm(bar.radius * 2.0f)), cell);
        placePanelSketch(s, R, line.sketchId);
        sheet.writeNum(R, 4, double(metresToMm(L)), cell);
        writePanelFigures(sheet, R, item->count, N, L, g, cell);
        G += g;
        ++R;
    }
    // Written into the top row last, since G and T are complete only now. Columns 5 and 7 are the
    // first cells of the ranges merged at the start of the block.
    sheet.writeStr(R0, 5, "单构件钢筋总重：" + panelT3(G) + "kg", cell);
    sheet.writeStr(R0, 7, "单构件桁架筋总重：" + panelT3(T) + "kg", cell);

    // Embedded parts: cable boxes and water stops.
    writeEmbeddedPartHeader(sheet, R, s.formats.tableHeader, "数量(个)");
    for (const auto& item : classified[2]) {
        if (!item || item->name.empty() || (item->kind != 10 && item->kind != 11))
            continue;
        if (item->kind == 10) {
            const auto box = getOrCreateCableBoxProperty(item->name);
            if (!box)
                continue;
            sheet.writeStr(R, 0, item->name, cell);
            sheet.writeStr(R, 1, box->materialQuality + "线盒", cell);
            sheet.writeStr(R, 2, cableBoxSpec(*box), cell);
        } else {
            const auto stop = getWaterStopProperty(item->name);
            if (!stop)
                continue;  // a water stop the library lacks is left out
            sheet.writeStr(R, 0, item->name, cell);
            sheet.writeStr(R, 1, "止水节", cell);
            sheet.writeStr(R, 2, "D=" + std::to_string(stop->diameter) + "  H=" + std::to_string(stop->height) + "0mm",
                           cell);
        }
        // Merged only after the lookup has succeeded, so an item without a library entry uses up
        // no row.
        sheet.setMerge(R, R, 2, 3);
        sheet.setMerge(R, R, 5, 7);
        sheet.writeNum(R, 4, item->count, cell);
        ++R;
    }
    ++R;
}

}  // namespace

// Returns false without parameters or when the book cannot be opened; otherwise the result is that
// of saving. The numbering comes by value, so the grouping below works on this function's own
// copy.
bool writeSlabPanelDataBook(const DataBookContext& context, ComponentNumbering numbering)
{
    if (!context.parm)
        return false;
    const ExportDxfParm& parm = *context.parm;
    SlabBookState s;
    xl::Sheet* sheet = nullptr;
    xl::Book* book = openDataBook(parm, sheet, s.formats);
    if (!book)
        return false;
    s.book = book;
    s.sheet = sheet;
    s.context = &context;
    for (int c = 0; c < 20; ++c)
        sheet->writeStr(0, 10 + c, kSlabHeaders[c], s.formats.header);

    // First pass over all chosen floors: the opening columns are shared by the whole sheet, so the
    // largest counts must be known before any block is written.
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        for (Plate* region : floor->childrenOfType<Plate>())
            for (subPlate* panel : region->childrenOfType<subPlate>()) {
                const auto [rect, round] = openingCounts(*panel);
                s.rmax = std::max(s.rmax, rect);
                s.cmax = std::max(s.cmax, round);
            }
    }
    // With 2 rectangular and 1 round opening at most, the rectangles take columns 31 to 34, the
    // round one column 35, and lastColumn is 35.
    s.lastColumn = 30 + 2 * s.rmax + s.cmax;
    for (int i = 0; i < s.rmax; ++i) {
        sheet->setMerge(0, 0, 31 + 2 * i, 32 + 2 * i);
        sheet->writeStr(0, 31 + 2 * i, "洞口(矩形)", s.formats.header);
    }
    for (int k = 0; k < s.cmax; ++k)
        sheet->writeStr(0, 31 + 2 * s.rmax + k, "洞口(圆形)", s.formats.header);

    // Grouped when panels are not classified by floor, or when they are merged by identity and not
    // by first type. Only classification by floor without that merging gives single-row blocks.
    const bool grouped = !(parm.classifyByFloor != 0 && !(parm.mergeByIdentity && !parm.mergeByFirstType));
    const std::vector<std::vector<MemberGroup>> groups = memberGroupsByFloor(parm, 0x100000, &numbering);
    int R = 1;
    for (size_t i = 0; i < parm.floors.size(); ++i) {
        FloorLayer* floor = parm.floors[i];
        if (!floor)
            continue;
        // groups is indexed in step with parm.floors, null floors included, so the skip above must
        // not shift i.
        for (const MemberGroup& group : groups[i])
            writePanelBlock(s, group, *floor, grouped, R);
        for (VirtualRevModel* model : slabReverseModels(*floor))
            if (model->record)
                writeReverseModelBlock(*model->record, R, *sheet, *book, s.formats, floor, context.building);
    }

    return saveDataBook(book, context, "-板-数据导出.xlsx");
}

}  // namespace zel
