/*
 * Fills one sheet with a table of building members, for slab panels or for one of four other
 * member kinds. Both paths gather members and reverse-model records floor by floor, sort the
 * members, write the header, then one row per member, and put the records' rows underneath. The
 * slab path first scans all panel outlines to settle its extra columns, because the header and
 * every row must place openings and part names identically. The other four kinds share one writer
 * and differ mainly in how sizes and grade are read.
 */
#include "production/ComponentLists.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <vector>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "drawing/stair/StairStatisticsTables.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectManager.h"
#include "production/MemberDataBooks.h"
#include "production/MemberOrder.h"
#include "production/MemberStatisticsSheets.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"
#include "varkon/VarkonWorkbook.h"
#include "wall/Wall_prefab3D.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

// Sizes the header table and is also the first column after it, so a slab list's opening columns
// start at column 23.
constexpr int kSlabBaseColumns = 23;
// Leaves out the last header of the table, the deducted total volume.
constexpr int kMemberBaseColumns = 22;
// Largest absolute arcValue of a line's first vertex at which an opening still counts as
// rectangular.
constexpr float kOpeningCountTolerance = 0.001f;

struct ListColumn {
    const char* header;
    double width;
};

// The position in this table is the sheet column. The row writers use the same positions as plain
// numbers (12 is the concrete grade, 21 the total volume), so inserting or moving an entry means
// renumbering them all.
const ListColumn kListColumns[kSlabBaseColumns] = {
    {"*构件编号", 10},   {"构件类型", 15},   {"图纸编号", 15},   {"楼栋", 15},         {"楼层", 10},
    {"单元", 10},        {"数量", 10},       {"方量(m³)", 10},   {"重量(T)", 10},      {"尺寸-长(mm)", 15},
    {"尺寸-宽(mm)", 15}, {"尺寸高(mm)", 15}, {"砼标号", 10},     {"模具编号", 10},     {"模台编号", 10},
    {"备注1", 10},       {"备注2", 10},      {"备注3", 10},      {"楼层数量", 10},     {"总块数", 10},
    {"单件方量", 10},    {"总方量", 10},     {"总方量(扣减)", 15},
};

// A value shown with three decimals, stored as a number.
void t3(xl::Sheet& sheet, int row, int col, float value, xl::Format* format)
{
    writeR3Cell(sheet, row, col, value, format);
}

// Rounds to the nearest whole millimetre, halves away from zero: 2.9996 m gives 3000, where
// truncation would give 2999.
double mm(float metres) { return double(std::lround(double(metres) * 1000.0)); }

void writeHeader(xl::Sheet& sheet, int columns, xl::Format* format, bool slab)
{
    for (int c = 0; c < columns; ++c) {
        sheet.setCol(c, c, kListColumns[c].width, format);
        // Only the spelling of the volume unit differs between the lists.
        const char* header = (!slab && c == 7) ? "方量(m3)" : kListColumns[c].header;
        sheet.writeStr(0, c, header, format);
    }
    sheet.repeatRowsOnEveryPage(0, 0);
}

// Null when the member has no floor or it is not a FloorLayer; callers must test the result before
// using it.
const FloorLayer* floorOf(BaseObject& member)
{
    return dynamic_cast<const FloorLayer*>(member.findFloorLayer());
}

void sortMembers(std::vector<BaseObject*>& members)
{
    // A stable sort leaves members that compare equal in the order they were collected, floor by
    // floor.
    std::stable_sort(members.begin(), members.end(), memberOrderLess);
}

void writeRevRecords(const std::vector<const TabPhaseResoult*>& records, xl::Sheet& sheet, int nextRow,
                     const std::string& kind, xl::Format* format)
{
    int row = nextRow;
    for (const TabPhaseResoult* record : records) {
        if (!record)
            continue;
        writeRevModelComponentRows(*record, sheet, row, kind, format);
        // writeRevModelComponentRows leaves row on the last row it wrote, so this step moves to
        // the next free one. A record of three entries starting at row 5 ends on 7 and the next
        // starts at 8; an empty record steps back to 4 and this returns to 5.
        ++row;
    }
}

// Both kinds are openings; whether one is rectangular or round is decided by isRectangular, not by
// the kind.
bool isOpening(const SingleLine& line) { return line.kind == 1 || line.kind == 2; }

bool isRectangular(const SingleLine& line, float tolerance)
{
    // The empty test must come first, since front() on an empty vector is undefined. A line
    // without vertices therefore counts as rectangular, with extents of zero.
    return line.vertices.empty() || std::fabs(line.vertices.front().arcValue) <= tolerance;
}

// Opening columns and part names of the slab list.
struct SlabListColumns {
    // Largest number found in a single panel, not the sum; each rectangular opening takes two
    // columns.
    int rectangles = 0;
    // Also a maximum per panel, with one column for each circle.
    int circles = 0;
    // Distinct names in order of first appearance; that order is the column order in both header
    // and rows.
    std::vector<std::string> boxNames;
    std::vector<std::string> stopNames;
};

// Searches linearly to keep first-seen order, which a sorted set would lose.
void addName(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

SlabListColumns slabListColumns(const std::vector<BaseObject*>& panels)
{
    SlabListColumns c;
    for (BaseObject* member : panels) {
        // The cast is unchecked, so the list may hold subPlate objects only.
        const auto& lines = static_cast<subPlate*>(member)->activeOutline().lines;
        int rectangles = 0, circles = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            const SingleLine& line = lines[i];
            if (isOpening(line))
                ++(isRectangular(line, kOpeningCountTolerance) ? rectangles : circles);
            else if (line.kind == 3)
                addName(c.boxNames, line.refName);
            else if (line.kind == 4)
                addName(c.stopNames, line.refName2);
        }
        // Panels with 2 and 3 rectangular openings need 3 column pairs; the first panel leaves its
        // last pair blank.
        c.rectangles = std::max(c.rectangles, rectangles);
        c.circles = std::max(c.circles, circles);
    }
    return c;
}

void writeSlabRow(subPlate& panel, xl::Sheet& sheet, int row, const SlabListColumns& columns,
                  const std::string& project, xl::Format* format)
{
    sheet.writeStr(row, 0, makeQualifiedName(panel, false), format);
    sheet.writeStr(row, 1, "叠合板", format);
    sheet.writeStr(row, 3, project, format);
    if (const FloorLayer* floor = floorOf(panel))
        sheet.writeStr(row, 4, floor->floorRangeText(), format);
    sheet.writeNum(row, 6, 1, format);
    const MultiLine& outline = panel.activeOutline();
    if (!outline.lines.empty()) {
        // The larger extent comes first, so the length column is never smaller than the width
        // column, whichever way the panel lies.
        const auto [a, b] = lineExtentsMillimetres(outline.lines.front());
        sheet.writeNum(row, 9, a, format);
        sheet.writeNum(row, 10, b, format);
    }
    sheet.writeNum(row, 11, mm(panel.thickness), format);
    const auto setting = panel.effectivePlateSetting();
    // A panel without a setting gets index 9, the label for a grade that is not set.
    sheet.writeStr(row, 12, concreteGradeLabel(setting ? setting->concreteGradeIndex : 9), format);
    t3(sheet, row, 21, panel.getVolume(true, false), format);
    t3(sheet, row, 22, panel.getVolume(false, false), format);

    // The same tolerance that counted the opening columns sorts the openings into them.
    int rectangle = 0, circle = 0;
    float openingVolume = 0;
    for (const SingleLine& line : outline.lines) {
        if (!isOpening(line))
            continue;
        if (isRectangular(line, kOpeningCountTolerance)) {
            const auto [a, b] = lineExtentsMillimetres(line);
            // Keeps an opening beyond the counted columns from overwriting the circle columns; its
            // volume is still added below.
            if (rectangle < columns.rectangles) {
                sheet.writeNum(row, kSlabBaseColumns + 2 * rectangle, a, format);
                sheet.writeNum(row, kSlabBaseColumns + 2 * rectangle + 1, b, format);
            }
            // The 64-bit product avoids overflow for large openings. The factor turns mm² into m²:
            // 1200 x 800 mm in a 0.06 m panel is 0.96 m² and 0.0576 m³.
            openingVolume += float(int64_t(a) * int64_t(b)) * 1e-6f * panel.thickness;
            ++rectangle;
        } else {
            float d = 0;
            // The distance from vertex 0 to vertex 2 serves as the diameter, which relies on those
            // two lying opposite each other. With fewer than three vertices the diameter stays 0
            // and adds no volume, but the circle still uses up its column.
            if (line.vertices.size() >= 3) {
                const auto& p = line.vertices[0];
                const auto& q = line.vertices[2];
                d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
            }
            if (circle < columns.circles)
                sheet.writeNum(row, kSlabBaseColumns + 2 * columns.rectangles + circle, mm(d), format);
            openingVolume += d * d * 0.25f * float(M_PI) * panel.thickness;
            ++circle;
        }
    }
    // Must match the column the header loop reaches. With 2 rectangles and 1 circle, the pairs
    // fill 23 to 26, the circle 27, the volume 28, and the part names start at 29.
    const int volumeColumn = kSlabBaseColumns + 2 * columns.rectangles + columns.circles;
    t3(sheet, row, volumeColumn, openingVolume, format);

    int n = 0;
    // Captures n by reference so that the second call continues where the first stopped, placing
    // the kind 4 names after the kind 3 names.
    auto countParts = [&](const std::vector<std::string>& names, int kind) {
        for (const std::string& name : names) {
            int count = 0;
            for (const SingleLine& line : outline.lines)
                if (line.kind == kind && (kind == 3 ? line.refName : line.refName2) == name)
                    ++count;
            if (count)
                sheet.writeNum(row, volumeColumn + 1 + n, count, format);
            // Advances even when the count is zero and the cell stays blank; otherwise later
            // counts would slide under the wrong names.
            ++n;
        }
    };
    countParts(columns.boxNames, 3);
    countParts(columns.stopNames, 4);
}

// Sizes (metres) and grade index of a member of the four other kinds.
struct MemberFigures {
    // While false, the three size cells are left blank instead of showing zeros.
    bool sized = false;
    float length = 0, width = 0, height = 0;
    // -1 means no grade is known.
    int grade = -1;
};

// The casts are unchecked: kind must be the one the member was collected under.
MemberFigures memberFigures(BaseObject& member, MemberBookKind kind)
{
    MemberFigures f;
    switch (kind) {
    case MemberBookKind::Beam: {
        auto& beam = static_cast<Beam2&>(member);
        const VORN::Vector3 half = beam.localBounds.getHalfSize();
        // The bounds give half sizes, hence the doubling. Length runs along x, width along z and
        // height along y.
        f = {true, half.x * 2, half.z * 2, half.y * 2, beam.setting ? beam.setting->mConcrete_Intensity : -1};
        break;
    }
    case MemberBookKind::Column: {
        auto& column = static_cast<Column2&>(member);
        const VORN::Vector3 half = column.localBounds.getHalfSize();
        f = {true, half.x * 2, half.z * 2, half.y * 2, column.setting ? column.setting->concreteGrade() : -1};
        break;
    }
    case MemberBookKind::Wall: {
        // This is already the full size, so it is not doubled.
        const VORN::Vector3 size = static_cast<Wall_prefab3D&>(member).precastSize();
        f = {true, size.x, size.z, size.y, -1};
        break;
    }
    case MemberBookKind::Stair: {
        // The flight's length from its profile, its width and height from the stair setting, as
        // the stair data workbook gives them.
        auto& flight = static_cast<subStairStair&>(member);
        const int64_t length = stairFlightLengthMm(flight);
        f = {true, length > 0 ? float(length) / 1000.0f : 0.0f, stairFlightWidth(flight), stairFlightHeight(flight),
             -1};
        if (const stairSetting* setting = flight.getStairSetting())
            f.grade = setting->concreteIntensity;
        break;
    }
    // Slab panels are written by writeSlabRow, so no sizes are returned for them.
    case MemberBookKind::Slab: break;
    }
    return f;
}

const char* kindWord(MemberBookKind kind)
{
    switch (kind) {
    case MemberBookKind::Slab: return "叠合板";
    case MemberBookKind::Beam: return "梁";
    case MemberBookKind::Column: return "柱";
    case MemberBookKind::Wall: return "墙";
    case MemberBookKind::Stair: return "楼梯";
    }
    return "";
}

void writeMemberList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* format, MemberBookKind kind)
{
    if (!sheet)
        return;
    std::vector<BaseObject*> members;
    std::vector<const TabPhaseResoult*> records;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        for (BaseObject* member : floorMembersOfKind(*floor, kind))
            members.push_back(member);
        for (VirtualRevModel* model : memberReverseModels(*floor, kind))
            records.push_back(model->record.get());
    }
    // The list takes every beam and column, not only the prefabricated ones.
    if (kind == MemberBookKind::Beam || kind == MemberBookKind::Column) {
        // Drops only the members; the reverse-model records gathered in the loop above are kept.
        members.clear();
        for (FloorLayer* floor : parm.floors) {
            if (!floor)
                continue;
            if (kind == MemberBookKind::Beam)
                for (Beam2* beam : floor->childrenOfType<Beam2>())
                    members.push_back(beam);
            else
                for (Column2* column : floor->childrenOfType<Column2>())
                    members.push_back(column);
        }
    }
    sortMembers(members);
    writeHeader(*sheet, kMemberBaseColumns, format, false);
    const std::string project = varkonProjectName();
    const std::string word = kindWord(kind);
    int row = 1;
    for (BaseObject* member : members) {
        const FloorLayer* floor = floorOf(*member);
        // One row stands for the member on all storeys its floor layer covers; a member without a
        // floor counts once.
        const int storeys = floor ? floor->storeyCount : 1;
        const float volume = member->getVolume();
        const float weight = member->getWeight();
        const MemberFigures f = memberFigures(*member, kind);
        sheet->writeStr(row, 0, makeQualifiedName(*member, false), format);
        sheet->writeStr(row, 1, word, format);
        sheet->writeStr(row, 3, project, format);
        if (floor)
            sheet->writeStr(row, 4, floor->floorRangeText(), format);
        sheet->writeNum(row, 6, 1, format);
        t3(*sheet, row, 7, volume, format);
        // Scales by a thousandth for the tonnes column: 2500 becomes 2.5.
        t3(*sheet, row, 8, weight * 0.001f, format);
        if (f.sized) {
            sheet->writeNum(row, 9, mm(f.length), format);
            sheet->writeNum(row, 10, mm(f.width), format);
            sheet->writeNum(row, 11, mm(f.height), format);
        }
        if (const std::string grade = concreteGradeName(f.grade); !grade.empty())
            sheet->writeStr(row, 12, grade, format);
        sheet->writeNum(row, 18, storeys, format);
        sheet->writeNum(row, 19, storeys, format);
        // The total's formula multiplies this cell by column 19 of the same row, so both must keep
        // their places: 3 blocks of 0.5 give 1.5.
        t3(*sheet, row, 20, volume, format);
        // The total is the number of blocks times the volume shown, as a formula.
        writeDecimalFormula(*sheet, row, 21, cellName(row, 19) + "*" + cellName(row, 20),
                            double(storeys) * decimalNumber(volume, 3), 3, format);
        ++row;
    }
    writeRevRecords(records, *sheet, row, word, format);
}

}  // namespace

std::string concreteGradeLabel(int index)
{
    static constexpr std::string_view kLabels[] = {"C20", "C25", "C30", "C35", "C40",
                                                   "C45", "C50", "C55", ">=60", "未设置"};
    // The range test gives empty text for -1 or 10 instead of reading outside the table.
    return index >= 0 && index < int(std::size(kLabels)) ? std::string(kLabels[index]) : std::string();
}

std::pair<int, int> lineExtentsMillimetres(const SingleLine& line)
{
    // Without vertices the starting limits below would never be replaced, and their difference
    // could not be converted to an int.
    if (line.vertices.empty())
        return {0, 0};
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const auto& v : line.vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    const int x = int(std::lround((maxX - minX) * 1000.0f));
    const int z = int(std::lround((maxZ - minZ) * 1000.0f));
    // A line spanning 0.8 m in X and 1.2 m in Z gives {1200, 800}, so the result no longer tells
    // which axis was longer.
    return x >= z ? std::pair{x, z} : std::pair{z, x};
}

void writeRevModelComponentRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, const std::string& kind,
                                xl::Format* format)
{
    const std::vector<const PlateInfo*> entries = revModelEntries(record);
    if (entries.empty()) {
        --row;  // nothing written: the next record starts on this row
        return;
    }
    const std::string project = varkonProjectName();
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlateInfo& p = *entries[i];
        const int at = row + int(i);
        sheet.writeStr(at, 0, p.number, format);
        sheet.writeStr(at, 1, kind, format);
        sheet.writeStr(at, 3, project, format);
        sheet.writeStr(at, 4, p.floorText, format);
        // The quantity is the record's total count, whereas the member rows above write 1 here.
        sheet.writeNum(at, 6, p.totalCount, format);
        t3(sheet, at, 7, p.volume, format);
        // The drawing's table states the weight in tonnes already: written as it stands.
        t3(sheet, at, 8, p.weight, format);
        sheet.writeNum(at, 9, mm(p.length), format);
        sheet.writeNum(at, 10, mm(p.width), format);
        sheet.writeNum(at, 11, mm(p.thickness), format);
        sheet.writeStr(at, 12, concreteGradeLabel(p.concreteGrade), format);
        sheet.writeNum(at, 18, p.floorCount, format);
        sheet.writeNum(at, 19, p.totalCount, format);
        t3(sheet, at, 20, p.volume, format);
        // The total is taken from the record as a plain number, not built as a formula, and fills
        // both total columns.
        t3(sheet, at, 21, p.totalVolume, format);
        t3(sheet, at, 22, p.totalVolume, format);
    }
    // Four entries starting at row 5 fill rows 5 to 8 and leave row at 8.
    row += int(entries.size()) - 1;
}

void writeSlabPanelComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* format)
{
    if (!sheet)
        return;
    std::vector<BaseObject*> panels;
    std::vector<const TabPhaseResoult*> records;
    // Floors in building order; a chosen floor outside the current building is not listed.
    std::vector<FloorLayer*> floors;
    // Without an object manager the floors keep the order given in parm. That branch also lists a
    // repeated floor twice, while this one takes each building floor once.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        for (const auto& object : objects->currentBuilding().floors)
            if (auto* floor = dynamic_cast<FloorLayer*>(object.get()))
                if (std::find(parm.floors.begin(), parm.floors.end(), floor) != parm.floors.end())
                    floors.push_back(floor);
    } else {
        for (FloorLayer* floor : parm.floors)
            if (floor)
                floors.push_back(floor);
    }
    for (FloorLayer* floor : floors) {
        for (BaseObject* member : floorMembersOfKind(*floor, MemberBookKind::Slab))
            panels.push_back(member);
        for (VirtualRevModel* model : memberReverseModels(*floor, MemberBookKind::Slab))
            records.push_back(model->record.get());
    }
    sortMembers(panels);
    // Has to follow the sort, because the sorted panels decide the order of the name columns, and
    // precede the header, which needs the counts.
    const SlabListColumns columns = slabListColumns(panels);

    writeHeader(*sheet, kSlabBaseColumns, format, true);
    int c = kSlabBaseColumns;
    for (int i = 0; i < columns.rectangles; ++i, c += 2) {
        // One heading spans the two size columns of a rectangular opening.
        sheet->setMerge(0, 0, c, c + 1);
        sheet->setCol(c, c, 10, format);
        sheet->setCol(c + 1, c + 1, 10, format);
        sheet->writeStr(0, c, "洞口(矩形)", format);
    }
    for (int j = 0; j < columns.circles; ++j, ++c) {
        sheet->setCol(c, c, 10, format);
        sheet->writeStr(0, c, "洞口(圆形)", format);
    }
    // After both loops c stands on the opening volume column, the same one writeSlabRow computes
    // for itself.
    sheet->setCol(c, c, 10, format);
    sheet->writeStr(0, c, "洞口体积", format);
    int n = 0;
    // Same order as the countParts calls in writeSlabRow; changing one alone would put counts
    // under the wrong names.
    for (const auto* names : {&columns.boxNames, &columns.stopNames})
        for (const std::string& name : *names)
            sheet->writeStr(0, c + 1 + n++, name, format);

    const std::string project = varkonProjectName();
    int row = 1;
    for (BaseObject* panel : panels)
        writeSlabRow(*static_cast<subPlate*>(panel), *sheet, row++, columns, project, format);
    // These rows fill only the base columns, so the opening and part columns stay blank for them.
    writeRevRecords(records, *sheet, row, "叠合板", format);
}

void writeBeamComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* format)
{
    writeMemberList(parm, sheet, format, MemberBookKind::Beam);
}

void writeColumnComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* format)
{
    writeMemberList(parm, sheet, format, MemberBookKind::Column);
}

// Walls, like stairs, keep the selection made by floorMembersOfKind; only beams and columns are
// collected again by type.
void writeWallComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* format)
{
    writeMemberList(parm, sheet, format, MemberBookKind::Wall);
}

// Each row is a single flight, since memberFigures treats every stair member as a subStairStair.
void writeStairComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* format)
{
    writeMemberList(parm, sheet, format, MemberBookKind::Stair);
}

}  // namespace zel
