/*
 * Fills the sheets of a component workbook floor by floor: an overview, a bar cutting list, an
 * embedded-part list and bar details per component. A MemberBookKind picks the components through
 * floorMembersOfKind, and the sheet functions static_cast them to the class that kind implies.
 * Reverse models of the same kind follow the floor's components, written from their stored
 * records. The next free row passes from block to block, so the blocks stack downwards. Wall and
 * stair data come from the MemberRowSources callbacks when set, otherwise from the components
 * themselves.
 */
#include "production/MemberStatisticsSheets.h"

#include <algorithm>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamWorkbookRows.h"
#include "column/Column2.h"
#include "drawing/column/ColumnWorkbookRows.h"
#include "drawing/stair/StairEmbeddedParts.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NaturalOrder.h"
#include "foundation/RebarGrades.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/subStairStair.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/WallWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "wall/Wall_prefab3D.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

// Added to the next free row to place the following floor's title. In the overview, five
// components without reverse models fill rows 3-7 of the first floor, so the next title starts at
// row 18.
constexpr int kMemberFloorGap = 10;

struct MemberSheetColumn {
    double width;
    const char* header;
};

// The position in the array is the sheet column. The row writers use fixed column numbers and the
// overview title is merged over columns 0-12, so adding or moving an entry means changing those as
// well.
const MemberSheetColumn kMemberStatisticsColumns[] = {
    {5, "序号"},           {15, "构件名称"},     {15, "长(mm)"},         {15, "宽(mm)"},        {18, "高(mm)"},
    {15, "体积(m3/块)"},   {15, "混凝土强度"},   {15, "钢筋重量(kg)"},   {15, "重量(t/块)"},    {15, "总块数(块)"},
    {15, "钢筋总重量(kg)"}, {15, "总体积(m3)"},  {15, "总重量(t)"}};

// The type flags a reverse model of the kind stands for.
bool revModelOfKind(uint32_t memberType, MemberBookKind kind)
{
    // The comparison is for equality, not a bit test: a memberType with two of these flags set
    // matches no kind. Walls are the one kind that accepts either of two values.
    switch (kind) {
    case MemberBookKind::Slab: return memberType == 0x100000;
    case MemberBookKind::Beam: return memberType == 0x200;
    case MemberBookKind::Column: return memberType == 0x2000;
    case MemberBookKind::Wall: return memberType == 0x4000 || memberType == 0x8000;
    case MemberBookKind::Stair: return memberType == 0x400;
    }
    return false;
}

}  // namespace

// Collects what the stair row writers need from the flight itself. flightInputOf falls back to
// this when no stairInput callback is set, so the overview, cutting, embedded-part and detail
// sheets get the same figures for a flight.
StairRowsInput stairRowsInput(subStairStair& flight)
{
    StairRowsInput in;
    in.qualifiedName = makeQualifiedName(flight, false);
    in.volume = flight.getVolume();
    in.weight = flight.getWeight();
    // A flight without a setting keeps the default concreteGrade of StairRowsInput.
    if (const stairSetting* setting = flight.getStairSetting())
        in.concreteGrade = setting->concreteIntensity;
    in.schedule = flight.drawingData.schedule;
    for (const StairEmbeddedPart& part : listStairEmbeddedParts(flight, StairEmbeddedVariant::List))
        in.embeddedParts.push_back({part.code, part.name, part.note, part.count});
    return in;
}

namespace {

std::vector<RebarGroupRecord> wallRecordsOf(Wall_prefab3D& wall, const MemberRowSources& sources)
{
    // The callback replaces the stored bar rows entirely; the two are not merged. Without it the
    // records are those already held in the wall's statistics, and nothing is recomputed here.
    return sources.wallRecords ? sources.wallRecords(wall) : wall.statistics.barRows;
}

StairRowsInput flightInputOf(subStairStair& flight, const MemberRowSources& sources)
{
    return sources.stairInput ? sources.stairInput(flight) : stairRowsInput(flight);
}

}  // namespace

// Returns the floor's components of one kind in book order. The class behind the pointers is fixed
// by kind: subPlate for slabs, Beam2, Column2, Wall_prefab3D, and subStairStair for stairs. The
// sheet functions static_cast on that basis without a check, so a new source of members must keep
// to it. The pointers are borrowed from the floor.
std::vector<BaseObject*> floorMembersOfKind(const FloorLayer& floor, MemberBookKind kind)
{
    std::vector<BaseObject*> members;
    switch (kind) {
    case MemberBookKind::Slab:
        // Slab panels hang below their regions, so the list is gathered region by region; the sort
        // further down then mixes the regions by area and name.
        for (Plate* region : floor.childrenOfType<Plate>())
            for (subPlate* panel : region->childrenOfType<subPlate>())
                members.push_back(panel);
        break;
    case MemberBookKind::Beam:
        for (Beam2* beam : floor.childrenOfType<Beam2>())
            if (beam->layerColours)
                members.push_back(beam);
        break;
    case MemberBookKind::Column:
        for (Column2* column : floor.childrenOfType<Column2>())
            if (column->layerColours)
                members.push_back(column);
        break;
    case MemberBookKind::Wall:
        for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>())
            members.push_back(wall);
        break;
    case MemberBookKind::Stair:
        for (Stair* stair : floor.childrenOfType<Stair>())
            for (subStairStair* flight : stair->collectFlights(false))
                if (flight)
                    members.push_back(flight);
        break;
    }
    // Names and areas once per member, not per comparison.
    struct Keyed {
        // Compared before the name. Components outside every numbering area have -1 and so come
        // first.
        int area;
        std::string name;
        BaseObject* member;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(members.size());
    for (BaseObject* member : members)
        keyed.push_back({floor.findNumberingAreaIndex(*member), makeQualifiedName(*member, false), member});
    // A stable sort keeps components with the same area and name in the order they were gathered,
    // so repeated runs over an unchanged floor agree. The name order is natural rather than
    // bytewise: a name ending in 2 comes before the same name ending in 10.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.area != b.area)
            return a.area < b.area;
        return naturalOrderLess(a.name, b.name);
    });
    // keyed has exactly one entry per member, so writing back over members by index loses none and
    // needs no resize.
    for (size_t i = 0; i < keyed.size(); ++i)
        members[i] = keyed[i].member;
    return members;
}

// Lists the floor's reverse models for one kind: for slabs and stairs first those under a region
// or a stair, then the floor's own whose memberType fits. They keep the order in which they are
// found; unlike the components they are not sorted.
std::vector<VirtualRevModel*> memberReverseModels(const FloorLayer& floor, MemberBookKind kind)
{
    std::vector<VirtualRevModel*> out;
    const auto add = [&](VirtualRevModel* model) {
        // The sheet functions dereference model->record without asking again, so this test is what
        // makes that valid.
        if (model && model->record)
            out.push_back(model);
    };
    // Models under a slab region or a stair belong to its list, whatever they stand for.
    if (kind == MemberBookKind::Slab)
        for (Plate* region : floor.childrenOfType<Plate>())
            for (VirtualRevModel* model : region->childrenOfType<VirtualRevModel>())
                add(model);
    if (kind == MemberBookKind::Stair)
        for (Stair* stair : floor.childrenOfType<Stair>())
            for (VirtualRevModel* model : stair->childrenOfType<VirtualRevModel>())
                add(model);
    for (VirtualRevModel* model : floor.childrenOfType<VirtualRevModel>())
        if (revModelOfKind(model->memberType, kind))
            add(model);
    return out;
}

// Flattens a record's plates into one list, the main plate first, with null entries dropped. The
// pointers belong to the record and are valid only as long as it keeps its plates. An empty result
// makes the row writers below write nothing.
std::vector<const PlateInfo*> revModelEntries(const TabPhaseResoult& record)
{
    std::vector<const PlateInfo*> entries;
    if (record.plate)
        entries.push_back(record.plate.get());
    for (const auto& more : record.morePlates)
        if (more)
            entries.push_back(more.get());
    return entries;
}

// Writes one overview row per plate of the record. serial comes by value, so the plates of one
// model share a single running number.
void writeRevModelStatisticsRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, int serial,
                                 xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    const std::vector<const PlateInfo*> entries = revModelEntries(record);
    if (entries.empty())
        return;
    // The sum runs over the bars of the whole record, so each plate's row shows the same bar
    // weight.
    float bars = 0;
    for (const auto& bar : record.rebars)
        if (bar)
            bars += bar->totalWeight;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlateInfo& p = *entries[i];
        const int at = row + int(i);
        sheet.writeNum(at, 0, serial, centreFormat);
        sheet.writeStr(at, 1, p.number, centreWrapFormat);
        sheet.writeNum(at, 2, double(metresToMm(p.length)), centreFormat);
        sheet.writeNum(at, 3, double(metresToMm(p.width)), centreFormat);
        sheet.writeNum(at, 4, double(metresToMm(p.thickness)), centreFormat);
        sheet.writeStr(at, 6, concreteGradeName(p.concreteGrade), centreFormat);
        // The drawing states the weight in tonnes already.
        writeStatisticsOverviewFigures(sheet, at, decimalNumber(p.volume, 3), decimalNumber(bars, 3),
                                       decimalNumber(p.weight, 3), p.totalCount, centreFormat);
    }
    // row is left on the last row written, not after it, because the caller adds the final step.
    // Three plates from row 20 fill 20-22 and leave row at 22; the caller's ++body then gives 23.
    row += int(entries.size()) - 1;
}

// Writes the overview and returns how many components and reverse models were counted over all
// floors, or 0 without a sheet. A reverse model counts once, however many plates it has.
int writeComponentStatisticsSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                                  xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* /*leftFormat*/,
                                  const MemberRowSources& sources)
{
    if (!sheet)
        return 0;
    sheet->setName("统计一览");
    // The name column wraps, since qualified names can be longer than its width.
    for (size_t c = 0; c < std::size(kMemberStatisticsColumns); ++c)
        sheet->setCol(int(c), int(c), kMemberStatisticsColumns[c].width, c == 1 ? centreWrapFormat : centreFormat);
    int row = 0, listed = 0;
    // The beams' snapshots of every floor are taken together (on the workers when there are any),
    // the rows written from them floor by floor in the members' order.
    std::vector<std::vector<BaseObject*>> floorMembers;
    std::vector<BeamSheetSnapshot> beamSnapshots;
    // A null floor still adds an empty list, so that floorMembers[f] and parm.floors[f] stay in
    // step in the loop below.
    for (FloorLayer* floor : parm.floors)
        floorMembers.push_back(floor ? floorMembersOfKind(*floor, kind) : std::vector<BaseObject*>());
    if (kind == MemberBookKind::Beam) {
        std::vector<Beam2*> beams;
        for (const auto& members : floorMembers)
            for (BaseObject* member : members)
                beams.push_back(static_cast<Beam2*>(member));
        beamSnapshots = buildBeamStatisticsSnapshots(beams);
    }
    // Runs on across the floors and is not reset. The snapshots were requested in the order of
    // floorMembers, so one step per beam keeps the two aligned; skipping a beam below without
    // stepping would give every later row another beam's figures.
    size_t nextSnapshot = 0;
    for (size_t f = 0; f < parm.floors.size(); ++f) {
        FloorLayer* floor = parm.floors[f];
        if (!floor)
            continue;
        // The floor's head takes three rows: the title over row and row + 1, the headers at row +
        // 2. The body therefore starts at row + 3, and serial restarts at 1 on each floor.
        sheet->setMerge(row, row + 1, 0, 12);
        sheet->writeStr(row, 0, "构件统计一览表(第" + floor->floorRangeText() + "层)", centreFormat);
        for (size_t c = 0; c < std::size(kMemberStatisticsColumns); ++c)
            sheet->writeStr(row + 2, int(c), kMemberStatisticsColumns[c].header, centreFormat);
        int body = row + 3, serial = 1;
        for (BaseObject* member : floorMembers[f]) {
            // The continue for slabs applies to the member loop and so also passes over the
            // increments below. A slab book thus takes no rows here for its panels, and listed
            // counts its reverse models alone.
            switch (kind) {
            case MemberBookKind::Slab:
                continue;  // the slab book has sheets of its own
            case MemberBookKind::Beam:
                writeBeamStatisticsRow(beamSnapshots[nextSnapshot++], *sheet, body, serial, centreFormat,
                                       centreWrapFormat);
                break;
            case MemberBookKind::Column:
                writeColumnStatisticsRow(*static_cast<Column2*>(member), *sheet, body, serial, centreFormat,
                                         centreWrapFormat);
                break;
            case MemberBookKind::Wall: {
                auto& wall = *static_cast<Wall_prefab3D*>(member);
                writeWallStatisticsRow(
                    makeWallRowsInput(wall, wallRecordsOf(wall, sources)),
                    *sheet, body, serial, centreFormat, centreWrapFormat);
                break;
            }
            case MemberBookKind::Stair: {
                auto& flight = *static_cast<subStairStair*>(member);
                writeStairStatisticsRow(flightInputOf(flight, sources),
                                        *sheet, body, serial, centreFormat, centreWrapFormat);
                break;
            }
            }
            ++body;
            ++serial;
            ++listed;
        }
        for (VirtualRevModel* model : memberReverseModels(*floor, kind)) {
            // body comes back on the model's last row, and the increment below moves past it.
            // Adding the number of plates here as well would leave gaps.
            writeRevModelStatisticsRows(*model->record, *sheet, body, serial, centreFormat, centreWrapFormat);
            ++body;
            ++serial;
            ++listed;
        }
        row = body + kMemberFloorGap;
    }
    return listed;
}

// Both picture holders are created up front, because the sheet functions dereference
// pictures.sketches without a null check. Beams and columns draw on beams; slabs, walls and stairs
// draw on sketches.
MemberBookPictures::MemberBookPictures()
    : beams(std::make_unique<BeamSketchPictures>()), sketches(std::make_unique<SlabSketchPictures>())
{
}
// Defaulted in this source file because destroying a unique_ptr needs the complete type of what it
// owns.
MemberBookPictures::~MemberBookPictures() = default;

namespace {

// The order here is the column number used in writeRevModelCuttingRows, where column 4 takes the
// sketch and therefore has the greatest width.
const MemberSheetColumn kMemberCuttingColumns[] = {{5, "序号"},          {10, "直径"},         {15, "钢筋等级"},
                                             {15, "是否为抗震钢筋"}, {27.71, "图例"},     {10, "根数"},
                                             {15, "单根长(mm)"},    {15, "单根重量(kg)"}, {15, "总长(mm)"},
                                             {15, "总重(kg)"}};

// Column 1 holds the component name and can span several rows, as one component may have many
// parts; the part columns start at 2.
const MemberSheetColumn kMemberEmbeddedColumns[] = {{5, "序号"},  {15, "构件名称"}, {15, "编号"}, {15, "名称"},
                                              {20, "规格"}, {10, "数量"},     {50, "备注"}};

// The columns, the per-floor title over two rows and the headers of a member sheet.
template <size_t N>
void setMemberSheetColumns(xl::Sheet& sheet, const MemberSheetColumn (&columns)[N], xl::Format* format)
{
    // N is deduced from the column array, so the loop follows the table when an entry is added.
    for (size_t c = 0; c < N; ++c)
        sheet.setCol(int(c), int(c), columns[c].width, format);
}

template <size_t N>
void writeMemberFloorHead(xl::Sheet& sheet, int row, const MemberSheetColumn (&columns)[N], const std::string& title,
                          xl::Format* format)
{
    // The title spans the full width of the table: with the ten cutting columns it covers columns
    // 0-9. The head ends at row + 2, which is why the callers start their body at row + 3.
    sheet.setMerge(row, row + 1, 0, int(N) - 1);
    sheet.writeStr(row, 0, title, format);
    for (size_t c = 0; c < N; ++c)
        sheet.writeStr(row + 2, int(c), columns[c].header, format);
}

// A diameter text of a reverse-model bar: "d1/d2" for a bar with a second radius.
void writeRevModelDiameter(xl::Sheet& sheet, int row, int col, const rebarInfo& bar, xl::Format* format)
{
    // Radii are in metres, so a factor of 2000 gives the diameter in millimetres, and rounding
    // removes the float remainder. A radius of 0.004 gives the number 8; with a second radius of
    // 0.005 the cell holds the text "8/10" instead.
    const int64_t d1 = roundHalfAway(double(bar.radius) * 2000.0);
    if (bar.radius2 != 0)
        sheet.writeStr(row, col, std::to_string(d1) + "/" + std::to_string(roundHalfAway(double(bar.radius2) * 2000.0)),
                       format);
    else
        sheet.writeNum(row, col, double(d1), format);
}

}  // namespace

// Writes the record's bars once for every plate, scaled by that plate's totalCount. row and serial
// are references and move together, one step per line, so the numbering continues from the
// components before it and into the next model.
void writeRevModelCuttingRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, int& serial,
                              xl::Format* centreFormat, xl::Book& book)
{
    for (const PlateInfo* entry : revModelEntries(record)) {
        // Scales the total length and weight in columns 8 and 9. The length and weight of a single
        // bar in columns 6 and 7 stay unscaled.
        const float k = float(entry->totalCount);
        for (const auto& b : record.rebars) {
            if (!b)
                continue;
            sheet.writeNum(row, 0, serial, centreFormat);
            writeRevModelDiameter(sheet, row, 1, *b, centreFormat);
            sheet.writeStr(row, 2, steelGradeNameOf(b->grade), centreFormat);
            sheet.writeStr(row, 3, "否", centreFormat);
            sheet.writeStr(row, 4, " ", centreFormat);
            placeCellPicture(book, sheet, row, 4, b->sketchPng, b->sketchWidth, b->sketchHeight, 10.0,
                             sheet.defaultRowHeight(), centreFormat);
            // Multiplied as doubles so that two large counts cannot overflow an int. Four bars in
            // a plate needed three times give 12.
            sheet.writeNum(row, 5, double(b->count) * double(entry->totalCount), centreFormat);
            writeWholeCell(sheet, row, 6, double(metresToMm(b->unitLength)), centreFormat);
            writeR3Cell(sheet, row, 7, b->unitWeight, centreFormat);
            // Whole millimetres, as the member rows of this sheet.
            writeWholeCell(sheet, row, 8, double(metresToMm(k * b->totalLength)), centreFormat);
            writeR3Cell(sheet, row, 9, k * b->totalWeight, centreFormat);
            ++row;
            ++serial;
        }
    }
}

// Writes the cutting list of each floor, first the components in book order, then the reverse
// models. Unlike the overview, the loop here does not step body or serial itself: one component
// can take many lines, so the row writers must advance both.
void writeRebarCuttingSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                            xl::Format* centreFormat, xl::Format* /*centreWrapFormat*/, xl::Format* /*leftFormat*/,
                            xl::Book& book, const SketchImageSet* sketches, MemberBookPictures& pictures,
                            const MemberRowSources& sources)
{
    if (!sheet)
        return;
    sheet->setName("钢筋下料统计表");
    setMemberSheetColumns(*sheet, kMemberCuttingColumns, centreFormat);
    int row = 0;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        writeMemberFloorHead(*sheet, row, kMemberCuttingColumns, "钢筋下料一览表(第" + floor->floorRangeText() + "层)",
                             centreFormat);
        int body = row + 3, serial = 1;
        for (BaseObject* member : floorMembersOfKind(*floor, kind)) {
            switch (kind) {
            // Panels add no lines to this sheet; the floor's head and the slab reverse models are
            // still written.
            case MemberBookKind::Slab:
                break;
            case MemberBookKind::Beam:
                // The snapshot is built for one beam at a time and dropped after its rows; the
                // joint build for all floors is used by the overview alone.
                writeBeamCuttingListRows(buildBeamSheetSnapshot(*static_cast<Beam2*>(member)), *sheet, body, serial,
                                         centreFormat, centreFormat, book, sketches, pictures.beams.get());
                break;
            case MemberBookKind::Column:
                writeColumnCuttingRows(*static_cast<Column2*>(member), *sheet, body, serial, centreFormat, book,
                                       sketches, pictures.beams.get());
                break;
            case MemberBookKind::Wall: {
                auto& wall = *static_cast<Wall_prefab3D*>(member);
                writeWallCutListRows(makeWallRowsInput(wall, wallRecordsOf(wall, sources)),
                                     *sheet, body, serial, centreFormat, book, sketches, *pictures.sketches);
                break;
            }
            case MemberBookKind::Stair: {
                auto& flight = *static_cast<subStairStair*>(member);
                writeStairCutListRows(flightInputOf(flight, sources),
                                      *sheet, body, serial, centreFormat, book, sketches, *pictures.sketches);
                break;
            }
            }
        }
        for (VirtualRevModel* model : memberReverseModels(*floor, kind))
            writeRevModelCuttingRows(*model->record, *sheet, body, serial, centreFormat, book);
        row = body + kMemberFloorGap;
    }
}

void writeRevModelEmbeddedPartRow(xl::Sheet& sheet, int& row, int& serial, const std::string& code,
                                  const std::string& name, int32_t count, const std::string& remark,
                                  xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    // A part with a count of zero takes neither a row nor a running number, so the numbering has
    // no gaps. Column 1 is left to the caller, which writes the plate number once for the whole
    // block.
    if (count == 0)
        return;
    sheet.writeNum(row, 0, serial, centreFormat);
    sheet.writeStr(row, 2, code, centreFormat);
    sheet.writeStr(row, 3, name, centreFormat);
    sheet.writeNum(row, 5, count, centreFormat);
    sheet.writeStr(row, 6, remark, centreWrapFormat);
    ++row;
    ++serial;
}

// Writes a block of part rows for each plate of the record, the plate number standing in column 1
// beside its parts. The parts belong to the record, so they are repeated under each plate.
void writeRevModelEmbeddedRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, int& serial,
                               xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    const auto entries = revModelEntries(record);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Leaves a blank row after the previous plate's parts, or steps past its number when it
        // had none. Parts in rows 10-12 leave row at 13, and the next plate starts at 14.
        if (i > 0)
            ++row;
        const int first = row;
        // Written before the parts and without advancing row, so the number shares the row of the
        // first part. If no part follows, row still points at it, and whatever is written next
        // starts on that same row.
        sheet.writeStr(first, 1, entries[i]->number, centreFormat);
        for (const auto* items : {&record.embeds1, &record.embeds2, &record.embeds3})
            for (const auto& item : *items)
                if (item)
                    writeRevModelEmbeddedPartRow(sheet, row, serial, item->name, item->spec, item->count,
                                                 item->remark, centreFormat, centreWrapFormat);
        // A merge needs two rows or more.
        if (row - first >= 2)
            sheet.setMerge(first, row - 1, 1, 1);
    }
}

// Writes the embedded parts of each floor in the same order as the other sheets: components, then
// reverse models. The row writers advance body and serial, since a component may have any number
// of parts, including none.
void writeEmbeddedPartsSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                             xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* /*leftFormat*/,
                             const MemberRowSources& sources)
{
    if (!sheet)
        return;
    sheet->setName("预埋件明细表");
    setMemberSheetColumns(*sheet, kMemberEmbeddedColumns, centreFormat);
    int row = 0;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        writeMemberFloorHead(*sheet, row, kMemberEmbeddedColumns, "预埋件明细表(第" + floor->floorRangeText() + "层)",
                             centreFormat);
        int body = row + 3, serial = 1;
        for (BaseObject* member : floorMembersOfKind(*floor, kind)) {
            switch (kind) {
            case MemberBookKind::Slab:
                break;
            case MemberBookKind::Beam: {
                const BeamSheetSnapshot beam = buildBeamSheetSnapshot(*static_cast<Beam2*>(member));
                // A beam without parts still names itself in the row the next block takes.
                sheet->writeStr(body, 1, beam.qualifiedName, centreFormat);
                writeBeamEmbeddedPartRows(beam, *sheet, body, serial, centreFormat, centreWrapFormat);
                break;
            }
            case MemberBookKind::Column:
                writeColumnEmbeddedParts(*static_cast<Column2*>(member), *sheet, body, serial, centreFormat,
                                         centreWrapFormat);
                break;
            case MemberBookKind::Wall: {
                auto& wall = *static_cast<Wall_prefab3D*>(member);
                // Only the name and the items: the list needs no sizes or bars.
                WallRowsInput input;
                input.qualifiedName = makeQualifiedName(wall, false);
                input.embeddedParts = collectWallEmbeddedPartEntries(wall);
                writeWallEmbeddedPartRows(input, *sheet, body, serial, centreFormat, centreWrapFormat);
                break;
            }
            case MemberBookKind::Stair: {
                auto& flight = *static_cast<subStairStair*>(member);
                writeStairEmbeddedPartRows(flightInputOf(flight, sources),
                                           *sheet, body, serial, centreFormat);
                break;
            }
            }
        }
        for (VirtualRevModel* model : memberReverseModels(*floor, kind))
            writeRevModelEmbeddedRows(*model->record, *sheet, body, serial, centreFormat, centreWrapFormat);
        row = body + kMemberFloorGap;
    }
}

namespace {

// Columns 0-11 have no header in this table because their headers are repeated above the bars of
// each block. Row 0 of the sheet is headed from column 12 on.
const MemberSheetColumn kDetailColumns[] = {
    {8.29, nullptr},   {2.86, nullptr},       {3, nullptr},          {27.71, nullptr},      {17.57, nullptr},
    {3.86, nullptr},   {3.86, nullptr},       {5.86, nullptr},       {7.43, nullptr},       {9.57, nullptr},
    {7.43, nullptr},   {9.57, nullptr},       {8.43, "规格"},        {13, "型号名称"},      {12.29, "构件编号"},
    {8.43, "楼栋/楼层"}, {8.43, "构件类型"}};

// The texts for columns 0-11, in column order; writeRevModelRebarBlock writes exactly these
// twelve.
const char* const kDetailHeaders[] = {"筋号",     "级别",           "直径",           "钢筋图形",
                                      "计算公式", "根数",           "总根数",         "单长(m)",
                                      "单构件总长(m)", "单构件总重(kg)", "总长(m)", "总重(kg)"};

// Checked look-ups of indexes read from files.
std::string detailKindWord(int32_t componentType)
{
    static const char* const words[] = {"叠合板", "墙", "梁", "柱", "楼梯"};
    // An index outside 0-4 gives an empty text rather than reading past the array, since the value
    // comes from a file. An added word needs the bound raised with it.
    return componentType >= 0 && componentType < 5 ? words[componentType] : std::string();
}

std::string detailBarKindName(int32_t kind)
{
    static const char* const names[] = {"普通钢筋", "加强筋", "吊点加强筋", "桁架筋"};
    return kind >= 0 && kind < 4 ? names[kind] : std::string();
}

// Columns 5-11 of a bar line: m bars of length L (m) weighing G (kg) in one component, c components.
void writeDetailFigures(xl::Sheet& sheet, int row, int32_t m, float c, float length, float all, float weight,
                        xl::Format* format)
{
    // all and weight are totals for one component, length is for a single bar. With m = 4, c = 3
    // and 2.5 m bars, all is 10: columns 5 and 6 show 4 and 12, columns 8 and 10 show 10 and 30.
    sheet.writeNum(row, 5, m, format);
    sheet.writeNum(row, 6, double(m) * double(c), format);
    writeR3Cell(sheet, row, 7, length, format);
    writeR3Cell(sheet, row, 8, all, format);
    writeR3Cell(sheet, row, 9, weight, format);
    writeR3Cell(sheet, row, 10, c * all, format);
    writeR3Cell(sheet, row, 11, c * weight, format);
}

void detailPicture(xl::Book& book, xl::Sheet& sheet, int row, const std::string& png, float width, float height,
                   xl::Format* format)
{
    // The cell gets a blank with its format first, then the picture is placed over it. Column 3 is
    // the widest of the detail columns for that reason.
    sheet.writeStr(row, 3, " ", format);
    placeCellPicture(book, sheet, row, 3, png, width, height, 8.0, sheet.defaultRowHeight(), format);
}

}  // namespace

// Writes one detail block per plate: a title row, a header row, then a line per bar and per truss
// part. row is left on the first free row, so blocks follow one another without a gap. trussNames
// may be null; trusses then keep the type a new walkingReinforcement starts with.
void writeRevModelRebarBlock(const TabPhaseResoult& record, xl::Book& book, xl::Sheet& sheet, int& row,
                             const std::string& projectName, const ParmTabSearchProssor* trussNames,
                             xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    for (const PlateInfo* entry : revModelEntries(record)) {
        // Remembered because the title row is completed last, when the total weight is known.
        const int first = row;
        const float c = float(entry->totalCount);
        sheet.setMerge(first, first, 0, 3);
        sheet.writeStr(first, 0, projectName + "|" + entry->number, centreFormat);
        sheet.writeStr(first, 4, "构件数量：" + std::to_string(entry->totalCount), centreFormat);
        // Reserved for the bar weight of one component, which goes into column 5 after the loops.
        sheet.setMerge(first, first, 5, 11);
        sheet.writeStr(first, 13, projectName + entry->number, centreFormat);
        sheet.writeStr(first, 14, entry->number, centreFormat);
        sheet.writeStr(first, 15, projectName + "/" + entry->floorText, centreFormat);
        sheet.writeStr(first, 16, detailKindWord(record.componentType), centreFormat);
        ++row;
        for (int col = 0; col < 12; ++col)
            sheet.writeStr(row, col, kDetailHeaders[col], centreWrapFormat);
        ++row;

        // Weight in one component, not multiplied by the plate's totalCount. It is reset for each
        // plate, though the bars are the same.
        float total = 0;
        for (const auto& b : record.rebars) {
            if (!b)
                continue;
            sheet.writeStr(row, 0, detailBarKindName(b->kind), centreFormat);
            sheet.writeStr(row, 1, steelGradeNameOf(b->grade), centreWrapFormat);
            writeRevModelDiameter(sheet, row, 2, *b, centreFormat);
            detailPicture(book, sheet, row, b->sketchPng, b->sketchWidth, b->sketchHeight, centreFormat);
            writeWholeCell(sheet, row, 4, double(metresToMm(b->unitLength)), centreFormat);
            writeDetailFigures(sheet, row, b->count, c, b->unitLength, b->totalLength, b->totalWeight, centreFormat);
            total += b->totalWeight;
            ++row;
        }
        // Indexed by the part number j below, so the order must match that of getChordShape.
        static const char* const kPartGrades[] = {"HRB400", "HPB300", "HRB400"};
        for (const auto& t : record.trusses) {
            if (!t)
                continue;
            // The record gives the truss as a name, a length and a count. A temporary truss is
            // built from these to obtain the shape, radius and weight of its parts; it lasts for
            // one pass, and so do the part pointers taken from it.
            walkingReinforcement truss;
            truss.setPathPoints({{VORN::Vector3::ZERO, t->unitLength}});
            if (trussNames) {
                const auto found = trussNames->trussCodes.find(t->name);
                if (found != trussNames->trussCodes.end()) {
                    // A specification text takes precedence over the numeric code. The code is
                    // used when the text is empty, and is set only if it differs from the truss's
                    // present type.
                    if (!found->second.text.empty())
                        truss.setSpecName(found->second.text);
                    else if (found->second.code != truss.typeIndex)
                        truss.setTypeIndex(found->second.code);
                }
            }
            // Must follow the path and the type, as the parts read next have to reflect both.
            truss.updateGeometry();
            const auto& parts = truss.getChordShape();
            for (int j = 0; j < 3; ++j) {
                RebarData* part = parts[size_t(j)].get();
                // A missing or removed part gets no line and adds nothing to the total.
                if (!part || part->removed)
                    continue;
                // A truss has one top chord but two webs and two bottom chords, so parts 1 and 2
                // count double. Two trusses give 2, 4 and 4 bars.
                const int32_t m = j == 0 ? t->count : 2 * t->count;
                // The part's length is the sum of its segments, so for a bent web it is the
                // developed length rather than that of the truss.
                float length = 0;
                for (SingleLine line : part->shape.lines)
                    length += line.getLength();
                const float weight = part->computeWeight(-1);
                sheet.writeStr(row, 0, j == 0 ? truss.getSpecificationName() : j == 1 ? "腹筋" : "下弦", centreFormat);
                sheet.writeStr(row, 1, kPartGrades[j], centreWrapFormat);
                sheet.writeNum(row, 2, double(std::lround(part->radius * 2000.0f)), centreFormat);
                // The web has a sketch of its own; the two chords share the other.
                if (j == 1)
                    detailPicture(book, sheet, row, t->sketch2Png, t->sketch2Width, t->sketch2Height, centreFormat);
                else
                    detailPicture(book, sheet, row, t->sketchPng, t->sketchWidth, t->sketchHeight, centreFormat);
                writeWholeCell(sheet, row, 4, double(metresToMm(length)), centreFormat);
                writeDetailFigures(sheet, row, m, c, length, float(m) * length, float(m) * weight, centreFormat);
                // Adds the same product that was written to column 9, so the title's total agrees
                // with the lines below it.
                total += float(m) * weight;
                ++row;
            }
        }
        sheet.writeStr(first, 5, "本构件钢筋重：" + r3Text(total) + " kg", centreFormat);
    }
}

// Writes the bar details of all floors as one continuous run of blocks. There is no title or gap
// per floor; the storey count and floor text are handed to the component writers instead. Within a
// floor the components come first, then the reverse models.
void writeSingleComponentRebarSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                                    xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* /*leftFormat*/,
                                    xl::Book& book, const SketchImageSet* sketches, MemberBookPictures& pictures,
                                    const std::string& projectName, const MemberRowSources& sources)
{
    if (!sheet)
        return;
    sheet->setName("钢筋明细表(选择单构件输入构件)");
    static const bool kWrapColumns[] = {false, true, false, false, true};
    // The size test must come first: kWrapColumns has five entries while the sheet has seventeen
    // columns. Columns 1 and 4 wrap, and those from 5 on are centred.
    for (size_t c = 0; c < std::size(kDetailColumns); ++c)
        sheet->setCol(int(c), int(c), kDetailColumns[c].width,
                      c < std::size(kWrapColumns) && kWrapColumns[c] ? centreWrapFormat : centreFormat);
    sheet->setMerge(0, 0, 0, 11);
    for (size_t c = 12; c < std::size(kDetailColumns); ++c)
        sheet->writeStr(0, int(c), kDetailColumns[c].header, centreFormat);
    // Row 0 holds the sheet's headers, so the blocks begin at 1. row is shared by all writers and
    // is not reset between floors.
    int row = 1;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        const int storeys = floor->storeyCount;
        const std::string floorText = floor->floorRangeText();
        const std::vector<BaseObject*> members = floorMembersOfKind(*floor, kind);
        // The floor's walls and flights are written together, so that their sketches are
        // encoded on the workers at once.
        if (kind == MemberBookKind::Wall) {
            // The inputs are gathered in the order of members, so the blocks written from them
            // keep the book order.
            std::vector<WallRowsInput> walls;
            for (BaseObject* member : members) {
                auto& wall = *static_cast<Wall_prefab3D*>(member);
                walls.push_back(makeWallRowsInput(wall, wallRecordsOf(wall, sources)));
            }
            writeWallRebarDetailBlocks(walls, *sheet, row, storeys, floorText, projectName, centreFormat,
                                       centreWrapFormat, book, sketches, *pictures.sketches);
        } else if (kind == MemberBookKind::Stair) {
            std::vector<StairRowsInput> flights;
            for (BaseObject* member : members)
                flights.push_back(flightInputOf(*static_cast<subStairStair*>(member), sources));
            writeStairRebarDetailBlocks(flights, *sheet, row, storeys, floorText, projectName, centreFormat,
                                        centreWrapFormat, book, sketches, *pictures.sketches);
        }
        // Walls and flights pass through this loop without output, as their blocks already stand
        // in the sheet; writing them here too would list them twice.
        for (BaseObject* member : members) {
            switch (kind) {
            case MemberBookKind::Slab:
                writeSlabRebarDetailList(*static_cast<subPlate*>(member), *sheet, row, storeys, floorText,
                                         centreFormat, centreWrapFormat, book, sketches, *pictures.sketches,
                                         projectName);
                break;
            case MemberBookKind::Beam:
                writeBeamRebarDetailBlock(buildBeamSheetSnapshot(*static_cast<Beam2*>(member)), *sheet, row, storeys,
                                          floorText, projectName, centreFormat, centreWrapFormat, book, sketches,
                                          pictures.beams.get());
                break;
            case MemberBookKind::Column:
                writeColumnRebarDetail(*static_cast<Column2*>(member), *sheet, row, storeys, floorText, centreFormat,
                                       centreWrapFormat, book, sketches, pictures.beams.get());
                break;
            case MemberBookKind::Wall:
            case MemberBookKind::Stair: break;  // written above
            }
        }
        // A floor without flights lists no stair reverse models.
        if (kind == MemberBookKind::Stair && members.empty())
            continue;
        // The floor's slabDrawingProcessor serves as the truss name table, so a truss name is
        // resolved with the entries of its own floor.
        for (VirtualRevModel* model : memberReverseModels(*floor, kind))
            writeRevModelRebarBlock(*model->record, book, *sheet, row, projectName,
                                    floor->slabDrawingProcessor.get(), centreFormat, centreWrapFormat);
    }
}

}  // namespace zel
