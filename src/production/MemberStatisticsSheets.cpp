#include "production/MemberStatisticsSheets.h"

#include <algorithm>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamWorkbookRows.h"
#include "column/Column2.h"
#include "drawing/column/ColumnWorkbookRows.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NaturalOrder.h"
#include "foundation/RebarGrades.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"
#include "statistics/WallWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "wall/Wall_prefab3D.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

constexpr int kMemberFloorGap = 10;

struct MemberSheetColumn {
    double width;
    const char* header;
};

const MemberSheetColumn kMemberStatisticsColumns[] = {
    {5, "序号"},           {15, "构件名称"},     {15, "长(mm)"},         {15, "宽(mm)"},        {18, "高(mm)"},
    {15, "体积(m3/块)"},   {15, "混凝土强度"},   {15, "钢筋重量(kg)"},   {15, "重量(t/块)"},    {15, "总块数(块)"},
    {15, "钢筋总重量(kg)"}, {15, "总体积(m3)"},  {15, "总重量(t)"}};

// The type flags a reverse model of the kind stands for.
bool revModelOfKind(uint32_t memberType, MemberBookKind kind)
{
    switch (kind) {
    case MemberBookKind::Beam: return memberType == 0x200;
    case MemberBookKind::Column: return memberType == 0x2000;
    case MemberBookKind::Wall: return memberType == 0x4000 || memberType == 0x8000;
    case MemberBookKind::Stair: return memberType == 0x400;
    }
    return false;
}

}  // namespace

StairRowsInput basicStairRowsInput(subStairStair& flight)
{
    StairRowsInput in;
    in.qualifiedName = makeQualifiedName(flight, false);
    in.volume = flight.getVolume();
    in.weight = flight.getWeight();
    if (const stairSetting* setting = flight.getStairSetting())
        in.concreteGrade = setting->concreteIntensity;
    return in;
}

std::vector<BaseObject*> floorMembersOfKind(const FloorLayer& floor, MemberBookKind kind)
{
    std::vector<BaseObject*> members;
    switch (kind) {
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
        int area;
        std::string name;
        BaseObject* member;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(members.size());
    for (BaseObject* member : members)
        keyed.push_back({floor.findNumberingAreaIndex(*member), makeQualifiedName(*member, false), member});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.area != b.area)
            return a.area < b.area;
        return naturalOrderLess(a.name, b.name);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        members[i] = keyed[i].member;
    return members;
}

std::vector<VirtualRevModel*> memberReverseModels(const FloorLayer& floor, MemberBookKind kind)
{
    std::vector<VirtualRevModel*> out;
    const auto add = [&](VirtualRevModel* model) {
        if (model && model->record)
            out.push_back(model);
    };
    // Models under a stair belong to the stair list, whatever they stand for.
    if (kind == MemberBookKind::Stair)
        for (Stair* stair : floor.childrenOfType<Stair>())
            for (VirtualRevModel* model : stair->childrenOfType<VirtualRevModel>())
                add(model);
    for (VirtualRevModel* model : floor.childrenOfType<VirtualRevModel>())
        if (revModelOfKind(model->memberType, kind))
            add(model);
    return out;
}

void writeRevModelStatisticsRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, int serial,
                                 xl::Format* centreFormat, xl::Format* centreWrapFormat)
{
    std::vector<const PlateInfo*> entries;
    if (record.plate)
        entries.push_back(record.plate.get());
    for (const auto& more : record.morePlates)
        if (more)
            entries.push_back(more.get());
    if (entries.empty())
        return;
    float bars = 0;
    for (const auto& bar : record.rebars)
        if (bar)
            bars += bar->totalWeight;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlateInfo& p = *entries[i];
        const int at = row + int(i);
        const float count = float(p.totalCount);
        sheet.writeNum(at, 0, serial, centreFormat);
        sheet.writeStr(at, 1, p.number, centreWrapFormat);
        sheet.writeNum(at, 2, double(metresToMm(p.length)), centreFormat);
        sheet.writeNum(at, 3, double(metresToMm(p.width)), centreFormat);
        sheet.writeNum(at, 4, double(metresToMm(p.thickness)), centreFormat);
        sheet.writeStr(at, 5, r3Text(p.volume), centreFormat);
        sheet.writeStr(at, 6, concreteGradeName(p.concreteGrade), centreFormat);
        sheet.writeStr(at, 7, r3Text(bars), centreFormat);
        // The drawing states the weight in tonnes already.
        sheet.writeStr(at, 8, r3Text(p.weight), centreFormat);
        sheet.writeNum(at, 9, p.totalCount, centreFormat);
        sheet.writeStr(at, 10, r3Text(count * bars), centreFormat);
        sheet.writeStr(at, 11, r3Text(count * p.volume), centreFormat);
        sheet.writeStr(at, 12, r3Text(count * p.weight), centreFormat);
    }
    row += int(entries.size()) - 1;
}

int writeComponentStatisticsSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                                  xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* /*leftFormat*/,
                                  const MemberRowSources& sources)
{
    if (!sheet)
        return 0;
    sheet->setName("统计一览");
    for (size_t c = 0; c < std::size(kMemberStatisticsColumns); ++c)
        sheet->setCol(int(c), int(c), kMemberStatisticsColumns[c].width, c == 1 ? centreWrapFormat : centreFormat);
    int row = 0, listed = 0;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        sheet->setMerge(row, row + 1, 0, 12);
        sheet->writeStr(row, 0, "构件统计一览表(第" + floor->floorRangeText() + "层)", centreFormat);
        for (size_t c = 0; c < std::size(kMemberStatisticsColumns); ++c)
            sheet->writeStr(row + 2, int(c), kMemberStatisticsColumns[c].header, centreFormat);
        int body = row + 3, serial = 1;
        for (BaseObject* member : floorMembersOfKind(*floor, kind)) {
            switch (kind) {
            case MemberBookKind::Beam:
                writeBeamStatisticsRow(buildBeamSheetSnapshot(*static_cast<Beam2*>(member)), *sheet, body, serial,
                                       centreFormat, centreWrapFormat);
                break;
            case MemberBookKind::Column:
                writeColumnStatisticsRow(*static_cast<Column2*>(member), *sheet, body, serial, centreFormat,
                                         centreWrapFormat);
                break;
            case MemberBookKind::Wall: {
                auto& wall = *static_cast<Wall_prefab3D*>(member);
                writeWallStatisticsRow(
                    makeWallRowsInput(wall, sources.wallRecords ? sources.wallRecords(wall)
                                                                : std::vector<RebarGroupRecord>{}),
                    *sheet, body, serial, centreFormat, centreWrapFormat);
                break;
            }
            case MemberBookKind::Stair: {
                auto& flight = *static_cast<subStairStair*>(member);
                writeStairStatisticsRow(sources.stairInput ? sources.stairInput(flight) : basicStairRowsInput(flight),
                                        *sheet, body, serial, centreFormat, centreWrapFormat);
                break;
            }
            }
            ++body;
            ++serial;
            ++listed;
        }
        for (VirtualRevModel* model : memberReverseModels(*floor, kind)) {
            writeRevModelStatisticsRows(*model->record, *sheet, body, serial, centreFormat, centreWrapFormat);
            ++body;
            ++serial;
            ++listed;
        }
        row = body + kMemberFloorGap;
    }
    return listed;
}

}  // namespace zel
