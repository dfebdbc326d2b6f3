/*
 * Lays out beam data as DXF tables of two kinds, a statistics list with one row per group of equal
 * members and a material list with one row per bar mark or part. Both put text cells into DxfTable
 * objects and append these to the caller's vector; sizes inside a table are millimetres. The
 * statistics path turns member sets into groups, groups into generic rows, and rows into tables of
 * about 30 with totals at the end of the last. The material path walks beam snapshots with one
 * MaterialListRowContext, whose counters carry row positions and serial numbers from beam to beam
 * and table to table.
 */
#include "beam/BeamListTables.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/beamSetting2.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/RebarSketch.h"
#include "floor/NameLabels.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "layout/baseExportDataSet.h"
#include "rebar/RebarData.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

constexpr float kTextHeight = 20.0f;

// Column comes before row, both counted from 0 with the title in row 0. The cell does not create
// its row's height: callers fill rowHeights themselves or through padRows.
void addText(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1, int rowSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(text, column, row, columnSpan, rowSpan, 5, 0.0f, kTextHeight));
}

// Grows the height list to count entries of 200 and leaves heights already there alone, so a row
// raised for its sketch keeps its size.
void padRows(DxfTable& table, size_t count)
{
    while (table.rowHeights.size() < count)
        table.rowHeights.push_back(200.0f);
}

}  // namespace

std::string formatDecimals(float value, int decimals)
{
    // Halves away from zero on the stored value: a float times 10^4 or less is exact in double,
    // so no second rounding creeps in (roundToDecimals' single-precision result can lose the unit).
    const double scale = std::pow(10.0, decimals);
    // With 2 decimals 0.125 becomes 12.5, then 13, then 0.13.
    const double rounded = std::round(double(value) * scale) / scale;
    char buffer[64];
    // The largest float has 39 integer digits, so sign, point and the few decimals used here fit
    // into 64 characters and the conversion cannot run out of room.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // A small negative such as -0.0004 at 3 decimals rounds to negative zero and prints with a
    // sign. The text loses the sign only when it holds nothing but zeros and the point, so -0.001
    // keeps it.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);  // no "-0.000"
    return text;
}

// ---- Statistics table ----------------------------------------------------------------------------

std::pair<std::string, float> beamStatisticsNameCell(const std::vector<std::string>& names)
{
    // Repeated names are dropped while the order of first appearance stays, which keeps the
    // caller's sorting visible in the cell.
    std::vector<std::string> unique;
    for (const auto& name : names)
        if (std::find(unique.begin(), unique.end(), name) == unique.end())
            unique.push_back(name);
    const int m = static_cast<int>(unique.size());
    // The extra height follows from the number of distinct names, not from the wrapped text: up to
    // 2 names add nothing, 3 or 4 add 100, 5 or 6 add 200. The integer division makes the steps of
    // two.
    const float extra = m >= 3 ? float((m - 1) / 2) * 100.0f : 0.0f;
    return {wrapTextToWidth(unique, 1.5f, 0.06f, 0.75f).first, extra};
}

// Each row must bring exactly as many values as there are headings between the name column and the
// last three, since count, volume and weight are placed right after the values while the totals
// row counts its columns from the right end. Without rows no table is made, not even one with
// totals.
void buildMemberStatisticsTables(const std::vector<MemberStatisticsRow>& rows, const MemberStatisticsLayout& layout,
                                 std::vector<std::shared_ptr<DxfTable>>& tables)
{
    const int columns = static_cast<int>(layout.headings.size());
    std::vector<size_t> chunks;
    for (size_t left = rows.size(); left > 0;) {
        // With lastChunkUpTo31 a single leftover row joins the last table: 61 rows give 30 and 31
        // instead of 30, 30 and 1. With 62 rows the remainder after the first table is 32, so the
        // split is 30, 30 and 2.
        const size_t take = layout.lastChunkUpTo31 && left <= 31 ? left : std::min<size_t>(30, left);
        chunks.push_back(take);
        left -= take;
    }
    // The totals live outside the table loop because they run over all tables and are printed
    // once.
    int64_t totalCount = 0;
    double totalVolume = 0, totalWeight = 0;
    size_t first = 0;
    for (size_t c = 0; c < chunks.size(); ++c) {
        const size_t n = chunks[c];
        const bool last = c + 1 == chunks.size();
        auto table = std::make_shared<DxfTable>();
        tables.push_back(table);
        std::vector<float> heights{300.0f, 200.0f};
        addText(*table, layout.title, 0, 0, columns, 1);
        for (int k = 0; k < columns; ++k)
            addText(*table, layout.headings[size_t(k)], k, 1);
        for (size_t k = 0; k < n; ++k) {
            const MemberStatisticsRow& g = rows[first + k];
            const int row = static_cast<int>(k) + 2;
            auto [names, extra] = beamStatisticsNameCell(g.names);
            heights.push_back(200.0f + extra);
            const float volume = g.volume * float(g.count);
            // The factor 0.001 turns kilograms into the tonnes of the weight column; the product
            // covers all pieces of the group, not one.
            const float weight = g.weight * 0.001f * float(g.count);
            // The serial number continues over the tables: the first row of the second table shows
            // 31 when the first held 30.
            addText(*table, std::to_string(first + k + 1), 0, row);
            addText(*table, names, 1, row);
            int column = 2;
            for (const std::string& value : g.values)
                addText(*table, value, column++, row);
            addText(*table, std::to_string(g.count), column++, row);
            // A value that is not a number shows as an empty cell and stays out of the totals.
            addText(*table, std::isfinite(volume) ? formatDecimals(volume, 4) : std::string(), column++, row);
            addText(*table, std::isfinite(weight) ? formatDecimals(weight, 3) : std::string(), column, row);
            // A row whose volume or weight is not finite still counts its pieces here. The sums
            // take the unrounded values, so the printed total can differ slightly from the sum of
            // the printed cells.
            totalCount += g.count;
            totalVolume += std::isfinite(volume) ? volume : 0.0f;
            totalWeight += std::isfinite(weight) ? weight : 0.0f;
        }
        if (last) {
            const int row = static_cast<int>(n) + 2;
            heights.push_back(200.0f);
            // With the 9 columns of the beam list the label spans columns 0 to 5, and count,
            // volume and weight stand in 6, 7 and 8 under their headings.
            addText(*table, "总计", 0, row, columns - 3, 1);
            addText(*table, std::to_string(totalCount), columns - 3, row);
            addText(*table, formatDecimals(float(totalVolume), 1), columns - 2, row);
            addText(*table, formatDecimals(float(totalWeight), 1), columns - 1, row);
        }
        table->columnWidths = layout.widths;
        table->rowHeights = std::move(heights);
        first += n;
    }
}

// Supplies four values per row, matching the headings for strength, length, width and height; a
// new heading there needs a value at the same position and a width as well.
void buildBeamStatisticsTables(const std::vector<BeamStatisticsGroup>& groups,
                               std::vector<std::shared_ptr<DxfTable>>& tables, const std::string& suffix)
{
    MemberStatisticsLayout layout;
    layout.title = "梁统计一览表" + suffix;
    layout.headings = {"序号",   "梁编号",    "砼强度",     "长(mm)",   "宽(mm)",
                       "高(mm)", "总件数/件", "总体积(m3)", "总重量(t)"};
    layout.widths = {200, 1500, 500, 500, 500, 500, 500, 500, 500};
    std::vector<MemberStatisticsRow> rows;
    for (const BeamStatisticsGroup& g : groups)
        rows.push_back({g.names,
                        {concreteGradeName(g.concreteGrade), std::to_string(g.lengthMm), std::to_string(g.widthMm),
                         std::to_string(g.heightMm)},
                        g.count,
                        g.volume,
                        g.weight});
    buildMemberStatisticsTables(rows, layout, tables);
}

// Reduces each set to one group. Names come from all its members, but grade, dimensions, volume
// and weight come from the first one after sorting, so the members of a set are expected to be
// equal in these.
void buildBeamStatisticsTables(const std::vector<baseExportDataSet>& groups,
                               std::vector<std::shared_ptr<DxfTable>>& tables, const ExportDxfParm* /*options*/,
                               const std::string& suffix)
{
    std::vector<BeamStatisticsGroup> rows;
    for (const auto& set : groups) {
        std::vector<BaseObject*> members;
        for (const auto& m : set.members)
            if (m)
                members.push_back(m.get());
        if (members.empty())
            continue;  // cannot come from the exports; nothing to show
        // Sorting first fixes both the order of the names in the cell and which member stands for
        // the group. Null members are already removed, as the comparison and the name building
        // dereference them.
        std::stable_sort(members.begin(), members.end(), compareByFloorAndNumber);
        BeamStatisticsGroup g;
        g.count = static_cast<int32_t>(members.size());
        for (BaseObject* m : members)
            g.names.push_back(makeQualifiedName(*m, false));
        if (auto* beam = dynamic_cast<Beam2*>(members.front())) {
            if (beam->setting)
                g.concreteGrade = beam->setting->mConcrete_Intensity;
            if (beam->bodyMesh) {
                const auto& box = beam->bodyMesh->getBounds();
                // The bounds hold half sizes in metres: 1.5 along x gives a length of 3000 mm.
                // Width is taken from z and height from y. Without a body mesh the group keeps its
                // initial dimensions.
                g.lengthMm = static_cast<int32_t>(std::lround(2.0f * box.m_halfSize.x * 1000.0f));
                g.widthMm = static_cast<int32_t>(std::lround(2.0f * box.m_halfSize.z * 1000.0f));
                g.heightMm = static_cast<int32_t>(std::lround(2.0f * box.m_halfSize.y * 1000.0f));
            }
            g.volume = beam->getVolume();
            g.weight = beam->getWeight();
        }
        rows.push_back(std::move(g));
    }
    buildBeamStatisticsTables(rows, tables, suffix);
}

// ---- Material list -------------------------------------------------------------------------------

BeamSketchDrawer documentSketchDrawer(DXF_IO& document)
{
    // Rows of one list repeat a few bar shapes: each is drawn once and placed again by moving it.
    auto cache = std::make_shared<RebarSketchCache>();
    return [&document, cache](const VORN::Vector3& topLeft, float width, float height, RebarData* bar, int32_t line) {
        RebarSketchResult result{0, 0};
        cache->drawFramed(result, topLeft, width, height, 0, bar, line, document, {}, true, false);
        return result.first;
    };
}

// Compares prefix, then number, then suffix, so a mark split into A and 2 comes before one split
// into A and 10, which plain text order would reverse.
bool barRecordLessByMarkText(const std::string& a, const std::string& b)
{
    const NameNumber x = splitNameNumber(a), y = splitNameNumber(b);
    if (x.prefix != y.prefix)
        return x.prefix < y.prefix;
    if (x.number != y.number)
        return x.number < y.number;
    return x.suffix < y.suffix;
}

std::string beamBarSizeText(int32_t grade, float radius)
{
    // Radius in metres to diameter in millimetres: 0.008 gives 16.
    const std::string d = std::to_string(std::lround(radius * 2000.0f));
    if (grade >= 0 && grade <= 3)
        return rebarGradeSymbolCad(grade) + d;
    // Grades outside 0 to 3 borrow the symbol of grade 0 and are told apart by the steel grade
    // name on a second line.
    return rebarGradeSymbolCad(0) + d + "\n(" + steelGradeNameOf(grade) + ")";
}

// Adds a row for a part that is not a bar, leaving length, weights and sketch without cells. It
// does not extend rowHeights; the next bar row or the end of the table does that. Both counters
// must advance together, as beamRows later becomes the span of the beam's name cell.
void MaterialListRowContext::addPartRow(const std::string& code, const std::string& name,
                                        const std::string& sizeText, int32_t count, const std::string& remark)
{
    const int row = usedRows + 3;
    addText(*table, std::to_string(usedRows + serialBase), 0, row);
    addText(*table, code, 2, row);
    addText(*table, name, 3, row);
    addText(*table, sizeText, 4, row);
    addText(*table, "个", 6, row);
    addText(*table, std::to_string(count), 7, row);
    addText(*table, remark, 11, row);
    ++beamRows;
    ++usedRows;
}

// Gives the top left corner of the sketch cell in metres, from an origin and sizes in millimetres.
// The sum is cut to a whole number after each step, not once at the end. With the origin at 0 and
// the standard table, row 3 lies at x = 5.6 (the first ten columns) and y = -0.7 (300 + 200 +
// 200). The table needs at least row heights for the rows above.
VORN::Vector3 materialListSketchCornerFirstForm(const DxfTable& table, int row)
{
    int64_t x = static_cast<int64_t>(table.origin.x);
    for (int i = 0; i < 10 && i < int(table.columnWidths.size()); ++i)
        x = static_cast<int64_t>(float(x) + table.columnWidths[i]);
    int64_t y = 0;
    for (int i = 0; i < row; ++i)
        y = static_cast<int64_t>(float(y) + table.rowHeights[i]);
    return VORN::Vector3(float(x) / 1000.0f, (table.origin.y - float(y)) / 1000.0f, 0);
}

// Gives the corner of materialListSketchCornerFirstForm without adding up from the top again: x is
// kept after the first call and y is carried on from the last row asked for. The cutting after
// each step must stay the same in both. Heights already folded in are not read again, so a row
// above the last one asked for must not change its height between calls.
VORN::Vector3 MaterialListSketchCorners::at(int row)
{
    if (!haveX_) {
        x_ = static_cast<int64_t>(table_.origin.x);
        for (int i = 0; i < 10 && i < int(table_.columnWidths.size()); ++i)
            x_ = static_cast<int64_t>(float(x_) + table_.columnWidths[i]);
        haveX_ = true;
    }
    // The running sum cannot go backwards because of the cutting, so an earlier row starts again
    // from the top.
    if (row < foldedRows_) {
        foldedRows_ = 0;
        y_ = 0;
    }
    for (; foldedRows_ < row; ++foldedRows_)
        y_ = static_cast<int64_t>(float(y_) + table_.rowHeights[size_t(foldedRows_)]);
    return VORN::Vector3(float(x_) / 1000.0f, (table_.origin.y - float(y_)) / 1000.0f, 0);
}

void appendBeamMaterialListRows(const BeamSheetSnapshot& beam, MaterialListRowContext& context,
                                const BeamSketchDrawer& drawSketch)
{
    DxfTable& table = *context.table;
    context.beamRows = 0;
    std::vector<const BeamRebarTableRow*> rows;
    for (const auto& row : beam.barRows)
        rows.push_back(&row);
    // Sorts pointers, as the snapshot is const; rows with equal marks keep their snapshot order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
        return barRecordLessByMarkText(a->mark, b->mark);
    });
    MaterialListSketchCorners corners(table);
    for (const BeamRebarTableRow* row : rows) {
        if (row->category == 74 || !row->firstBar)
            continue;
        const int tableRow = context.usedRows + 3;
        // Table row usedRows + 3 needs usedRows + 4 heights. This also fills in the heights of
        // part rows left by earlier beams, which the corner sum and the access to rowHeights below
        // rely on.
        padRows(table, size_t(context.usedRows) + 4);
        if (drawSketch) {
            // The corner is taken before this row's height may grow. It depends only on the rows
            // above, whose heights are final by now, so the running sum in corners stays valid.
            const VORN::Vector3 corner = corners.at(tableRow);
            // The frame of 1.4 by 0.2 m equals the sketch column and the default row height. A
            // taller sketch raises the row, a lower one leaves it at 200.
            const float h = drawSketch(corner, 1.4f, 0.2f, row->firstBar.get(), row->lineIndex) * 1000.0f;
            if (h > table.rowHeights[tableRow])
                table.rowHeights[tableRow] = h;
        }
        // Weight of one bar: length times the circle area times density and the weight factor. It
        // uses the unrounded length, and the row total multiplies this unrounded weight, so it may
        // differ from count times the printed unit weight.
        const float unit =
            rebarWeightFactor() * rebarSteelDensity() * row->lineLength * VORN::Math::PI * row->radius * row->radius;
        addText(table, std::to_string(context.usedRows + context.serialBase), 0, tableRow);
        addText(table, row->mark, 2, tableRow);
        addText(table, row->scheduleName, 3, tableRow);
        addText(table, beamBarSizeText(row->grade, row->radius), 4, tableRow);
        addText(table, std::to_string(std::lround(row->lineLength * 1000.0f)), 5, tableRow);
        addText(table, "根", 6, tableRow);
        addText(table, std::to_string(row->count), 7, tableRow);
        addText(table, formatDecimals(unit, 3), 8, tableRow);
        addText(table, formatDecimals(float(row->count) * unit, 3), 9, tableRow);
        ++context.beamRows;
        ++context.usedRows;
    }
    for (const auto& part : beam.parts)
        context.addPartRow(part.code, part.name, "", part.count, part.description);
    // A beam without rows gets no name cell (a cell spanning no row has no place in the table).
    if (context.beamRows > 0)
        addText(table, beam.qualifiedName, 1, context.beamStartRow + 3, 1, context.beamRows);
    // Brings beamStartRow level with usedRows again, so the next beam's name cell starts at its
    // own first row: after a beam of 4 rows in table rows 3 to 6, the next one starts at 7.
    context.beamStartRow += context.beamRows;
}

// Creates a table with title, project line and headings, which is why data rows start at index 3.
// The cursor is in metres and is moved for the next table; the caller's cursor stays moved after
// the call.
std::shared_ptr<DxfTable> openMaterialListTable(std::vector<std::shared_ptr<DxfTable>>& tables, VORN::Vector3& cursor,
                                                const std::string& suffix)
{
    static const float widths[12] = {200, 500, 500, 1000, 700, 700, 500, 500, 500, 500, 1400, 1800};
    static const char* const headers[12] = {"序号", "构件名称", "编号", "名称",       "规格",     "尺寸(MM)",
                                            "单位", "数量",     "单根重(kg)", "总重(kg)", "图形", "备注"};
    auto table = std::make_shared<DxfTable>();
    tables.push_back(table);
    table->columnWidths.assign(std::begin(widths), std::end(widths));
    table->rowHeights = {300.0f, 200.0f, 200.0f};
    table->origin = VORN::Vector3(cursor.x * 1000.0f, cursor.y * 1000.0f, cursor.z * 1000.0f);
    // The widths add up to 8800 mm, so a step of 20 m leaves 11.2 m between neighbouring tables.
    cursor.x += 20.0f;
    addText(*table, "构件配料单导出" + suffix, 0, 0, 12, 1);
    addText(*table, "工厂", 0, 1);
    addText(*table, "", 1, 1);
    addText(*table, "项目名称", 2, 1);
    addText(*table, "", 3, 1);
    addText(*table, "构件类型", 4, 1);
    addText(*table, "", 5, 1, 5, 1);
    addText(*table, "楼层段", 10, 1);
    addText(*table, "", 11, 1);
    for (int k = 0; k < 12; ++k)
        addText(*table, headers[k], k, 2);
    return table;
}

namespace {

// The sketch of a bar row reads the row's bar, its shape and the points of the row's line: reads
// one after the other, each of memory no other row has touched, that leave the drawing waiting.
// Read ahead in stages, a beam apart, every read of a stage finds what the stage before read and
// the reads of one stage wait together: before beam k is drawn, the snapshot of beam k + 5 is
// read, the rows of k + 4, the bars of k + 3, the row's line of k + 2 and its points of k + 1.
// Reads only: changes nothing read or drawn.
void readSketchSourcesAhead(const std::vector<const BeamSheetSnapshot*>& beams, size_t k)
{
    // The volatile access keeps the compiler from dropping a read whose value is not used.
    auto touch = [](const void* p) { (void)*static_cast<const volatile char*>(p); };
    auto touchRange = [&touch](const void* from, const void* to) {
        for (const char* p = static_cast<const char*>(from); p < static_cast<const char*>(to); p += 64)
            touch(p);
    };
    // Past the end of the list, as for a null entry, this gives null and the stage is skipped.
    auto beam = [&](size_t ahead) { return k + ahead < beams.size() ? beams[k + ahead] : nullptr; };
    auto eachBar = [&beam](size_t ahead, auto&& f) {
        if (const BeamSheetSnapshot* b = beam(ahead))
            for (const BeamRebarTableRow& row : b->barRows)
                if (row.category != 74 && row.firstBar && row.lineIndex >= 0)
                    f(*row.firstBar, size_t(row.lineIndex));
    };
    if (const BeamSheetSnapshot* b = beam(5))
        touch(&b->barRows);
    if (const BeamSheetSnapshot* b = beam(4))
        touchRange(b->barRows.data(), b->barRows.data() + b->barRows.size());
    eachBar(3, [&touch](RebarData& bar, size_t) {
        touch(&bar);
        touch(&bar.shape.lines);
        touch(&bar.radius);
    });
    eachBar(2, [&touch](RebarData& bar, size_t line) {
        const auto& lines = bar.shape.lines;
        if (line < lines.size())
            touch(&lines[line]);
    });
    eachBar(1, [&touchRange](RebarData& bar, size_t line) {
        const auto& lines = bar.shape.lines;
        if (line < lines.size()) {
            const auto& vertices = lines[line].vertices;
            touchRange(vertices.data(), vertices.data() + vertices.size());
        }
    });
}

}  // namespace

namespace {

// Opens tables as long as beams are left; an empty list gives none. The context outlives the
// single table because serialBase carries the numbering on, while usedRows and beamStartRow start
// again at 0.
void buildMaterialListTables(const std::vector<const BeamSheetSnapshot*>& beams,
                             std::vector<std::shared_ptr<DxfTable>>& tables, const BeamSketchDrawer& drawSketch,
                             VORN::Vector3& cursor, const std::string& suffix, bool readAhead)
{
    MaterialListRowContext context;
    size_t next = 0;
    while (next < beams.size()) {
        const std::shared_ptr<DxfTable> table = openMaterialListTable(tables, cursor, suffix);
        context.table = table.get();
        context.usedRows = 0;
        context.beamStartRow = 0;
        while (next < beams.size()) {
            if (readAhead && drawSketch)
                readSketchSourcesAhead(beams, next);
            if (beams[next])
                appendBeamMaterialListRows(*beams[next], context, drawSketch);
            ++next;
            // Checked only after a whole beam, so a beam is not split between tables and a table
            // can exceed 25 rows: 24 rows followed by a beam of 10 give 34.
            if (context.usedRows >= 25)
                break;
        }
        // Part rows at the end of the table have no heights yet; this gives each row one.
        padRows(*table, size_t(context.usedRows) + 3);
        context.serialBase += context.usedRows;
    }
}

}  // namespace

// Differs from buildBeamMaterialListTablesFirstForm only in reading the sketch sources ahead, so
// both must yield the same tables.
void buildBeamMaterialListTables(const std::vector<const BeamSheetSnapshot*>& beams,
                                 std::vector<std::shared_ptr<DxfTable>>& tables, const BeamSketchDrawer& drawSketch,
                                 VORN::Vector3& cursor, const std::string& suffix)
{
    buildMaterialListTables(beams, tables, drawSketch, cursor, suffix, true);
}

void buildBeamMaterialListTablesFirstForm(const std::vector<const BeamSheetSnapshot*>& beams,
                                          std::vector<std::shared_ptr<DxfTable>>& tables,
                                          const BeamSketchDrawer& drawSketch, VORN::Vector3& cursor,
                                          const std::string& suffix)
{
    buildMaterialListTables(beams, tables, drawSketch, cursor, suffix, false);
}

}  // namespace zel
