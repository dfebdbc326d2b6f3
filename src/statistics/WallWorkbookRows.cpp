/*
 * Turns the figures of prefabricated walls into rows of the rebar detail, statistics, cut list and
 * embedded-part sheets. makeWallRowsInput gathers a wall's figures into a WallRowsInput and the
 * writers work from that; collectWallEmbeddedPartEntries reads the wall itself, and its result has
 * to be put into embeddedParts before the embedded-part rows are written. Repeated bar numbers are
 * found by comparing neighbours, so the records must keep their stored order. The row and number
 * references carry the position from one wall to the next, except in the statistics writer, which
 * fills the row it is given.
 */
#include "statistics/WallWorkbookRows.h"

#include <cmath>

#include "beam/BeamWorkbookRows.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "drawing/wall/WallEmbeddedParts.h"
#include "floor/ObjectNames.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/StairWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

constexpr float kWallRowPi = 3.14159265358979f;

// The order fixes the column numbers: the row writers fill columns 0 to 11 by index, so a moved
// header needs its writes moved too.
const char* const kWallDetailHeaders[] = {"筋号",     "级别",           "直径",           "钢筋图形",
                                          "计算公式", "根数",           "总根数",         "单长(m)",
                                          "单构件总长(m)", "单构件总重(kg)", "总长(m)", "总重(kg)"};

// Weight per metre of bar, from the cross-section area with the radius in metres. With a density
// of 7850 and a factor of 1, a radius of 0.004 gives about 0.395.
float wallUnitWeight(float radius)
{
    return rebarSteelDensity() * rebarWeightFactor() * kWallRowPi * radius * radius;
}

// The diameter in whole millimetres, in single precision (0.0045 m gives 9).
double wallDiameter(float radius) { return double(std::lround(radius * 2000.0f)); }

// The records the statistics and cut list count: with a bar, and a number other than that of the
// last counted record.
std::vector<const RebarGroupRecord*> wallCountedRecords(const WallRowsInput& wall)
{
    // Holds pointers into wall.records, so the input must outlive the result unchanged. Numbers 1,
    // 1, 2, 1 give three entries: the second repeats its neighbour, while the last follows a 2 and
    // counts again. A record without a bar does not set last, so it hides nothing after it.
    std::vector<const RebarGroupRecord*> out;
    const std::string* last = nullptr;
    for (const RebarGroupRecord& record : wall.records) {
        if (!record.bar || (last && *last == record.legendCode))
            continue;
        last = &record.legendCode;
        out.push_back(&record);
    }
    return out;
}

// Columns 5-11 of a detail row.
void writeWallDetailFigures(xl::Sheet& sheet, int row, int count, int quantity, float length, float radius,
                            float& total, xl::Format* format)
{
    const float n = float(count);
    const float q = float(quantity);
    // The weight for one wall. Ten bars of 2.5 m at 0.395 kg/m give about 9.9 kg in column 9; with
    // a quantity of 3, column 11 shows about 29.6.
    const float weight = n * length * wallUnitWeight(radius);
    sheet.writeNum(row, 5, count, format);
    // Multiplied as double, so a large quantity times count cannot overflow int.
    sheet.writeNum(row, 6, double(quantity) * count, format);
    writeR3Cell(sheet, row, 7, length, format);
    writeR3Cell(sheet, row, 8, n * length, format);
    writeR3Cell(sheet, row, 9, weight, format);
    writeR3Cell(sheet, row, 10, q * n * length, format);
    writeR3Cell(sheet, row, 11, q * weight, format);
    // Adds the weight without the quantity, because the title cell states the bar weight of a
    // single wall.
    total += weight;
}

}  // namespace

WallRowsInput makeWallRowsInput(Wall_prefab3D& wall, std::vector<RebarGroupRecord> records)
{
    WallRowsInput in;
    in.qualifiedName = makeQualifiedName(wall, false);
    in.records = std::move(records);
    in.volume = wall.getVolume();
    in.weight = wall.getWeight();
    // Without a main setting the sizes stay 0 and the grades keep the defaults of WallRowsInput.
    // The precast size runs length, height, thickness in x, y, z, so widthMm comes from z.
    if (wall.mainSetting) {
        const VORN::Vector3 size = wall.precastSize();
        in.lengthMm = metresToMm(size.x);
        in.heightMm = metresToMm(size.y);
        in.widthMm = metresToMm(size.z);
        in.concreteGrade = wall.mainSetting->concrete_Intensity;
        in.seismicGrade = wall.mainSetting->anti_Earthquake_Level;
    }
    // Parts of another class or without wk are passed over, as are removed trusses. The shared
    // pointers keep the trusses alive until the rows are written.
    for (subwall_base* part : wall.subWallsOfKind(16))
        if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->wk)
            for (auto& truss : flat->wk->copyWalkingList())
                if (truss && !truss->removed)
                    in.trussBars.push_back(truss);
    return in;
}

std::vector<MemberEmbeddedPartEntry> collectWallEmbeddedPartEntries(const Wall_prefab3D& wall)
{
    std::vector<MemberEmbeddedPartEntry> list;
    // The switches and the prefab type are read through the main setting, so a wall without one
    // gets an empty list.
    const subwall_mainSetting* m = wall.mainSetting.get();
    if (!m)
        return list;
    // Drops zero counts here, so the calls below can pass a count without testing it first.
    const auto add = [&](std::string code, std::string name, int32_t count, std::string remark) {
        if (count != 0)
            list.push_back({std::move(code), std::move(name), std::move(remark), count});
    };
    const char* const checkRemark = "尺寸及规格需经验算后确定";
    // Lifting items have no switch of their own; the count alone decides whether the row appears.
    add(wall.embeddedPartCode(), "吊装埋件", liftingPartCount(wall),
        m->wallPrefabType == 1 ? "Φ12，总高680，焊接在纵筋上，单面焊>10d，双面焊>5d，最终尺寸及规格需经验算后确定"
                               : checkRemark);
    if (anyThroughHoleSwitch(wall) && wall.barGroupPE)
        add("KDC", "对穿孔", batchBarCount(wall.barGroupPE), "");
    if (m->createBracePart && wall.barGroupB)
        add("MJ2", "脱模支撑埋件", batchBarCount(wall.barGroupB), checkRemark);
    // The remark doubles as the switch: an empty one means no bolt row.
    if (std::string bolt = linkBoltRemark(wall.barGroupD); !bolt.empty())
        add("L", "接驳螺栓", batchBarCount(wall.barGroupD), std::move(bolt));
    if (m->createConPart && wall.barGroupC)
        add("MJ3", "洞口处临时加固埋件", batchBarCount(wall.barGroupC), checkRemark);

    // Sleeves by outer radius; the remark names the bar the sleeve takes (its own outer size would
    // read as a bar diameter), the blind hole its own diameter.
    const WallSleeveInventory sleeves = collectWallSleeves(wall);
    // The radius is in metres, so 2000 gives the diameter in millimetres: 0.008 becomes 16.
    const auto barDiameter = [](const AnchorPlate& plate) {
        return "钢筋直径" + roundedText(double(plate.barRadius) * 2000.0);
    };
    // Each size group must hold at least one plate, since front() is read before add looks at the
    // count.
    for (const auto& [key, plates] : sleeves.full)
        add("", "全灌浆套筒", int32_t(plates.size()), barDiameter(*plates.front()));
    for (const auto& [key, plates] : sleeves.half)
        add("", "半灌浆套筒", int32_t(plates.size()), barDiameter(*plates.front()));
    // The key is a radius in whole millimetres, hence the doubling: key 10 reads "直径20".
    for (const auto& [key, plates] : sleeves.blind)
        add("", "螺纹盲孔", int32_t(plates.size()), "直径" + std::to_string(2 * key));
    // The other sleeves: one row per size, named by its first plate.
    for (const auto& [key, plates] : sleeves.otherBySize)
        add(plates.front()->name, "自定义浆套筒", int32_t(plates.size()), barDiameter(*plates.front()));

    // The type number indexes both the inventory and WallBuildInTypeNames, so the two must keep
    // the same order of kinds.
    const WallBuiltInInventory builtIns = collectWallBuiltIns(wall);
    for (int32_t type = 0; type < 8; ++type)
        for (const WallBuiltInGroup& group : builtIns[size_t(type)]) {
            const WallBuildInProperty& record = *group.record;
            if (type == 0) {
                // Looked up, never created: a record without its cable box makes no row.
                const std::shared_ptr<CableBoxProperty2> box = getCableBoxProperty(record.name);
                if (!box)
                    continue;
                add(box->name, "线盒", group.count,
                    box->materialQuality + "线盒，" + std::to_string(box->width) + "X" + std::to_string(box->length) +
                        "，高度" + std::to_string(box->height) + "，接Φ" + std::to_string(box->locknutDiameter) +
                        "锁母");
                // Keeps a cable box from getting a second row through the general call below.
                continue;
            }
            add(record.name, WallBuildInTypeNames[size_t(type)], group.count, builtInSizeText(wall, record));
        }
    return list;
}

void writeWallRebarDetailRows(const WallRowsInput& wall, xl::Sheet& sheet, int& row, int quantity,
                              const std::string& floorText, const std::string& projectName,
                              xl::Format* generalFormat, xl::Format* nameFormat, xl::Book& book,
                              const SketchImageSet* cache, SlabSketchPictures& pictures)
{
    // The title row is kept in first because its weight cell can be filled in only after every bar
    // and truss row has added to total.
    const int first = row;
    sheet.setMerge(first, first, 0, 3);
    sheet.writeStr(first, 0, projectName + "|" + wall.qualifiedName, generalFormat);
    sheet.writeStr(first, 4, "构件数量：" + std::to_string(quantity), generalFormat);
    sheet.setMerge(first, first, 5, 11);
    // Columns 13 to 16 lie to the right of the twelve table columns and repeat the wall's name,
    // project, floor and member kind as separate texts.
    sheet.writeStr(first, 13, projectName + wall.qualifiedName, generalFormat);
    sheet.writeStr(first, 14, wall.qualifiedName, generalFormat);
    sheet.writeStr(first, 15, projectName + "/" + floorText, generalFormat);
    sheet.writeStr(first, 16, "墙", generalFormat);
    ++row;
    for (int column = 0; column < 12; ++column)
        sheet.writeStr(row, column, kWallDetailHeaders[column], nameFormat);
    ++row;

    float total = 0;
    // Bar positions: a record repeating the number before it is the same position.
    std::string previous;
    for (const RebarGroupRecord& record : wall.records) {
        if (record.legendCode == previous)
            continue;
        previous = record.legendCode;
        if (!record.bar)
            continue;
        const RebarData& bar = *record.bar;
        const float length = scheduleLineLength(bar, record.lineIndex);
        sheet.writeStr(row, 0, record.scheduleName, generalFormat);
        sheet.writeStr(row, 1, steelGradeNameOf(record.gradeIndex), generalFormat);
        sheet.writeNum(row, 2, wallDiameter(bar.radius), generalFormat);
        placeSlabSketch(book, sheet, row, 3, scheduleLineSketch(bar, record.lineIndex), 10.0, cache, pictures,
                        generalFormat);
        // One bar's length in whole millimetres; column 7 gives the same length in metres.
        writeWholeCell(sheet, row, 4, double(metresToMm(length)), generalFormat);
        writeWallDetailFigures(sheet, row, record.count, quantity, length, bar.radius, total, generalFormat);
        ++row;
    }

    // Truss bars: per group of identical ones the top chord, web bar and bottom chord of its first
    // member; the web bars and bottom chords come in pairs. The truss grades are fixed.
    static const char* const kNames[] = {"上弦", "腹筋", "下弦"};
    static const char* const kGrades[] = {"HRB400", "HPB300", "HRB400"};
    for (const auto& group : summarizeTrussBars(wall.trussBars)) {
        if (group.empty() || !group.front().first)
            continue;
        walkingReinforcement& truss = *group.front().first;
        const int32_t line = group.front().second;
        // Must come before the chord shapes are read, so that they match the truss's present
        // geometry. The input holds pointers, not copies, so this works on the truss object itself
        // although wall is const.
        truss.updateGeometry();
        const auto& parts = truss.getChordShape();
        for (int j = 0; j < 3; ++j) {
            // A missing, removed or empty chord loses its own row only; the other chords of the
            // truss are still written.
            const RebarData* bar = parts[size_t(j)].get();
            if (!bar || bar->removed || bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty())
                continue;
            // The length is brought to whole millimetres first and the weight is worked out from
            // that, so 2346 mm in column 4 goes with 2.346 m in the figures. The bar positions
            // above use their unrounded length instead.
            const int64_t mm = metresToMm(scheduleLineLength(*bar, line));
            // A group of 5 trusses gives 5 top chords, 10 web bars and 10 bottom chords.
            const int count = j == 0 ? int(group.size()) : 2 * int(group.size());
            sheet.writeStr(row, 0, kNames[j], generalFormat);
            sheet.writeStr(row, 1, kGrades[j], generalFormat);
            sheet.writeNum(row, 2, wallDiameter(bar->radius), generalFormat);
            placeSlabSketch(book, sheet, row, 3, scheduleLineSketch(*bar, line), 10.0, cache, pictures,
                            generalFormat);
            writeWholeCell(sheet, row, 4, double(mm), generalFormat);
            writeWallDetailFigures(sheet, row, count, quantity, float(mm) / 1000.0f, bar->radius, total,
                                   generalFormat);
            ++row;
        }
    }
    // Goes back to the title row, now that total holds the bar positions and the truss bars.
    sheet.writeStr(first, 5, "本构件钢筋重：" + r3Text(total) + " kg", generalFormat);
}

void writeWallRebarDetailBlocks(const std::vector<WallRowsInput>& walls, xl::Sheet& sheet, int& row, int quantity,
                                const std::string& floorText, const std::string& projectName,
                                xl::Format* generalFormat, xl::Format* nameFormat, xl::Book& book,
                                const SketchImageSet* cache, SlabSketchPictures& pictures)
{
    // The bar positions' sketches, as the blocks pass them to placeSlabSketch; those of the truss
    // bars (few, and known only once their geometry is brought up to date) are encoded on first use.
    std::vector<int32_t> keys;
    // Repeats the skipping of writeWallRebarDetailRows, with previous starting afresh for each
    // wall, so the keys are those the rows will ask for. A change to the skipping there belongs
    // here too.
    for (const WallRowsInput& wall : walls) {
        std::string previous;
        for (const RebarGroupRecord& record : wall.records) {
            if (record.legendCode == previous)
                continue;
            previous = record.legendCode;
            if (record.bar)
                keys.push_back(scheduleLineSketch(*record.bar, record.lineIndex));
        }
    }
    // Has to run before the rows are written, or the sketches would not be ready when
    // placeSlabSketch asks for them.
    pictures.encodeAhead(cache, keys);
    for (const WallRowsInput& wall : walls)
        writeWallRebarDetailRows(wall, sheet, row, quantity, floorText, projectName, generalFormat, nameFormat, book,
                                 cache, pictures);
}

void writeWallStatisticsRow(const WallRowsInput& wall, xl::Sheet& sheet, int row, int number,
                            xl::Format* generalFormat, xl::Format* nameFormat)
{
    // Sums the counted bar positions of one wall. Truss bars are not part of it, whereas the
    // weight in the detail block's title includes them.
    float barWeight = 0;
    for (const RebarGroupRecord* record : wallCountedRecords(wall))
        barWeight += wallUnitWeight(record->bar->radius) * float(record->count) *
                     scheduleLineLength(*record->bar, record->lineIndex);
    sheet.writeNum(row, 0, number, generalFormat);
    sheet.writeStr(row, 1, wall.qualifiedName, nameFormat);
    sheet.writeNum(row, 2, double(wall.lengthMm), generalFormat);
    sheet.writeNum(row, 3, double(wall.widthMm), generalFormat);
    sheet.writeNum(row, 4, double(wall.heightMm), generalFormat);
    // The figures after this go out with three decimals, the wall's weight turned from kilograms
    // to tonnes: 4250 becomes 4.25.
    sheet.writeStr(row, 6, concreteGradeName(wall.concreteGrade), generalFormat);
    writeStatisticsOverviewFigures(sheet, row, decimalNumber(wall.volume, 3), decimalNumber(barWeight, 3),
                                   decimalNumber(wall.weight * 0.001f, 3), 1, generalFormat);
}

void writeWallCutListRows(const WallRowsInput& wall, xl::Sheet& sheet, int& row, int& number,
                          xl::Format* generalFormat, xl::Book& book, const SketchImageSet* cache,
                          SlabSketchPictures& pictures)
{
    // Holds for the whole wall, so every row of it gets the same answer; an index below 0 or above
    // 2 gives "否".
    const bool seismic = wall.seismicGrade >= 0 && wall.seismicGrade <= 2;
    for (const RebarGroupRecord* record : wallCountedRecords(wall)) {
        const RebarData& bar = *record->bar;
        const float length = scheduleLineLength(bar, record->lineIndex);
        const float n = float(record->count);
        const float unit = wallUnitWeight(bar.radius);
        sheet.writeNum(row, 0, number, generalFormat);
        sheet.writeNum(row, 1, wallDiameter(bar.radius), generalFormat);
        sheet.writeStr(row, 2, steelGradeNameOf(record->gradeIndex), generalFormat);
        sheet.writeStr(row, 3, seismic ? "是" : "否", generalFormat);
        placeSlabSketch(book, sheet, row, 4, scheduleLineSketch(bar, record->lineIndex), 10.0, cache, pictures,
                        generalFormat);
        sheet.writeNum(row, 5, record->count, generalFormat);
        // Column 6 is one bar, column 8 all bars of the position. The total is taken from the
        // unrounded length, so ten bars of 1.2344 m come to about 12344 mm, not ten times 1234.
        writeWholeCell(sheet, row, 6, double(metresToMm(length)), generalFormat);
        writeR3Cell(sheet, row, 7, unit * length, generalFormat);
        // Whole millimetres, as the other members' rows on this sheet.
        writeWholeCell(sheet, row, 8, double(metresToMm(n * length)), generalFormat);
        writeR3Cell(sheet, row, 9, unit * n * length, generalFormat);
        ++number;
        ++row;
    }
}

void writeWallEmbeddedPartRows(const WallRowsInput& wall, xl::Sheet& sheet, int& row, int& number,
                               xl::Format* generalFormat, xl::Format* nameFormat)
{
    // Marks the start of the name cell. With first at 5 and three rows written, row ends at 8 and
    // the name is merged down rows 5 to 7.
    const int first = row;
    sheet.writeStr(first, 1, wall.qualifiedName, generalFormat);
    EmbeddedPartRowContext context{&sheet, generalFormat, nameFormat, row, number};
    for (const MemberEmbeddedPartEntry& part : wall.embeddedParts)
        context.writeRow(part.code, part.name, std::string(), part.count, part.note);
    // The context counts on its own row and serial while writing, so both are handed back for the
    // caller's next wall.
    row = context.row;
    number = context.serial;
    // A merge needs two rows or more; none for a wall without items.
    if (row - first >= 2)
        sheet.setMerge(first, row - 1, 1, 1);
}

}  // namespace zel
