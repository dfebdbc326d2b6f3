/*
 * Fills the six worksheets of the slab statistics: panel quantities, attached parts, truss bars,
 * bar cutting, batching and recognised areas. The first five go floor by floor with a row cursor
 * and a serial that restarts on each floor, listing the panels first and the floor's reverse
 * models after them, then leaving a gap. Panel sheets based on groups work on their own copy of
 * the numbering, so no sheet depends on another having run. Reverse models carry finished figures
 * in their record, so their rows are mostly copied from it rather than computed. Some row helpers
 * leave the cursor on their last row and others move past it, which callers must respect.
 */
#include "production/SlabStatisticsSheets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NaturalOrder.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/SingleLine.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "statistics/SlabWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

// Empty rows left between floors. The print range of the statistics sheet subtracts the same
// constant to find its last used row, so both must go on using it.
constexpr int kSlabFloorGap = 10;

// Gives null when the record's object is absent or is not a subPlate. Callers test for this and
// skip the record.
subPlate* recordPanel(const ComponentNumbering& numbering, uint32_t index)
{
    return dynamic_cast<subPlate*>(numberingRecordObject(numbering, index));
}

// The floor's groups of identical panels, members and groups in floor, area and name order.
ComponentGroups floorPanelGroups(ComponentNumbering& numbering, const ExportDxfParm& parm, const FloorLayer& floor)
{
    // With mergeByIdentity the panels are compared by all their lists, otherwise by name mode. The
    // floor bit restricts the grouping to this one floor, and sorting comes last because callers
    // hand out serials in the order returned.
    ComponentGroups groups =
        groupIdenticalComponents(numbering, parm.mergeByIdentity ? kNumberAllLists : kNumberNameMode,
                                 numberingFloorBit(floor.floorId), parm.identityTolerance);
    sortPanelGroups(numbering, groups);
    return groups;
}

// The title covers two rows, which is why callers put the headings at row + 2 and, with one
// heading row, the data from row + 3.
void writeFloorTitle(xl::Sheet& sheet, int row, int lastColumn, const std::string& text, xl::Format* format)
{
    sheet.setMerge(row, row + 1, 0, lastColumn);
    sheet.writeStr(row, 0, text, format);
}

// One entry per column; its position in the table is the column index. `wrap` selects the wrapping
// format for both the column and its heading.
struct SheetColumn {
    double width;
    const char* header;
    bool wrap;
};

// N is deduced from the table, so widths and headings follow its length by themselves. The last
// column given to writeFloorTitle and the merge loops are literals and must be adjusted by hand
// when a column is added.
template <size_t N>
void setSheetColumns(xl::Sheet& sheet, const SheetColumn (&columns)[N], xl::Format* format, xl::Format* wrapFormat)
{
    for (size_t c = 0; c < N; ++c)
        sheet.setCol(int(c), int(c), columns[c].width, columns[c].wrap ? wrapFormat : format);
}

template <size_t N>
void writeSheetHeaders(xl::Sheet& sheet, int row, const SheetColumn (&columns)[N], xl::Format* format,
                       xl::Format* wrapFormat)
{
    for (size_t c = 0; c < N; ++c)
        sheet.writeStr(row, int(c), columns[c].header, columns[c].wrap ? wrapFormat : format);
}

// The main plate comes first, then the further ones, with null entries dropped. The pointers are
// borrowed from the record and must not outlive it. A model without a record gives an empty list,
// so a caller that has found entries may dereference the record.
std::vector<const PlateInfo*> modelEntries(const VirtualRevModel& model)
{
    std::vector<const PlateInfo*> out;
    if (!model.record)
        return out;
    if (model.record->plate)
        out.push_back(model.record->plate.get());
    for (const auto& more : model.record->morePlates)
        if (more)
            out.push_back(more.get());
    return out;
}

// Adds each row's unitWeight once, without multiplying by the row's count. Null rows are skipped
// and an empty list gives 0.
float sumPieceWeights(const std::vector<std::shared_ptr<rebarInfo>>& rows)
{
    float sum = 0;
    for (const auto& r : rows)
        if (r)
            sum += r->unitWeight;
    return sum;
}

float sumTotalWeights(const std::vector<std::shared_ptr<rebarInfo>>& rows)
{
    float sum = 0;
    for (const auto& r : rows)
        if (r)
            sum += r->totalWeight;
    return sum;
}

// Adds the counts of the items, not the number of entries: two entries with counts 2 and 3 give 5.
int sumItemCounts(const std::vector<std::shared_ptr<embedInfo>>& items)
{
    int sum = 0;
    for (const auto& e : items)
        if (e)
            sum += e->count;
    return sum;
}

// The live panels of the floor's live slab regions, by numbering area, then natural name order.
std::vector<subPlate*> floorPanelsInOrder(const FloorLayer& floor)
{
    // Area index and name are worked out once per panel here, instead of at every comparison
    // during the sort.
    std::vector<std::pair<subPlate*, std::pair<int, std::string>>> keyed;
    for (Plate* region : floor.childrenOfType<Plate>())
        for (subPlate* panel : region->panels())
            if (panel && !panel->isRemoved())
                keyed.push_back({panel, {floor.findNumberingAreaIndex(*panel), makeQualifiedName(*panel, false)}});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.first != b.second.first)
            return a.second.first < b.second.first;
        // naturalOrderLess is asked both ways to tell "greater" from "equal". Only names that rank
        // equal in the same area fall through to the object address, which keeps the ordering
        // strict.
        if (naturalOrderLess(a.second.second, b.second.second))
            return true;
        if (naturalOrderLess(b.second.second, a.second.second))
            return false;
        return a.first < b.first;
    });
    std::vector<subPlate*> out;
    for (const auto& k : keyed)
        out.push_back(k.first);
    return out;
}

}  // namespace

// Models below the slab regions come first, then those attached directly to the floor, which must
// carry the slab type flag. Models without a record are left out, so callers may dereference
// record without a check.
std::vector<VirtualRevModel*> slabReverseModels(const FloorLayer& floor)
{
    std::vector<VirtualRevModel*> out;
    for (Plate* region : floor.childrenOfType<Plate>())
        for (VirtualRevModel* model : region->childrenOfType<VirtualRevModel>())
            if (model->record)
                out.push_back(model);
    // Models directly under the floor can belong to other member types, hence the type test that
    // the loop over the regions does not need.
    for (VirtualRevModel* model : floor.childrenOfType<VirtualRevModel>())
        if (model->memberType == subPlate::kTypeFlag && model->record)
            out.push_back(model);
    return out;
}

// ---- 叠合板 ----------------------------------------------------------------------------------------

namespace {

// Sixteen columns, 0 to 15. The title width, the merge loop and the print range of
// writeSlabStatisticsSheet repeat these numbers.
const SheetColumn kStatisticsColumns[] = {
    {5, "序号", false},           {15, "构件名称", true},         {15, "实际跨度（mm）", false},
    {15, "实际宽度（mm）", false}, {18, "预制板厚度（mm）", false}, {15, "面积（m²）/块", false},
    {15, "体积（m³）/块", false},  {15, "钢筋重量（kg）", false},   {15, "桁架筋重量(kg)", false},
    {15, "重量（t）/块", false},   {15, "总块数（块）", false},     {18, "桁架筋总重量（kg）", false},
    {15, "钢筋总重量（kg）", false}, {15, "总面积（m²）", false},   {15, "总体积（m³）", false},
    {15, "板总重量（t）", false}};

}  // namespace

// Returns how many components were listed: every member of each group plus one for each reverse
// model. A null sheet gives 0. The numbering is this function's own copy, which the grouping may
// change freely.
int writeSlabStatisticsSheet(const ExportDxfParm& parm, xl::Sheet* sheet, ComponentNumbering numbering,
                             xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* /*leftFormat*/)
{
    if (!sheet)
        return 0;
    sheet->setName("叠合板");
    setSheetColumns(*sheet, kStatisticsColumns, centreFormat, centreWrapFormat);
    int row = 0, listed = 0;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        writeFloorTitle(*sheet, row, 15, "叠合板统计一览表(第" + floor->floorRangeText() + "层)", centreFormat);
        writeSheetHeaders(*sheet, row + 2, kStatisticsColumns, centreFormat, centreWrapFormat);
        row += 3;
        int serial = 1;
        for (const auto& group : floorPanelGroups(numbering, parm, *floor)) {
            subPlate* panel = group.empty() ? nullptr : recordPanel(numbering, group.front());
            if (!panel)
                continue;
            // A group takes one serial but as many rows as it has members. A group of 3 at row 3
            // merges rows 3 to 5 in every column, and the next group starts at row 6 with the next
            // serial.
            const int n = int(group.size());
            if (n > 1)
                for (int c = 0; c < 16; ++c)
                    sheet->setMerge(row, row + n - 1, c, c);
            writeSlabStatisticsRow(*panel, *sheet, row, numbering, group, serial, floor->storeyCount, centreFormat,
                                   centreWrapFormat, true, &parm);
            row += n;
            ++serial;
            listed += n;
        }
        for (VirtualRevModel* model : slabReverseModels(*floor)) {
            // writeRevModelRows leaves the cursor on the last row it wrote, so the increment that
            // follows is what moves to the next free row.
            writeRevModelRows(*model, *sheet, row, serial, centreFormat, centreWrapFormat);
            ++row;
            ++serial;
            ++listed;
        }
        row += kSlabFloorGap;
    }
    // Printed across: every column on one page wide, the first title and headings on each page.
    xl::PageSetup& page = sheet->pageSetup();
    page.landscape = true;
    page.fitPagesWide = 1;
    // Rows 0 to 2 are the two title rows and the heading row of the first floor.
    page.repeatRowFirst = 0;
    page.repeatRowLast = 2;
    page.printRowFirst = 0;
    page.printColFirst = 0;
    // Takes off the gap added after the last floor and steps back to the last used row. One floor
    // with 4 data rows ends with row = 3 + 4 + 10 = 17, so the range ends at row 6. The max covers
    // an export without floors.
    page.printRowLast = std::max(0, row - kSlabFloorGap - 1);
    page.printColLast = 15;
    return listed;
}

// Writes one row per plate entry, all under the same serial. On return row is the last row
// written, or unchanged when there are no entries; the caller adds the final step.
void writeRevModelRows(const VirtualRevModel& model, xl::Sheet& sheet, int& row, int serial,
                       xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    const auto entries = modelEntries(model);
    if (entries.empty())
        return;
    const TabPhaseResoult& r = *model.record;
    // Summed over the whole model, so each of its entries shows the same bar and truss weights.
    const float bars = sumPieceWeights(r.rebars), trusses = sumPieceWeights(r.trusses);
    const float barsTotal = sumTotalWeights(r.rebars), trussesTotal = sumTotalWeights(r.trusses);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlateInfo& p = *entries[i];
        const int at = row + int(i);
        // A component without a height has no area to derive.
        const float area = p.thickness != 0 ? p.volume / p.thickness : 0.0f;
        sheet.writeNum(at, 0, serial, centreFormat);
        sheet.writeStr(at, 1, p.number, centreWrapFormat);
        sheet.writeNum(at, 2, double(metresToMm(p.length)), centreFormat);
        sheet.writeNum(at, 3, double(metresToMm(p.width)), centreFormat);
        sheet.writeNum(at, 4, double(metresToMm(p.thickness)), centreFormat);
        // The model's totals are its own (its pieces need not come in equal numbers).
        const SlabBlockValues totals{float(p.totalCount) * area, p.totalVolume, barsTotal, trussesTotal, p.totalWeight};
        writeSlabStatisticsValues(sheet, at, {area, p.volume, bars, trusses, p.weight}, p.totalCount, centreFormat,
                                  &totals);
    }
    row += int(entries.size()) - 1;
}

// ---- 叠合板附属构件 ----------------------------------------------------------------------------------

namespace {

// Nine columns, 0 to 8; the title width and the merge loop of the sheet writer repeat this count.
const SheetColumn kPartsColumns[] = {{5, "序号", false},
                                     {15, "构件名称", true},
                                     {20, "预埋套件个数(个)/块", false},
                                     {20, "预埋线盒个数(个)/块", false},
                                     {20, "预埋止水节个数(个)/块", false},
                                     {20, "总块数(块)", false},
                                     {20, "预埋套管总数(个)", false},
                                     {20, "预埋线盒总数(个)", false},
                                     {20, "预埋止水节总数(个)", false}};

}  // namespace

// Walks floors, groups and reverse models in the same order and with the same grouping as the
// statistics sheet, so a panel group has the same serial in both. A null sheet is ignored.
void writeSlabAttachedPartsSheet(const ExportDxfParm& parm, xl::Sheet* sheet, ComponentNumbering numbering,
                                 xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* /*leftFormat*/)
{
    if (!sheet)
        return;
    sheet->setName("叠合板附属构件");
    setSheetColumns(*sheet, kPartsColumns, centreFormat, centreWrapFormat);
    int row = 0;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        writeFloorTitle(*sheet, row, 8, "叠合板附属构件一览表(第" + floor->floorRangeText() + "层)", centreFormat);
        writeSheetHeaders(*sheet, row + 2, kPartsColumns, centreFormat, centreWrapFormat);
        row += 3;
        int serial = 1;
        for (const auto& group : floorPanelGroups(numbering, parm, *floor)) {
            subPlate* panel = group.empty() ? nullptr : recordPanel(numbering, group.front());
            if (!panel)
                continue;
            const int n = int(group.size());
            if (n > 1)
                for (int c = 0; c < 9; ++c)
                    sheet->setMerge(row, row + n - 1, c, c);
            writeSlabAccessoryRow(*panel, *sheet, row, numbering, group, serial, floor->storeyCount, centreFormat,
                                  centreWrapFormat, true);
            row += n;
            ++serial;
        }
        for (VirtualRevModel* model : slabReverseModels(*floor)) {
            // As on the statistics sheet, the helper stops on its last row and the increment below
            // steps past it.
            writeRevModelPartsRows(*model, *sheet, row, serial, centreFormat, centreWrapFormat);
            ++row;
            ++serial;
        }
        row += kSlabFloorGap;
    }
}

// Columns 2 and 6, the sleeve figures, are not written for reverse models. The cursor follows the
// rule of writeRevModelRows: last row written on return, unchanged without entries.
void writeRevModelPartsRows(const VirtualRevModel& model, xl::Sheet& sheet, int& row, int serial,
                            xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    const auto entries = modelEntries(model);
    if (entries.empty())
        return;
    // embeds1 supplies the cable box columns 3 and 7, embeds2 the water stop columns 4 and 8. Both
    // sums belong to the whole model and repeat on each of its entries.
    const int boxes = sumItemCounts(model.record->embeds1);
    const int stops = sumItemCounts(model.record->embeds2);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlateInfo& p = *entries[i];
        const int at = row + int(i);
        const int k = p.totalCount;
        sheet.writeNum(at, 0, serial, centreFormat);
        sheet.writeStr(at, 1, p.number, centreWrapFormat);
        // Integer quotients, as the drawings count them; no quotient without components.
        if (k > 0) {
            // The division is done on integers before the conversion, so 7 boxes over 3 components
            // are shown as 2, not 2.3. The k > 0 test keeps it from dividing by zero.
            writeDecimalCell(sheet, at, 3, float(boxes / k), 1, centreFormat);
            writeDecimalCell(sheet, at, 4, float(stops / k), 1, centreFormat);
        }
        sheet.writeNum(at, 5, k, centreFormat);
        sheet.writeNum(at, 7, boxes, centreFormat);
        sheet.writeNum(at, 8, stops, centreFormat);
    }
    row += int(entries.size()) - 1;
}

// ---- 叠合板桁架筋统计表 ------------------------------------------------------------------------------

namespace {

const SheetColumn kTrussColumns[] = {{5, "序号", false},          {15, "桁架筋规格", false},
                                     {15, "道数", false},          {15, "单道长度(mm)", false},
                                     {15, "单根重(kg)", false},    {15, "总长(mm)", false},
                                     {15, "总重(kg)", false}};

}  // namespace

// Unlike the two sheets before it, this one lists bars rather than panels: the trusses of the
// whole floor are pooled, summarised and then numbered.
void writeSlabTrussSheet(const ExportDxfParm& parm, xl::Sheet* sheet, ComponentNumbering numbering,
                         xl::Format* centreFormat, xl::Format* /*leftFormat*/)
{
    if (!sheet)
        return;
    sheet->setName("叠合板桁架筋统计表");
    setSheetColumns(*sheet, kTrussColumns, centreFormat, centreFormat);
    int row = 0;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        std::vector<std::shared_ptr<walkingReinforcement>> trusses;
        // The groups are only a way to reach the floor's panels. Each member is visited and its
        // trusses are added, so the merge settings in parm play no part here.
        for (const auto& group : groupIdenticalComponents(numbering, kNumberAllLists, numberingFloorBit(floor->floorId), 0))
            for (uint32_t index : group)
                if (subPlate* panel = recordPanel(numbering, index); panel && panel->trusses)
                    for (auto& t : panel->trusses->copyWalkingList())
                        trusses.push_back(std::move(t));
        TrussLineGroups summaries = summarizeTrussBars(trusses);
        // Sorted before any row is written, because serials are given in output order. The stable
        // sort keeps entries that compare equal in the order of the summary.
        std::stable_sort(summaries.begin(), summaries.end(), lessTrussBarEntry);

        writeFloorTitle(*sheet, row, 6, "叠合板桁架筋一览表(第" + floor->floorRangeText() + "层)", centreFormat);
        writeSheetHeaders(*sheet, row + 2, kTrussColumns, centreFormat, centreFormat);
        row += 3;
        int serial = 1;
        for (const auto& summary : summaries)
            writeSlabTrussBarRow(*sheet, row++, summary, serial++, floor->storeyCount, centreFormat);
        // The helper advances row and serial itself, one step per truss, so nothing is incremented
        // here, unlike in the loops of the two sheets above.
        for (VirtualRevModel* model : slabReverseModels(*floor))
            writeRevModelTrussRows(*model, floor, *sheet, row, serial, centreFormat);
        row += kSlabFloorGap;
    }
}

// Writes a row for each non-null truss of the record and leaves row and serial ready for the next
// line. The lengths and weights are taken from the record as they are.
void writeRevModelTrussRows(const VirtualRevModel& model, const FloorLayer* floor, xl::Sheet& sheet, int& row,
                            int& serial, xl::Format* centreFormat)
{
    if (!model.record)
        return;
    // The lookup table is optional. Without a floor or its drawing processor, the bar keeps the
    // specification it was built with.
    const ParmTabSearchProssor* names = floor ? floor->slabDrawingProcessor.get() : nullptr;
    for (const auto& t : model.record->trusses) {
        if (!t)
            continue;
        // A throwaway object, used only to turn the truss name into a printable specification. It
        // is never attached to a panel.
        walkingReinforcement bar;
        bar.setPathPoints({{VORN::Vector3::ZERO, t->unitLength}});
        if (names) {
            const auto found = names->trussCodes.find(t->name);
            // A text entry takes precedence over a numeric code, and the code is applied only when
            // it differs from the current type index. A name absent from the table leaves the bar
            // unchanged.
            if (found != names->trussCodes.end()) {
                if (!found->second.text.empty())
                    bar.setSpecName(found->second.text);
                else if (found->second.code != bar.typeIndex)
                    bar.setTypeIndex(found->second.code);
            }
        }
        sheet.writeNum(row, 0, serial++, centreFormat);
        sheet.writeStr(row, 1, bar.getSpecificationName(), centreFormat);
        sheet.writeNum(row, 2, t->count, centreFormat);
        // Lengths are kept in metres and the headings ask for millimetres, so 3.6 is shown as
        // 3600.
        writeShownWhole(sheet, row, 3, t->unitLength * 1000.0f, centreFormat);
        writeShownDecimals(sheet, row, 4, t->unitWeight, 2, centreFormat);
        writeShownWhole(sheet, row, 5, t->totalLength * 1000.0f, centreFormat);
        writeShownDecimals(sheet, row, 6, t->totalWeight, 2, centreFormat);
        ++row;
    }
}

// ---- 钢筋下料统计表 ----------------------------------------------------------------------------------

namespace {

// Eleven columns, 0 to 10. Column 4 is wider than the others because it holds the bar sketch.
const SheetColumn kCuttingColumns[] = {
    {5, "序号", false},         {10, "直径", false},        {15, "钢筋等级", false},     {15, "是否为抗震钢筋", false},
    {27.71, "图例", false},     {20, "钢筋弯折类型", true}, {10, "根数", false},         {15, "单根长(mm)", false},
    {15, "单根重量(kg)", false}, {15, "总长(mm)", false},    {15, "总重(kg)", false}};

}  // namespace

// The list is built from the floor's cut records rather than from panel groups, so the numbering
// is not used. Panel bars, lifting point bars and reverse model bars follow one another and share
// one run of serials on each floor.
void writeSlabCuttingListSheet(const ExportDxfParm& parm, xl::Sheet* sheet, ComponentNumbering /*numbering*/,
                               xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* /*leftFormat*/,
                               xl::Book& book, const SketchImageSet* sketches, SlabSketchPictures* pictures)
{
    if (!sheet)
        return;
    // The caller's picture cache is used if there is one. Otherwise a local cache serves all
    // floors of this call and ends with it.
    SlabSketchPictures own;
    SlabSketchPictures& cache = pictures ? *pictures : own;
    sheet->setName("钢筋下料统计表");
    setSheetColumns(*sheet, kCuttingColumns, centreFormat, centreWrapFormat);
    int row = 0;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        writeFloorTitle(*sheet, row, 10, "叠合板钢筋下料一览表(第" + floor->floorRangeText() + "层)", centreFormat);
        writeSheetHeaders(*sheet, row + 2, kCuttingColumns, centreFormat, centreWrapFormat);
        row += 3;
        int serial = 1;
        for (const SlabBarCutRecord& record : collectSlabBarCutRecords(*floor))
            writeSlabBarCutRow(*sheet, record, row, serial++, floor->storeyCount, centreFormat, centreWrapFormat,
                               book, sketches, cache);
        writeLiftingPointBarCutRows(*sheet, *floor, row, serial, centreFormat, book, sketches, cache);
        for (VirtualRevModel* model : slabReverseModels(*floor))
            writeRevModelBarRows(*model, book, *sheet, row, serial, centreFormat, centreWrapFormat);
        row += kSlabFloorGap;
    }
}

// Writes a row for each non-null bar of the record and advances row and serial as it goes, so the
// caller adds nothing.
void writeRevModelBarRows(const VirtualRevModel& model, xl::Book& book, xl::Sheet& sheet, int& row, int& serial,
                          xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    if (!model.record)
        return;
    for (const auto& b : model.record->rebars) {
        if (!b)
            continue;
        sheet.writeNum(row, 0, serial++, centreFormat);
        // The radius in metres times 2000 gives the diameter in millimetres: 0.005 becomes 10. A
        // second radius of 0.006 turns the cell into the text "10/12", while a single diameter
        // stays a number.
        const int64_t d1 = roundHalfAway(double(b->radius) * 2000.0);
        if (b->radius2 != 0)
            sheet.writeStr(row, 1, std::to_string(d1) + "/" + std::to_string(roundHalfAway(double(b->radius2) * 2000.0)),
                           centreFormat);
        else
            sheet.writeNum(row, 1, double(d1), centreFormat);
        sheet.writeStr(row, 2, steelGradeNameOf(b->grade), centreFormat);
        // Reverse model bars are always listed as not seismic; the record is not consulted.
        sheet.writeStr(row, 3, "否", centreFormat);
        // The cell is written before the picture, so the column keeps its format for bars without
        // a sketch too.
        sheet.writeStr(row, 4, " ", centreFormat);
        if (!b->sketchPng.empty())
            placeCellPicture(book, sheet, row, 4, b->sketchPng, b->sketchWidth, b->sketchHeight, 8.0,
                             sheet.defaultRowHeight(), centreFormat);
        sheet.writeStr(row, 5, "", centreWrapFormat);
        sheet.writeNum(row, 6, b->count, centreFormat);
        writeShownWhole(sheet, row, 7, b->unitLength * 1000.0f, centreFormat);
        writeShownDecimals(sheet, row, 8, b->unitWeight, 2, centreFormat);
        writeShownWhole(sheet, row, 9, b->totalLength * 1000.0f, centreFormat);
        writeShownDecimals(sheet, row, 10, b->totalWeight, 2, centreFormat);
        ++row;
    }
}

// ---- 构件配料单 --------------------------------------------------------------------------------------

namespace {

// Eleven columns, 0 to 10. The project row above the headings is written separately and does not
// follow this table.
const SheetColumn kBatchingColumns[] = {{5, "序号", false},  {15, "虚拟台车号", false}, {15, "模具码", false},
                                        {15, "构件名称", false}, {15, "类别", false},    {15, "名称1", false},
                                        {15, "名称2", false},   {20, "规格", false},      {15, "尺寸(mm)", false},
                                        {10, "单位", false},    {10, "数量", false}};

}  // namespace

// Lists panels one by one instead of by group, so it needs no numbering. Its order comes from
// floorPanelsInOrder.
void writeSlabBatchingSheet(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat,
                            xl::Format* centreWrapFormat, xl::Format* /*leftFormat*/)
{
    if (!sheet)
        return;
    sheet->setName("构件配料单");
    setSheetColumns(*sheet, kBatchingColumns, centreFormat, centreFormat);
    int row = 0;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        writeFloorTitle(*sheet, row, 10, "构件配料单导出(第" + floor->floorRangeText() + "层)", centreFormat);
        sheet->writeStr(row + 2, 0, "工厂", centreFormat);
        sheet->writeStr(row + 2, 2, "项目名称", centreFormat);
        sheet->setMerge(row + 2, row + 2, 3, 4);
        sheet->setMerge(row + 2, row + 2, 5, 9);
        sheet->writeStr(row + 2, 5, "构件类型", centreFormat);
        writeSheetHeaders(*sheet, row + 3, kBatchingColumns, centreFormat, centreFormat);
        // One row more than on the other sheets: two title rows, the row with factory, project and
        // component type, then the headings.
        row += 4;
        const std::vector<subPlate*> panels = floorPanelsInOrder(*floor);
        // A floor without panels ends after its header: its reverse models are not listed.
        if (panels.empty())
            continue;
        int serial = 1;
        for (subPlate* panel : panels)
            writeSlabBatchingRows(*panel, *sheet, row, serial, floor->storeyCount, centreFormat);
        for (VirtualRevModel* model : slabReverseModels(*floor))
            writeRevModelBatchingRows(*model, *sheet, row, serial, centreFormat, centreWrapFormat);
        row += kSlabFloorGap;
    }
}

// Every plate entry gets the model's full item list, since the items belong to the model and not
// to a single plate. Row and serial are advanced through the references, so the caller adds
// nothing.
void writeRevModelBatchingRows(const VirtualRevModel& model, xl::Sheet& sheet, int& row, int& serial,
                               xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    for (const PlateInfo* p : modelEntries(model)) {
        // The number is written on the first item row before the items are. The item helper does
        // not touch columns 1 to 3, so it survives.
        const int first = row;
        sheet.writeStr(first, 3, p->number, centreFormat);
        writeEmbedItemRows(model.record->embeds1, sheet, centreFormat, centreWrapFormat, row, serial);
        writeEmbedItemRows(model.record->embeds2, sheet, centreFormat, centreWrapFormat, row, serial);
        writeEmbedItemRows(model.record->embeds3, sheet, centreFormat, centreWrapFormat, row, serial);
        // An entry without items keeps a row of its own, so that the next entry's name does not
        // overwrite its name.
        if (row == first)
            ++row;
        // Columns 1 to 3 are joined over the entry's rows: starting at row 10 with 3 items, row
        // ends at 13 and rows 10 to 12 are merged. A single row needs no merge.
        if (row - first >= 2)
            for (int c = 1; c <= 3; ++c)
                sheet.setMerge(first, row - 1, c, c);
    }
}

// One row and one serial per non-null item. An empty list changes neither counter, which is how
// writeRevModelBatchingRows recognises an entry without items.
void writeEmbedItemRows(const std::vector<std::shared_ptr<embedInfo>>& items, xl::Sheet& sheet,
                        xl::Format* centreFormat, xl::Format* centreWrapFormat, int& row, int& serial)
{
    for (const auto& e : items) {
        if (!e)
            continue;
        sheet.writeNum(row, 0, serial, centreFormat);
        sheet.writeStr(row, 4, "水电预埋件类", centreFormat);
        sheet.writeStr(row, 5, e->name, centreFormat);
        sheet.writeStr(row, 7, e->spec, centreWrapFormat);
        sheet.writeStr(row, 9, "个", centreFormat);
        sheet.writeNum(row, 10, e->count, centreFormat);
        ++row;
        ++serial;
    }
}

// ---- 总面积统计 --------------------------------------------------------------------------------------

float sumOutlineAreas(std::vector<std::shared_ptr<SearchResult>> results)
{
    float sum = 0;
    for (const auto& result : results) {
        // Hidden results are left out of the total, as are null entries.
        if (!result || result->hidden)
            continue;
        SingleLine line;
        // The outline is flattened to y = 0, so the area is that of the plan view whatever the
        // height of the points.
        for (const VORN::Vector3& p : result->recognisedOutline)
            line.addPoint(VORN::Vector3(p.x, 0, p.z));
        // Fewer than three points enclose no area.
        if (line.vertices.size() < 3)
            continue;
        // The line is closed and its orientation updated once all points are in and before the
        // area is read. Keep this order.
        line.closed = true;
        line.updateOrientation();
        sum += line.getArea();
    }
    return sum;
}

// One row per floor with no gap between floors, starting at row 3 below the title and headings. A
// null sheet is ignored.
void writeAreaStatisticsSheet(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat)
{
    if (!sheet)
        return;
    sheet->setName("总面积统计");
    sheet->setCol(0, 0, 8, centreFormat);
    sheet->setCol(1, 5, 15, centreFormat);
    sheet->setMerge(0, 1, 0, 6);
    sheet->writeStr(0, 0, "总面积统计一览表(单位:m²)", centreFormat);
    sheet->repeatRowsOnEveryPage(0, 2);
    const char* headers[] = {"楼层", "板", "板后浇带面积(mm²)", "墙(预制)", "墙(非预制)", "梁", "柱"};
    for (int c = 0; c < 7; ++c)
        sheet->writeStr(2, c, headers[c], centreFormat);
    int row = 3;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        sheet->writeStr(row, 0, floor->floorRangeText(), centreFormat);
        // Result kinds: 4 slabs, 8 prefabricated walls, 2 walls, 3 beams, 1 columns.
        const std::pair<int, int> kinds[] = {{1, 4}, {3, 8}, {4, 2}, {5, 3}, {6, 1}};
        // Each pair is {column, result kind}. Column 2 is missing because the strip areas come
        // from the slab regions and not from the search results.
        for (const auto& [column, kind] : kinds) {
            float area = 0;
            // A floor that has no search, or no results of this kind, gets 0 rather than an empty
            // cell.
            if (floor->search) {
                const auto it = floor->search->results.find(kind);
                if (it != floor->search->results.end())
                    area = sumOutlineAreas(it->second);
            }
            writeDecimalCell(*sheet, row, column, area, 3, centreFormat);
        }
        float strips = 0;
        for (Plate* region : floor->childrenOfType<Plate>())
            strips += region->uncoveredArea();
        // Square metres to square millimetres, the unit named in this column's heading: 1.5 m² is
        // written as 1500000.
        writeDecimalCell(*sheet, row, 2, strips * 1000000.0f, 0, centreFormat);
        ++row;
    }
}

// ---- the book ----------------------------------------------------------------------------------

void writeSlabStatisticsSheets(const ExportDxfParm& parm, xl::Book& book, const ComponentNumbering& numbering,
                               const SketchImageSet* sketches)
{
    // The wrapping format starts from the centred one, so the alignments are set before it is
    // created.
    xl::Format* centre = book.addFormat();
    centre->setAlignH(xl::ALIGNH_CENTER);
    centre->setAlignV(xl::ALIGNV_CENTER);
    xl::Format* wrap = book.addFormat(centre);
    wrap->setWrap(true);
    xl::Format* left = book.addFormat();
    left->setAlignH(xl::ALIGNH_LEFT);
    // Declared here so that it lasts until the cutting list is done; that is the only sheet given
    // the cache.
    SlabSketchPictures pictures;
    // The names given to addSheet are temporary, as each writer renames its sheet. The order of
    // these calls fixes the order of the tabs. The first three writers and the cutting list take
    // the numbering by value, so the caller's numbering stays as it was.
    writeSlabStatisticsSheet(parm, book.addSheet("Sheet1"), numbering, centre, wrap, left);
    writeSlabAttachedPartsSheet(parm, book.addSheet("Sheet2"), numbering, centre, wrap, left);
    writeSlabTrussSheet(parm, book.addSheet("Sheet3"), numbering, centre, left);
    writeSlabCuttingListSheet(parm, book.addSheet("Sheet4"), numbering, centre, wrap, left, book, sketches, &pictures);
    writeSlabBatchingSheet(parm, book.addSheet("Sheet5"), centre, wrap, left);
    writeAreaStatisticsSheet(parm, book.addSheet("Sheet6"), centre);
}

}  // namespace zel
