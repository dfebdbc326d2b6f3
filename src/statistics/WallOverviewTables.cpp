/*
 * Builds two kinds of drawing tables for precast walls: a statistics overview with one row per
 * group of equal members, and a batching list with the bars, embedded parts, sleeves and built-ins
 * of each wall. The overview first reduces the groups to rows, then spreads them over tables in
 * chunks while serial numbers and totals run on. For the batching list, makeWallBatchingListTables
 * opens tables and hands each wall, under its drawing lock, to addWallBatchingRows, which passes
 * the row counters on from wall to wall. Bars are ordered by compareRebarNumbers, which compares
 * the digit runs in their numbers by value.
 */
#include "statistics/WallOverviewTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "beam/BeamListTables.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/WallBuildInProperty.h"
#include "drawing/MemberFloorOrder.h"
#include "drawing/stair/StairBatchingList.h"
#include "drawing/wall/WallEmbeddedParts.h"
#include "dxf/RebarSketch.h"
#include "floor/NameLabels.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "layout/baseExportDataSet.h"
#include "model/ObjectFactories.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarGroupRecord.h"
#include "rebar/RebarKinds.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

constexpr float kWallPi = 3.14159265358979f;

// Column comes before row, and the spans follow in the same order: column 0, row 0 and a column
// span of 9 make a title across nine columns.
void wallCell(DxfTable& table, const std::string& value, int column, int row, int columnSpan = 1, int rowSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(value, column, row, columnSpan, rowSpan, 5, 0.0f, 20.0f));
}

std::string wallPrinted(double value, int decimals)
{
    char buffer[64];
    // A NaN or infinite value is printed as zero, so no "nan" or "inf" text reaches a table.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
    std::string out(buffer);
    // Drops the sign of a value that rounds to zero: -0.0004 with three decimals prints as
    // "-0.000" and becomes "0.000", while "-0.500" holds another digit and keeps its sign.
    if (out.size() > 1 && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);
    return out;
}

std::string wallMillimetres(double metres)
{
    // The product is tested rather than the input, because llround has no defined result for NaN,
    // infinity or a value beyond its range made infinite by the scaling.
    const double mm = metres * 1000.0;
    return std::isfinite(mm) ? std::to_string(std::llround(mm)) : std::string("0");
}

// One digit run of a bar number, compared as a number of any length: leading zeros dropped,
// then the shorter run is the smaller, equal lengths by their bytes.
int compareBarDigitRuns(std::string_view a, std::string_view b)
{
    // A run of zeros only becomes empty, so "0" and "000" compare equal and come before every
    // other number.
    const auto strip = [](std::string_view s) {
        const size_t k = s.find_first_not_of('0');
        return k == std::string_view::npos ? std::string_view() : s.substr(k);
    };
    a = strip(a);
    b = strip(b);
    // Without leading zeros the longer run is the larger number: "007" against "12" compares one
    // digit with two and gives -1. No conversion to an integer takes place, so long runs cannot
    // overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A plain range test, because bytes of multi-byte text can be negative as char, which isdigit does
// not accept without a cast.
bool isBarNumberDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a bar number that decide its order. The views point into the text given to
// barNumberKey, so a key must not outlive that string.
struct BarNumberKey {
    bool hasDigit = false;
    std::string_view lead, middle;
    bool hasTrail = false;
    std::string_view trail;
};

BarNumberKey barNumberKey(std::string_view s)
{
    BarNumberKey key;
    size_t first = 0;
    // Text before the first digit is left out of the key; it counts only in the final comparison
    // of whole texts.
    while (first < s.size() && !isBarNumberDigit(s[first]))
        ++first;
    if (first == s.size())
        return key;
    key.hasDigit = true;
    size_t end = first;
    while (end < s.size() && isBarNumberDigit(s[end]))
        ++end;
    key.lead = s.substr(first, end - first);
    // The last non-digit character of the text; the digits after it are the trailing run.
    size_t lastNonDigit = std::string_view::npos;
    // Counts down with i one above the tested index, so the unsigned counter stops at 0 without
    // wrapping.
    for (size_t i = s.size(); i > 0; --i)
        if (!isBarNumberDigit(s[i - 1])) {
            lastNonDigit = i - 1;
            break;
        }
    if (lastNonDigit != std::string_view::npos) {
        // "Q12" has the trailing run 12 and no middle; "12" alone has no trailing run.
        key.hasTrail = true;
        // Empty when the text ends in a non-digit: "12a" has a trailing part, but with no digits
        // in it.
        key.trail = s.substr(lastNonDigit + 1);
        // The middle starts at the first digit, so it includes the leading run, and stops before
        // the last non-digit: "3ab12" gives lead "3", middle "3a" and trail "12".
        if (lastNonDigit > first)
            key.middle = s.substr(first, lastNonDigit - first);
    }
    return key;
}

void wallPadRows(DxfTable& table, size_t count)
{
    // Only adds rows and never shortens the table. It has to run before a row's height or top is
    // read, since rowHeights is indexed directly.
    while (table.rowHeights.size() < count)
        table.rowHeights.push_back(200.0f);
}

// The size text of a built-in record of kind 1 to 7 as the batching list gives it.
std::string wallBuiltInBatchingSize(const Wall_prefab3D& wall, const WallBuildInProperty& record)
{
    // Types 4 to 6 are described by the extents of their item box in millimetres, x by y by z,
    // with the record's comment after them; the others take the text of builtInSizeText.
    if (record.type < 4 || record.type > 6)
        return builtInSizeText(wall, record);
    const Wall_prefab3D::ItemBox box = wall.catalogueItemBox(record);
    std::string size = roundedText(double(box.max.x - box.min.x) * 1000.0) + "*" +
                       roundedText(double(box.max.y - box.min.y) * 1000.0) + "*" +
                       roundedText(double(box.max.z - box.min.z) * 1000.0);
    if (!record.comment.empty())
        size += "，" + record.comment;
    return size;
}

}  // namespace

// Each group with at least one member gives one row, and null members are not counted. When no row
// results, no table is added at all.
void makeWallStatisticsTables(const std::vector<baseExportDataSet>& groups,
                              std::vector<std::shared_ptr<DxfTable>>& tables, const std::string& suffix)
{
    // The wall pointer is borrowed from the group's members and is not owned by the row.
    struct Row {
        std::string names;
        int nameCount = 0;
        Wall_prefab3D* wall = nullptr;
        int32_t count = 0;
    };
    std::vector<Row> rows;
    for (const baseExportDataSet& group : groups) {
        std::vector<BaseObject*> members;
        for (const auto& m : group.members)
            if (m)
                members.push_back(m.get());
        if (members.empty())
            continue;
        Row row;
        // Taken before the sort, so the group's own first member supplies sizes, volume and weight
        // for the whole group. It is null when that member is not a wall; the row then shows names
        // and count, zero volume and weight, and no grade or sizes.
        row.wall = dynamic_cast<Wall_prefab3D*>(members.front());
        row.count = int32_t(members.size());
        sortMembersByFloor(members);
        std::vector<std::string> names = collectQualifiedNames(members, 0, int(members.size()));
        // Escaped name by name before the wrap, so that escaping does not touch whatever the
        // wrapping inserts.
        for (std::string& name : names)
            name = escapeTableCellText(name);
        row.nameCount = int(names.size());
        row.names = wrapTextToWidth(names, 1.5f, 0.06f, 0.75f).first;
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return;
    static const char* const headers[9] = {"序号",   "墙编号",    "砼强度",     "长(mm)",   "宽(mm)",
                                           "高(mm)", "总件数/件", "总体积(m3)", "总重量(t)"};
    // Totals and the serial number live outside the loop over the chunks, because they run through
    // all tables.
    int64_t totalCount = 0;
    float totalVolume = 0, totalWeight = 0;
    std::vector<std::vector<Row>> chunks;
    splitIntoChunksOf30(rows, chunks);
    int64_t number = 0;
    for (size_t k = 0; k < chunks.size(); ++k) {
        const bool last = k + 1 == chunks.size();
        auto table = std::make_shared<DxfTable>();
        tables.push_back(table);
        std::vector<float> heights = {300.0f, 200.0f};
        wallCell(*table, "墙统计一览表" + suffix, 0, 0, 9);
        for (int c = 0; c < 9; ++c)
            wallCell(*table, headers[c], c, 1);
        for (size_t j = 0; j < chunks[k].size(); ++j) {
            const Row& g = chunks[k][j];
            const int row = int(j) + 2;
            // Each further pair of names, even a started one, adds 100: up to two names give 200,
            // three or four give 300 and five give 400.
            heights.push_back(200.0f + (g.nameCount > 2 ? float((g.nameCount - 1) / 2) * 100.0f : 0.0f));
            wallCell(*table, std::to_string(++number), 0, row);
            wallCell(*table, g.names, 1, row);
            float volume = 0, weight = 0;
            if (g.wall) {
                // A wall without a main setting is shown with zero sizes and grade -1, and
                // precastSize is not called on it.
                const VORN::Vector3 size = g.wall->mainSetting ? g.wall->precastSize() : VORN::Vector3::ZERO;
                const int32_t grade = g.wall->mainSetting ? g.wall->mainSetting->concrete_Intensity : -1;
                wallCell(*table, concreteGradeName(grade), 2, row);
                wallCell(*table, wallMillimetres(size.x), 3, row);
                // The thickness is the z extent and the height the y extent, so z is written
                // before y to match the headers.
                wallCell(*table, wallMillimetres(size.z), 4, row);
                wallCell(*table, wallMillimetres(size.y), 5, row);
                volume = g.wall->getVolume() * float(g.count);
                weight = g.wall->getWeight() * 0.001f * float(g.count);
            }
            // Cleared before the totals are added, as a single NaN would otherwise carry through
            // every later sum.
            if (!std::isfinite(volume))
                volume = 0;
            if (!std::isfinite(weight))
                weight = 0;
            wallCell(*table, std::to_string(g.count), 6, row);
            wallCell(*table, wallPrinted(volume, 4), 7, row);
            wallCell(*table, wallPrinted(weight, 3), 8, row);
            totalCount += g.count;
            // The unrounded values are summed, so the total can differ slightly from the sum of
            // the printed figures.
            totalVolume += volume;
            totalWeight += weight;
        }
        // Only the last table gets the total row, directly below its last group; the label spans
        // columns 0 to 5.
        if (last) {
            const int row = int(chunks[k].size()) + 2;
            heights.push_back(200.0f);
            wallCell(*table, "总计", 0, row, 6);
            wallCell(*table, std::to_string(totalCount), 6, row);
            wallCell(*table, wallPrinted(totalVolume, 1), 7, row);
            wallCell(*table, wallPrinted(totalWeight, 1), 8, row);
        }
        // One height per row, in the order title, header, groups and, in the last table, total.
        table->rowHeights = std::move(heights);
        table->columnWidths = {200, 1500, 500, 500, 500, 500, 500, 500, 500};
    }
}

// A strict order by numeric value: "Q2" comes before "Q10", and "B10" after "Q2", because the
// prefix decides only when everything else is equal. Numbers without a digit come last, ordered by
// their text.
bool compareRebarNumbers(const std::string& a, const std::string& b)
{
    const BarNumberKey x = barNumberKey(a), y = barNumberKey(b);
    if (x.hasDigit != y.hasDigit)
        return x.hasDigit;
    if (!x.hasDigit)
        return a < b;
    if (const int c = compareBarDigitRuns(x.lead, y.lead))
        return c < 0;
    // With equal leading runs, a number containing a non-digit comes before a bare one, so "Q12"
    // precedes "12".
    if (x.hasTrail != y.hasTrail)
        return x.hasTrail;
    // With equal leading runs the last run decides: "2-9" comes before "2-10".
    if (x.hasTrail)
        if (const int c = compareBarDigitRuns(x.trail, y.trail))
            return c < 0;
    if (x.middle != y.middle)
        return x.middle < y.middle;
    // Keys that are equal as numbers ("01" and "1") still order, by their whole texts.
    return a < b;
}

bool compareRebarNumbers(const RebarGroupRecord& a, const RebarGroupRecord& b)
{
    return compareRebarNumbers(a.legendCode, b.legendCode);
}

void addEmbeddedBatchRow(MaterialListRowContext& context, RebarBatch* group, const std::string& name,
                         const std::string& code, const std::string& remark)
{
    // A group without bars gets no row, so callers need not check the count themselves.
    const int32_t count = batchBarCount(group);
    if (count > 0)
        context.addPartRow(code, name, "", count, remark);
}

std::string sleeveRemarkText(const AnchorPlate& plate) { return anchorPlateSpecText(plate); }

// Appends one wall's rows to the table. rowsInTable counts the rows already used, rowBase is added
// to it for the printed serial number, and wallStartRow is the first row of this wall; the first
// and last are updated for the next wall. Three rows at the top belong to title and headers, hence
// the offset of 3. The caller in this document holds wall.drawingLock during the call.
void addWallBatchingRows(Wall_prefab3D& wall, DxfTable& table, DXF_IO& document, int32_t& rowsInTable,
                         int32_t rowBase, int32_t& wallStartRow, RebarSketchCache* sketches)
{
    MaterialListRowContext context;
    context.table = &table;
    context.serialBase = rowBase;
    context.usedRows = rowsInTable;
    context.beamStartRow = wallStartRow;
    context.beamRows = 0;

    // Bar positions by number; a number repeating the one before it is the same position.
    std::vector<RebarGroupRecord> records = wall.statistics.barRows;
    // Sorts a copy, so the wall keeps its own order. Only identical texts count as equal here, and
    // the stable sort leaves them in their original order, so the first record of a repeated
    // number is the one listed.
    std::stable_sort(records.begin(), records.end(),
                     [](const RebarGroupRecord& a, const RebarGroupRecord& b) { return compareRebarNumbers(a, b); });
    std::string previous;
    const float density = rebarSteelDensity() * rebarWeightFactor();
    for (const RebarGroupRecord& record : records) {
        if (record.legendCode == previous)
            continue;
        previous = record.legendCode;
        if (!record.bar)
            continue;
        // The sketch, length and weight below are all taken from this copy and not from the wall's
        // bar.
        const std::shared_ptr<RebarData> bar = sketchCopyOfBar(*record.bar);
        const int row = context.usedRows + 3;
        // The row has to exist before its top is asked for and its height is compared below.
        wallPadRows(table, size_t(row) + 1);
        const VORN::Vector3 corner(table.columnLeft(10) / 1000.0f, table.rowTop(row) / 1000.0f, 0.0f);
        // An entry for the whole bar has line index -1 and is drawn by its first line, while its
        // length below sums all lines.
        const int32_t sketchLine = std::max(record.lineIndex, int32_t(0));
        if (size_t(sketchLine) < bar->shape.lines.size()) {
            RebarSketchResult sketch{0.0f, 0.0f};
            if (sketches)
                sketches->drawFramed(sketch, corner, 1.4f, 0.2f, 0, bar.get(), sketchLine, document, {}, true, false);
            else
                drawFramedRebarSketch(sketch, corner, 1.4f, 0.2f, 0, bar.get(), sketchLine, document, {}, true, false);
            // The sketch height is in metres and row heights are in millimetres. The row only
            // grows, and does so before the next bar asks for the position of its own row.
            if (sketch.first * 1000.0f > table.rowHeights[size_t(row)])
                table.rowHeights[size_t(row)] = sketch.first * 1000.0f;
        }
        double length = 0;
        for (int32_t i = 0; i < int32_t(bar->shape.lines.size()); ++i)
            if (record.lineIndex < 0 || i == record.lineIndex) {
                SingleLine line = bar->shape.lines[size_t(i)];
                length += double(line.getLength());
            }
        // The weight is computed from this rounded length, so it agrees with the printed
        // millimetres: 1.2344 m is listed and weighed as 1234 mm.
        const int64_t lengthMm = std::isfinite(length) ? std::llround(length * 1000.0) : 0;
        // The diameter truncated in single precision: 0.0045 m gives 9, not 8.
        volatile float diameter = bar->radius * 2000.0f;
        const float single = float(lengthMm) / 1000.0f * density * kWallPi * bar->radius * bar->radius;
        const std::string& name = record.scheduleName.empty() ? record.displayName : record.scheduleName;
        wallCell(table, std::to_string(context.usedRows + context.serialBase), 0, row);
        wallCell(table, escapeTableCellText(record.legendCode), 2, row);
        wallCell(table, escapeTableCellText(name), 3, row);
        // Reading the volatile variable yields a value already rounded to float; an intermediate
        // of higher precision could lie just below 9 and be cut to 8.
        wallCell(table, rebarGradeSymbolCad(record.gradeIndex) + std::to_string(int64_t(float(diameter))), 4, row);
        wallCell(table, std::to_string(lengthMm), 5, row);
        wallCell(table, "根", 6, row);
        wallCell(table, std::to_string(record.count), 7, row);
        wallCell(table, wallPrinted(single, 3), 8, row);
        // Uses the unrounded single weight: 10 bars of 0.1234 kg print as 0.123 and 1.234, not
        // 1.230.
        wallCell(table, wallPrinted(double(record.count) * double(single), 3), 9, row);
        // usedRows places and numbers the next row in the table, while beamRows counts this wall's
        // rows for the merged name cell.
        ++context.usedRows;
        ++context.beamRows;
    }

    const subwall_mainSetting* m = wall.mainSetting.get();
    const char* const checkRemark = "尺寸及规格需经验算后确定";
    // These parts are listed only for a wall with a main setting; the hole, brace and connection
    // rows also need their switch and their bar group.
    if (m) {
        if (const int32_t lifting = liftingPartCount(wall); lifting > 0)
            context.addPartRow(wall.embeddedPartCode(), "吊装埋件", "", lifting, checkRemark);
        if (anyThroughHoleSwitch(wall) && wall.barGroupPE)
            addEmbeddedBatchRow(context, wall.barGroupPE, "对穿孔", "KDC", "");
        if (m->createBracePart && wall.barGroupB)
            addEmbeddedBatchRow(context, wall.barGroupB, "脱模支撑埋件", "MJ2", checkRemark);
        if (m->createConPart && wall.barGroupC)
            addEmbeddedBatchRow(context, wall.barGroupC, "洞口处临时加固埋件", "MJ3", checkRemark);
    }

    // Grout sleeves by size: full, half, threaded blind holes (rows of their own: a blind hole is
    // no sleeve, whatever its size), then every other kind, named by its first plate.
    const WallSleeveInventory sleeves = collectWallSleeves(wall);
    // One row per size with its number of plates. The first plate supplies the remark for all of
    // them, so a group must hold at least one plate.
    for (const auto& [key, plates] : sleeves.full)
        context.addPartRow("", "全灌浆套筒", "", int32_t(plates.size()), sleeveRemarkText(*plates.front()));
    for (const auto& [key, plates] : sleeves.half)
        context.addPartRow("", "半灌浆套筒", "", int32_t(plates.size()), sleeveRemarkText(*plates.front()));
    for (const auto& [key, plates] : sleeves.blind)
        context.addPartRow("LWMK", "螺纹盲孔", "", int32_t(plates.size()), sleeveRemarkText(*plates.front()));
    for (const auto& [key, plates] : sleeves.otherBySize)
        context.addPartRow(escapeTableCellText(plates.front()->name), "自定义浆套筒", "", int32_t(plates.size()),
                           sleeveRemarkText(*plates.front()));

    const WallBuiltInInventory builtIns = collectWallBuiltIns(wall);
    // The kind indexes both the inventory and WallBuildInTypeNames. Kind 0, the cable boxes, takes
    // its name and remark from the library entry instead of the record.
    for (int32_t kind = 0; kind < 8; ++kind)
        for (const WallBuiltInGroup& group : builtIns[size_t(kind)]) {
            const WallBuildInProperty& record = *group.record;
            if (kind == 0) {
                // A cable-box name missing from the library is added to it with default values.
                const std::shared_ptr<CableBoxProperty2> box = getOrCreateCableBoxProperty(record.name);
                if (!box)
                    continue;
                context.addPartRow(escapeTableCellText(box->name), "线盒", "", group.count,
                                   escapeTableCellText(box->materialQuality) + "线盒，" + std::to_string(box->width) +
                                       "X" + std::to_string(box->length) + "，高度" + std::to_string(box->height) +
                                       "，接Φ" + std::to_string(box->locknutDiameter) + "锁母");
                continue;
            }
            context.addPartRow(escapeTableCellText(record.name), WallBuildInTypeNames[size_t(kind)], "", group.count,
                               escapeTableCellText(wallBuiltInBatchingSize(wall, record)));
        }

    // The total row.
    {
        // The total line counts as a row of the wall with its own serial number, so beamRows is at
        // least 1 and the name cell below never gets a span of 0.
        const int row = context.usedRows + 3;
        wallPadRows(table, size_t(row) + 1);
        wallCell(table, std::to_string(context.usedRows + context.serialBase), 0, row);
        wallCell(table,
             "此构件总重：" + wallPrinted(double(wall.getWeight()) * 0.001, 3) + "T,此构件总体积：" +
                 wallPrinted(double(wall.getVolume()), 3) + "m3",
             2, row, 10);
        ++context.usedRows;
        ++context.beamRows;
    }
    // Written last because the span is known only now. A wall starting at 5 with 8 rows takes
    // table rows 8 to 15, and the next wall starts at 13.
    wallCell(table, escapeTableCellText(makeQualifiedName(wall, false)), 1, wallStartRow + 3, 1, context.beamRows);
    rowsInTable = context.usedRows;
    wallStartRow += context.beamRows;
}

// Takes the list by value, so removing null walls leaves the caller's list as it is.
void makeWallBatchingListTables(std::vector<Wall_prefab3D*> walls, std::vector<std::shared_ptr<DxfTable>>& tables,
                                DXF_IO& document, VORN::Vector3& position, const std::string& suffix)
{
    walls.erase(std::remove(walls.begin(), walls.end(), nullptr), walls.end());
    // Serial number of the first row of the current table. After a table of 30 rows it is 31, so
    // numbering runs on from table to table.
    int32_t base = 1;
    size_t next = 0;
    // Walls of a list repeat a few bar shapes: each sketch is drawn once and placed again.
    RebarSketchCache sketches;
    // A table is opened only while a wall is left, so none stays empty.
    while (next < walls.size()) {
        const std::shared_ptr<DxfTable> table = openMaterialListTable(tables, position, suffix);
        // Row counters restart with each table; only base carries over.
        int32_t rows = 0, wallStart = 0;
        while (next < walls.size()) {
            Wall_prefab3D& wall = *walls[next++];
            {
                // Held for one wall at a time, while its data is read and its sketches are drawn.
                std::lock_guard lock(wall.drawingLock);
                addWallBatchingRows(wall, *table, document, rows, base, wallStart, &sketches);
            }
            // Tested only after a whole wall, so a wall is never split over two tables and a table
            // may run longer: 20 rows followed by a wall of 15 give 35 before it closes.
            if (rows > 24)
                break;
        }
        // Makes sure that there is a height for each row used, including the three at the top.
        wallPadRows(*table, size_t(rows) + 3);
        base += rows;
    }
    walls.clear();
    walls.shrink_to_fit();
}

}  // namespace zel
