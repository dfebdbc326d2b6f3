/*
 * Lays out drawing tables for slab panels: statistics, accessories, truss bars, bar cutting and a
 * batching list. The first four filter their input, split it into chunks of about 30 rows, make
 * one DxfTable per chunk and append it to the caller's list; sums run across the chunks and appear
 * in the last table. Grouped panels are measured once, on a representative, and multiplied by the
 * group's member count. Tables that contain bar sketches are placed in the drawing before their
 * rows are filled, because the sketches are drawn straight into the document at the cell's
 * position. Table sizes are in millimetres, model and sketch sizes in metres.
 */
#include "statistics/SlabOverviewTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WaterStopProperty2.h"
#include "drawing/MemberFloorOrder.h"
#include "drawing/stair/StairBatchingList.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "layout/baseExportDataSet.h"
#include "model/ObjectFactories.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/SubPlateRebarBatchClassify.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "statistics/SlabWorkbookRows.h"

namespace zel {

namespace {

constexpr float kSlabPi = 3.14159265358979f;

// \P is the MTEXT paragraph break; the doubled backslash is the C++ escape for it.
const char* const kSlabNote =
    "    说明：\\P    1、此处标准层，用户只需要在标准层的最底层建一层模型即可，余下的量统计BOM表会整合。"
    "(注：标准的定义和前面的楼层设置有关)";
const char* const kSlabTrussNote =
    "\\P    说明：\\P      1、当构件的标志尺寸(图集里有介绍)及配筋、出筋参数和其他画布中的参数相同时，板的编号相同。"
    "\\P      2、同一编号的板，其预留线盒、预埋套管、预埋止水节、柱切角及预留洞等可能不同，会有不同的标识区分，"
    "预埋线盒、套管及附属小洞口在统计时不区分微量的变化。"
    "\\P      3、此处标准层，用户只需在标准层的最底层处建一层模型即可，余下的量统计BOM表会整合。"
    "(注：标准层的定义和前面的楼层设置有关)";

// Takes the column before the row, the reverse of the row-first calls in the workbook writers. The
// cell does not create its row: the row's height has to be listed in rowHeights separately.
void slabCell(DxfTable& table, const std::string& value, int column, int row, int columnSpan = 1, int rowSpan = 1,
          int alignment = 5)
{
    DxfTable::makeCell(table.cells, DxfCell(value, column, row, columnSpan, rowSpan, alignment, 0.0f, 20.0f));
}

// "%.Nf" of a value first rounded to N decimals (halves away from zero).
std::string slabFixed(double value, int decimals)
{
    char buffer[64];
    // Rounds in single precision before printing, so printf has no further halves to decide. A
    // negative number of decimals skips the rounding and prints none.
    const double rounded = decimals >= 0 ? double(roundToDecimals(float(value), decimals)) : value;
    std::snprintf(buffer, sizeof buffer, "%.*f", std::max(decimals, 0), std::isfinite(rounded) ? rounded : 0.0);
    std::string out(buffer);
    // Drops the sign of a value that rounded to zero: -0.0004 with 3 decimals prints as -0.000 and
    // becomes 0.000. A real negative such as -0.001 holds another digit and keeps its sign.
    if (out.size() > 1 && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);
    return out;
}
// "%.0f" of a value that is already whole millimetres or larger.
std::string slabWhole(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::isfinite(value) ? value : 0.0);
    // A small negative such as -0.3 prints as -0, which is turned into 0.
    std::string out(buffer);
    return out == "-0" ? "0" : out;
}

// Truncation to an integer of a product evaluated in single precision: 0.06 m gives 60 mm and a
// radius of 0.0045 m a diameter of 9, where the same product in double precision lies just below.
int32_t slabTruncatedMm(float metres, float factor)
{
    // The volatile store forces the product down to a real float. Without it the compiler may keep
    // extra precision, and the truncation could lose a whole millimetre.
    volatile float product = metres * factor;
    const float value = product;
    // Converting an infinite or NaN float to an integer is undefined, so such values become 0
    // first.
    return std::isfinite(value) ? int32_t(value) : 0;
}

// Missing settings count as not TC, so the panel gets the ordinary title and the lifting-point
// bars.
bool slabIsTc(const std::shared_ptr<plateSetting>& setting) { return setting && setting->slabType == 2; }

// Gives the first non-null member if it is a subPlate. The search ends at that member: when it is
// of another type the result is null, even if a subPlate follows, and the table makers drop the
// group.
subPlate* slabRepresentative(const baseExportDataSet& group)
{
    for (const auto& member : group.members)
        if (member)
            return dynamic_cast<subPlate*>(member.get());
    return nullptr;
}

// Null members are not counted, so the multiplier in the tables matches the members that
// slabNameCell can name.
int32_t slabMemberCount(const baseExportDataSet& group)
{
    return int32_t(std::count_if(group.members.begin(), group.members.end(), [](const auto& m) { return bool(m); }));
}

// Distinct qualified names of the members sorted by floor and number, escaped for MTEXT, wrapped
// to the name column.
std::pair<std::string, int> slabNameCell(const baseExportDataSet& group)
{
    // Borrowed pointers, valid as long as the group holds its members.
    std::vector<BaseObject*> members;
    for (const auto& m : group.members)
        if (m)
            members.push_back(m.get());
    sortMembersByFloor(members);
    std::vector<std::string> names = collectQualifiedNames(members, 0, int(members.size()));
    // Escaped before wrapping, so that whatever the wrapping inserts is not escaped itself.
    for (std::string& name : names)
        name = escapeTableCellText(name);
    // The second value is the number of distinct names, not of wrapped lines; slabRowGrowth turns
    // it into extra height.
    return {wrapTextToWidth(names, 1.5f, 0.06f, 0.75f).first, int(names.size())};
}

// Adds 100 for each further pair of names, by integer division: 2 names add 0, 3 and 4 add 100, 5
// add 200.
float slabRowGrowth(int n) { return n > 2 ? float((n - 1) / 2) * 100.0f : 0.0f; }

double slabBarGroupWeight(const RebarBatch* group) { return group ? double(group->totalRebarWeight()) : 0.0; }

bool slabHoldsLiveBar(const RebarBatch* group) { return group && !group->copyRebarList(false).empty(); }

// The bar weight of one panel without its truss bars (kg).
double slabPanelBarWeight(const subPlate& panel)
{
    // Trusses are left out because they have columns of their own. A null bar group weighs 0, so
    // panels without some of these groups need no special case.
    double total = 0;
    for (const RebarBatch* g : {panel.rxBars, panel.rzBars, panel.cxBars, panel.czBars, panel.edgeStiffenerBars,
                                panel.regionBars, panel.ccBars})
        total += slabBarGroupWeight(g);
    total += double(panel.liftPointStiffenerWeight());
    const auto settings = panel.effectivePlateSetting();
    // Lifting bars may exist in the panel although the settings do not ask for them; they weigh in
    // only when createHandRings is set. Without settings they are not counted.
    if (settings && settings->createHandRings)
        total += slabBarGroupWeight(panel.liftingBars);
    if (slabHoldsLiveBar(panel.liftPointBars))
        total += slabBarGroupWeight(panel.liftPointBars);
    return total;
}

ExportDxfParm slabSketchOptions(const ExportDxfParm* options, const DXF_IO& document)
{
    // The caller's options win, then those stored in the document, then defaults. A copy is
    // returned, so the result does not depend on how long either source lives.
    if (options)
        return *options;
    return document.exportOptions ? *document.exportOptions : ExportDxfParm{};
}

// The sketch of a bar line fitted into the cell box at the corner (metres); framed with the
// export's detail switch, else schematic; the bar's end points when the export asks for them.
RebarSketchResult slabDrawBarSketch(DXF_IO& document, const ExportDxfParm& options, const VORN::Vector3& corner,
                                float width, float height, RebarData& bar, int32_t line)
{
    // Stays empty unless the option is set; both drawing styles accept an empty list.
    std::vector<VORN::Vector3> marks;
    if (options.rebarDiagramIncludesPanelEdge)
        marks = panelEdgeMarks(bar);
    RebarSketchResult result{0.0f, 0.0f};
    if (options.bomStyle != 0)
        drawFramedRebarSketch(result, corner, width, height, 0, &bar, line, document, marks, options.includeProjection,
                              false);
    else
        drawSegmentRebarSketch(result, corner, width, height, 0, &bar, line, document, marks,
                               options.includeProjection, false);
    return result;
}

// Only appends rows of the default height. Rows already listed keep their height, including those
// that grew for a sketch, so calling it twice for the same count changes nothing.
void slabPadRows(DxfTable& table, size_t count)
{
    while (table.rowHeights.size() < count)
        table.rowHeights.push_back(200.0f);
}

// Converts the table's millimetres to the drawing's metres. The row's top depends on the heights
// above it, so ask for a corner after the earlier rows have reached their final height. Both users
// of this helper place the table first.
VORN::Vector3 slabCellCorner(const DxfTable& table, int column, int row)
{
    return VORN::Vector3(table.columnLeft(column) / 1000.0f, table.rowTop(row) / 1000.0f, 0.0f);
}

// Sets the origin in millimetres from a position in metres and moves the caller's position 20 m to
// the right. The sketch tables here are under 8 m wide, so the next table starts well clear of
// this one.
VORN::Vector3 slabPlaceTable(DxfTable& table, VORN::Vector3& position)
{
    table.origin = VORN::Vector3(position.x * 1000.0f, position.y * 1000.0f, position.z * 1000.0f);
    position.x += 20.0f;
    return table.origin;
}

// Chunk sizes of a list: 30 each, a last remainder of up to 31 in one.
std::vector<size_t> slabChunkSizes(size_t count)
{
    // 31 gives {31}, 32 gives {30, 2} and 61 gives {30, 31}, so a single row is never left alone
    // after a chunk of 30. Every chunk but the last is exactly 30, which lets the callers number
    // rows as k * 30 + r + 1. A count of 0 gives no chunks.
    std::vector<size_t> sizes;
    for (size_t left = count; left > 0;) {
        const size_t take = left <= 31 ? left : 30;
        sizes.push_back(take);
        left -= take;
    }
    return sizes;
}

// A table of a chunk with its title row (300) and header row (200); the caller adds the rows.
std::shared_ptr<DxfTable> slabChunkTable(const std::string& title, const std::vector<std::string>& headers,
                                         const std::vector<float>& widths)
{
    // Headers and widths must have the same length: the title spans the headers, while the closing
    // note spans the widths.
    auto table = std::make_shared<DxfTable>();
    table->columnWidths = widths;
    table->rowHeights = {300.0f, 200.0f};
    slabCell(*table, title, 0, 0, int(headers.size()));
    for (size_t c = 0; c < headers.size(); ++c)
        slabCell(*table, headers[c], int(c), 1);
    return table;
}

// Closes a chunk's table with the note row spanning every column, and appends it.
void slabCloseChunkTable(std::shared_ptr<DxfTable> table, const char* note, float noteHeight,
                         std::vector<std::shared_ptr<DxfTable>>& tables)
{
    // The note takes the next free row, so the heights of the data and total rows must be listed
    // before this call. The table is moved into the list, and the caller's pointer is empty
    // afterwards.
    const int row = int(table->rowHeights.size());
    table->rowHeights.push_back(noteHeight);
    slabCell(*table, note, 0, row, int(table->columnWidths.size()), 1, 1);
    tables.push_back(std::move(table));
}

// The records of a library in library order that the building still uses, with their headers.
template <class Record, class Header>
std::vector<SlabAccessoryColumns::Column> slabTypeColumns(int kind, const Header& header)
{
    std::vector<SlabAccessoryColumns::Column> out;
    const PropertyLibrary& library = getPropertyLibrary(kind);
    // Works on a snapshot of the library. Records of another type and names no longer in use give
    // no column.
    for (const auto& record : library.snapshot()) {
        const auto typed = std::dynamic_pointer_cast<Record>(record);
        if (typed && library.isNameInUse(typed->name))
            out.push_back({typed->name, header(*typed)});
    }
    return out;
}

// The outline lines of one kind of the panel's main outline, copied under the panel's lock.
SingleLineList slabOutlineLines(subPlate& panel, int32_t kind)
{
    SingleLineList out;
    // The lock is held just for the copy; the caller walks its own list afterwards and can look up
    // library records without holding the panel.
    std::lock_guard<VORN::LightweightMutex> guard(panel.lock);
    for (const SingleLine& line : panel.baseOutline.lines)
        if (line.kind == kind)
            out.push_back(line);
    return out;
}

}  // namespace

SlabAccessoryColumns collectSlabAccessoryColumns()
{
    // Each column keeps the raw record name next to its header. The raw name is what the accessory
    // table matches counts against, so escaping must stay confined to the header text.
    SlabAccessoryColumns columns;
    columns.cableBoxes = slabTypeColumns<CableBoxProperty2>(kPropertyCableBox, [](const CableBoxProperty2& box) {
        return escapeTableCellText(box.name) + " 预埋线盒 " + escapeTableCellText(box.materialQuality) + "(" +
               std::to_string(box.width) + " X " + std::to_string(box.length) + ")";
    });
    columns.waterStops = slabTypeColumns<WaterStopProperty2>(kPropertyWaterStop, [](const WaterStopProperty2& stop) {
        return escapeTableCellText(stop.name) + " 止水节" + escapeTableCellText(stop.materialQuality) + "(" +
               std::to_string(stop.diameter) + ")";
    });
    return columns;
}

// A non-empty suffix marks a per-floor table and adds the count-per-floor column. The groups are
// taken by value because the unusable ones are erased here, without touching the caller's list.
void makeSlabStatisticsTables(std::vector<baseExportDataSet> groups, std::vector<std::shared_ptr<DxfTable>>& tables,
                              const ExportDxfParm* options, const std::string& suffix)
{
    // After this each group has a representative, so the dereferences below need no check of their
    // own.
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const baseExportDataSet& g) { return !slabRepresentative(g); }),
                 groups.end());
    if (groups.empty())
        return;
    const bool gross = options && options->areaVolumeIncludeHole;
    const bool largeOnly = options && options->volumeExceptHole300;
    const bool perFloor = !suffix.empty();

    subPlate* first = slabRepresentative(groups.front());
    // The first group alone decides between the TC and the ordinary title, for all chunks.
    const std::string title =
        (slabIsTc(first->effectivePlateSetting()) ? "TC板统计一览表" : "叠合板统计一览表") + suffix;
    std::vector<std::string> headers = {"序号",           "构件名称",       "实际跨度(mm)",
                                        "实际宽度(mm)",   "预制板厚度(mm)", "面积(m2)/块",
                                        "体积(m3)/块",    "钢筋(除桁架筋)重量(kg)/块", "桁架筋重量(kg)/块",
                                        "重量(t)/块",     "总块数/块",      "总面积(m2)",
                                        "总体积(m3)",     "钢筋(除桁架筋)总重(kg)",    "桁架筋总重(kg)",
                                        "板总重量(t)"};
    std::vector<float> widths = {200, 1500, 500, 500, 500, 500, 500, 900, 500, 500, 500, 500, 500, 500, 500, 500};
    if (perFloor) {
        // Headers and widths are extended at the same index, and the row code writes its extra
        // cell at that place too. All three must move together, or the values slide under the
        // wrong headings.
        headers.insert(headers.begin() + 4, "每层块数/(块)");
        widths.insert(widths.begin() + 4, 800.0f);
    }
    const int columns = int(headers.size());

    int64_t totalCount = 0;
    float totalArea = 0;
    double totalVolume = 0, totalBars = 0, totalTruss = 0, totalTonnes = 0;
    const std::vector<size_t> sizes = slabChunkSizes(groups.size());
    size_t at = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const bool last = k + 1 == sizes.size();
        std::shared_ptr<DxfTable> table = slabChunkTable(title, headers, widths);
        std::vector<float>& heights = table->rowHeights;
        for (size_t r = 0; r < sizes[k]; ++r) {
            const baseExportDataSet& group = groups[at + r];
            subPlate& panel = *slabRepresentative(group);
            const int row = int(r) + 2;
            const auto [names, nameCount] = slabNameCell(group);
            heights.push_back(200.0f + slabRowGrowth(nameCount));

            VORN::Vector3 half = VORN::Vector3::ZERO;
            // A panel without a mesh keeps zero half sizes and shows 0 for span and width.
            if (panel.mesh)
                half = panel.mesh->getBounds().getHalfSize();
            const float thickness = panel.getThickness();
            const float volume = panel.getVolume(gross, largeOnly);
            // Derived from the volume, so the area follows the same opening options: 0.48 m3 at
            // 0.06 m gives 8 m2. A thickness of zero gives an area of 0 instead of a division by
            // zero.
            const float area = std::fabs(thickness) > 0.0f ? volume / std::fabs(thickness) : 0.0f;
            const double bars = slabPanelBarWeight(panel);
            const double truss = double(subPlate::trussGroupWeight(panel.trusses));
            const double tonnes = double(panel.getWeight(gross, largeOnly)) * 0.001;
            const int32_t n = slabMemberCount(group);

            // The running column lets the optional per-floor cell shift the cells after it without
            // a second set of indices.
            int c = 0;
            slabCell(*table, std::to_string(k * 30 + r + 1), c++, row);
            slabCell(*table, names, c++, row);
            // The bounds give half sizes in metres, so a half size of 1.51 becomes 3020 mm.
            slabCell(*table, std::to_string(std::lround(half.x * 2.0f * 1000.0f)), c++, row);
            slabCell(*table, std::to_string(std::lround(half.z * 2.0f * 1000.0f)), c++, row);
            if (perFloor)
                slabCell(*table, std::to_string(n), c++, row);
            slabCell(*table, std::to_string(slabTruncatedMm(thickness, 1000.0f)), c++, row);
            slabCell(*table, slabFixed(area, 3), c++, row);
            slabCell(*table, slabFixed(volume, 3), c++, row);
            slabCell(*table, slabFixed(bars, 3), c++, row);
            slabCell(*table, slabFixed(truss, 3), c++, row);
            slabCell(*table, slabFixed(tonnes, 3), c++, row);
            slabCell(*table, std::to_string(n), c++, row);
            // Totals use the unrounded value of one panel, so they can differ from the product of
            // the printed cells: 10 panels of 1.2346 kg print as 1.235 each and 12.346 together,
            // not 12.350.
            slabCell(*table, slabFixed(double(n) * area, 3), c++, row);
            slabCell(*table, slabFixed(double(n) * volume, 3), c++, row);
            slabCell(*table, slabFixed(double(n) * bars, 3), c++, row);
            slabCell(*table, slabFixed(double(n) * truss, 3), c++, row);
            slabCell(*table, slabFixed(double(n) * tonnes, 3), c, row);
            totalCount += n;
            totalArea += float(n) * area;
            totalVolume += double(n) * double(volume);
            totalBars += double(n) * bars;
            totalTruss += double(n) * truss;
            totalTonnes += double(n) * tonnes;
        }
        // The sums cover all chunks, so they are written once, in the last table. Columns are
        // counted from the right because the optional per-floor column changes the left part but
        // not the last six.
        if (last) {
            const int row = int(sizes[k]) + 2;
            heights.push_back(200.0f);
            slabCell(*table, "总计", 0, row, columns - 6);
            slabCell(*table, std::to_string(totalCount), columns - 6, row);
            slabCell(*table, slabFixed(totalArea, 3), columns - 5, row);
            slabCell(*table, slabFixed(totalVolume, 3), columns - 4, row);
            slabCell(*table, slabFixed(totalBars, 3), columns - 3, row);
            slabCell(*table, slabFixed(totalTruss, 3), columns - 2, row);
            slabCell(*table, slabFixed(totalTonnes, 3), columns - 1, row);
        }
        slabCloseChunkTable(std::move(table), kSlabNote, 500.0f, tables);
        at += sizes[k];
    }
}

// With a null typesInUse the columns are gathered here from the libraries; a caller that passes
// its own set gets the same columns in each table it makes. A non-empty suffix adds the per-floor
// column, as in the statistics table.
void makeSlabAccessoryTables(std::vector<baseExportDataSet> groups, std::vector<std::shared_ptr<DxfTable>>& tables,
                             const ExportDxfParm* /*options*/, const std::string& suffix,
                             const SlabAccessoryColumns* typesInUse)
{
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const baseExportDataSet& g) { return !slabRepresentative(g); }),
                 groups.end());
    if (groups.empty())
        return;
    const bool perFloor = !suffix.empty();
    const SlabAccessoryColumns collected = typesInUse ? SlabAccessoryColumns() : collectSlabAccessoryColumns();
    // Refers to the caller's set or to the local one, so no column list is copied; collected has
    // to outlive this reference.
    const SlabAccessoryColumns& types = typesInUse ? *typesInUse : collected;
    const std::vector<SlabAccessoryColumns::Column>& boxTypes = types.cableBoxes;
    const std::vector<SlabAccessoryColumns::Column>& stopTypes = types.waterStops;

    std::vector<std::string> headers = {"序号", "构件名称"};
    std::vector<float> widths = {300, 1700};
    // Header and width are added together, which keeps the two lists equally long whatever columns
    // are chosen.
    const auto column = [&](const std::string& header, float width) {
        headers.push_back(header);
        widths.push_back(width);
    };
    if (perFloor)
        column("每层块数/(块)", 800);
    column("预埋套管个数(个)/块", 800);
    // One column per library type in use, or one placeholder column.
    const auto typeColumns = [&](const std::vector<SlabAccessoryColumns::Column>& list, const char* placeholder) {
        // Returned as the index of the list's first column. For an empty list it points at the
        // placeholder, into which the per-type loops write nothing.
        const int first = int(headers.size());
        for (const SlabAccessoryColumns::Column& type : list)
            column(type.header, 1000);
        if (list.empty())
            column(placeholder, 1000);
        return first;
    };
    // With the per-floor column and two box types, boxes take columns 4 and 5 and the water stops
    // start at 6; without the per-floor column each of these is one less.
    const int firstBoxColumn = typeColumns(boxTypes, "预埋线盒个数");
    const int firstStopColumn = typeColumns(stopTypes, "预埋止水节个数");
    for (const char* h : {"总块数(块)", "预埋套管总数(个)", "预埋线盒总数(个)", "预埋止水节总数(个)"})
        column(h, 800);
    const int columns = int(headers.size());

    int64_t totalBoxes = 0, totalStops = 0;
    const std::vector<size_t> sizes = slabChunkSizes(groups.size());
    size_t at = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const bool last = k + 1 == sizes.size();
        std::shared_ptr<DxfTable> table = slabChunkTable("叠合板附属构件一览表" + suffix, headers, widths);
        std::vector<float>& heights = table->rowHeights;
        for (size_t r = 0; r < sizes[k]; ++r) {
            const baseExportDataSet& group = groups[at + r];
            subPlate& panel = *slabRepresentative(group);
            const int row = int(r) + 2;
            const int32_t m = slabMemberCount(group);
            heights.push_back(200.0f + slabRowGrowth(m));
            slabCell(*table, std::to_string(k * 30 + r + 1), 0, row);
            slabCell(*table, slabNameCell(group).first, 1, row);
            if (perFloor)
                slabCell(*table, std::to_string(m), 2, row);

            // Counts of one panel by library record name; a name missing from the cable-box
            // library is added to it with default values.
            std::vector<std::pair<std::string, int64_t>> boxCounts, stopCounts;
            // A linear search in a small list; a new name starts at 1 and a repeated one is
            // raised.
            const auto countInto = [](std::vector<std::pair<std::string, int64_t>>& counts, const std::string& name) {
                auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == name; });
                if (it == counts.end())
                    counts.emplace_back(name, 1);
                else
                    ++it->second;
            };
            int64_t boxes = 0, stops = 0;
            // Lines of kind 3 name their box in refName, lines of kind 4 their water stop in
            // refName2. Each line raises the panel's total even when no record comes back, so the
            // total can exceed the sum of the type columns.
            for (const SingleLine& line : slabOutlineLines(panel, 3)) {
                ++boxes;
                if (const auto record = getOrCreateCableBoxProperty(line.refName))
                    countInto(boxCounts, record->name);
            }
            for (const SingleLine& line : slabOutlineLines(panel, 4)) {
                ++stops;
                if (const auto record = getOrCreateWaterStopProperty(line.refName2))
                    countInto(stopCounts, record->name);
            }
            const auto countOf = [](const std::vector<std::pair<std::string, int64_t>>& counts,
                                    const std::string& name) {
                // A type that this panel does not use gives 0, which is shown as an empty cell.
                for (const auto& [n, c] : counts)
                    if (n == name)
                        return c;
                return int64_t(0);
            };
            // The columns were fixed before any row was counted. A name that is not among them
            // shows up in the totals on the right but in no column of its own.
            for (size_t t = 0; t < boxTypes.size(); ++t) {
                const int64_t c = countOf(boxCounts, boxTypes[t].name);
                slabCell(*table, c > 0 ? std::to_string(c) : std::string(), firstBoxColumn + int(t), row);
            }
            for (size_t t = 0; t < stopTypes.size(); ++t) {
                const int64_t c = countOf(stopCounts, stopTypes[t].name);
                slabCell(*table, c > 0 ? std::to_string(c) : std::string(), firstStopColumn + int(t), row);
            }
            // Count per panel times members, in 64 bits: 3 boxes in each of 12 panels give 36.
            const int64_t boxTotal = boxes * m, stopTotal = stops * m;
            slabCell(*table, boxTotal ? std::to_string(boxTotal) : std::string(), columns - 2, row);
            slabCell(*table, stopTotal ? std::to_string(stopTotal) : std::string(), columns - 1, row);
            totalBoxes += boxTotal;
            totalStops += stopTotal;
        }
        if (last) {
            const int row = int(sizes[k]) + 2;
            heights.push_back(200.0f);
            slabCell(*table, "总计", 0, row, columns - 4);
            slabCell(*table, std::to_string(totalBoxes), columns - 2, row);
            slabCell(*table, std::to_string(totalStops), columns - 1, row);
        }
        slabCloseChunkTable(std::move(table), kSlabNote, 500.0f, tables);
        at += sizes[k];
    }
}

// Collects the trusses of all panels in the groups, merges equal pieces and writes one row per
// kind of piece. Records that are not slab panels and panels without trusses are passed over.
void makeSlabTrussBarTables(const ComponentNumbering& numbering, ComponentGroups groups,
                            std::vector<std::shared_ptr<DxfTable>>& tables, const ExportDxfParm* /*options*/,
                            const std::string& suffix)
{
    // Owns the trusses for the whole call, while the pieces below refer to them.
    std::vector<std::shared_ptr<walkingReinforcement>> trusses;
    for (const auto& group : groups)
        for (uint32_t record : group)
            if (auto* panel = dynamic_cast<subPlate*>(numberingRecordObject(numbering, record)))
                if (panel->trusses)
                    for (auto& truss : panel->trusses->copyWalkingList())
                        if (truss)
                            trusses.push_back(std::move(truss));
    if (trusses.empty())
        return;
    // Each resulting group is one row, and its size is the number of trusses on that row. Groups
    // that are empty or start with a null truss are removed, since the row code reads the first
    // entry without a check.
    TrussLineGroups pieces = summarizeTrussBars(trusses);
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [](const auto& g) { return g.empty() || !g.front().first; }),
                 pieces.end());
    if (pieces.empty())
        return;
    // Stable, so entries that compare equal keep the order of the summary and the rows come out
    // the same for the same input.
    std::stable_sort(pieces.begin(), pieces.end(), lessTrussBarEntry);

    const std::vector<std::string> headers = {"序号",       "桁架钢筋规格", "道数",    "单根长度(mm)",
                                              "单根重(kg)", "总长(mm)",     "总重(kg)"};
    int64_t totalCount = 0;
    double totalLength = 0, totalWeight = 0;
    const std::vector<size_t> sizes = slabChunkSizes(pieces.size());
    size_t at = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const bool last = k + 1 == sizes.size();
        std::shared_ptr<DxfTable> table = slabChunkTable("叠合板桁架筋统计一览表" + suffix, headers,
                                                         {400, 1200, 1200, 1200, 1200, 1200, 1200});
        std::vector<float>& heights = table->rowHeights;
        for (size_t r = 0; r < sizes[k]; ++r) {
            const auto& group = pieces[at + r];
            walkingReinforcement& truss = *group.front().first;
            const int row = int(r) + 2;
            heights.push_back(200.0f);
            const int64_t s = int64_t(group.size());
            // The first entry speaks for its group; its second value selects the part of the truss
            // that is measured, and the weight must use the same one.
            const double length = double(truss.computeLength(group.front().second));
            const double weight = double(truss.computeWeight(group.front().second));
            slabCell(*table, std::to_string(k * 30 + r + 1), 0, row);
            slabCell(*table, escapeTableCellText(truss.getSpecificationName()), 1, row);
            slabCell(*table, std::to_string(s), 2, row);
            slabCell(*table, slabWhole(length * 1000.0), 3, row);
            slabCell(*table, slabFixed(weight, 3), 4, row);
            // Multiplied before rounding: 10 pieces of 3.0004 m show 3000 mm each but 30004 mm in
            // total.
            slabCell(*table, slabWhole(double(s) * length * 1000.0), 5, row);
            slabCell(*table, slabFixed(double(s) * weight, 3), 6, row);
            totalCount += s;
            totalLength += double(s) * length * 1000.0;
            totalWeight += double(s) * weight;
        }
        if (last) {
            const int row = int(sizes[k]) + 2;
            heights.push_back(200.0f);
            // The label covers the first two columns. The length and weight of a single piece get
            // no cell here, as a sum of them would mean nothing.
            slabCell(*table, "总计", 0, row, 2);
            slabCell(*table, std::to_string(totalCount), 2, row);
            slabCell(*table, slabWhole(totalLength), 5, row);
            slabCell(*table, slabFixed(totalWeight, 3), 6, row);
        }
        slabCloseChunkTable(std::move(table), kSlabTrussNote, 600.0f, tables);
        at += sizes[k];
    }
}

// Makes two bars for each truss line of a panel, one object per bar, so a panel with 3 truss lines
// adds 6. Regions not split into panels and removed panels add none.
std::vector<std::shared_ptr<RebarData>> makeSlabLiftingPointBars(const std::vector<FloorLayer*>& floors)
{
    std::vector<std::shared_ptr<RebarData>> bars;
    for (const FloorLayer* floor : floors) {
        if (!floor)
            continue;
        for (Plate* region : floor->childrenOfType<Plate>()) {
            if (!region->splitIntoPanels)
                continue;
            const auto settings = region->effectivePlateSetting();
            // Size comes from the region's settings; without them a bar is 0.28 m long with a
            // radius of 0.004 m, that is 8 mm in diameter. The batching list uses the same
            // fallback values.
            const float length = settings ? settings->stiffenerLength : 0.28f;
            const float radius = settings ? settings->stiffenerRadius : 0.004f;
            for (const subPlate* panel : region->panels()) {
                if (!panel || panel->isRemoved())
                    continue;
                std::vector<BaseObject*> lines;
                panel->trussLines(lines);
                for (size_t i = 0; i < 2 * lines.size(); ++i)
                    bars.push_back(makeLiftingPointBar(length, radius));
            }
        }
    }
    return bars;
}

// Writes the cutting rows of the slab bars with a sketch in each, then the lifting-point bars
// behind the last chunk. The caller's position moves on by one table width step per table, so
// later drawings start beside these.
void makeSlabBarCutTables(const std::vector<FloorLayer*>& floors, std::vector<std::shared_ptr<DxfTable>>& tables,
                          DXF_IO& document, VORN::Vector3& position,
                          const std::vector<std::shared_ptr<RebarData>>& liftingPointBars, const std::string& suffix,
                          const ExportDxfParm* options)
{
    std::vector<SlabBarCutRecord> records = collectSlabBarCutRecords(floors);
    // Later steps index the bar's lines with r.line directly, so a record without a bar or with a
    // line outside the shape must go now.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const SlabBarCutRecord& r) {
                                     return !r.bar || r.line < 0 || size_t(r.line) >= r.bar->shape.lines.size();
                                 }),
                  records.end());
    if (records.empty())
        return;
    bool tc = false;
    // The first non-null floor decides, by its first region; the break ends the search there even
    // when that floor has no regions, and tc then stays false.
    for (const FloorLayer* floor : floors) {
        if (!floor)
            continue;
        const std::vector<Plate*> regions = floor->childrenOfType<Plate>();
        if (!regions.empty())
            tc = slabIsTc(regions.front()->effectivePlateSetting());
        break;
    }
    // Stays empty for TC slabs, which get no lifting-point rows.
    BarLineGroups liftingGroups;
    if (!tc)
        liftingGroups = collectRebarLineRecords(liftingPointBars, nullptr, false, 0);
    liftingGroups.erase(std::remove_if(liftingGroups.begin(), liftingGroups.end(),
                                       [](const auto& g) { return g.empty() || !g.front().first; }),
                        liftingGroups.end());
    const ExportDxfParm sketch = slabSketchOptions(options, document);

    static const char* const headers[10] = {"序号", "直径",       "钢筋等级", "是否为抗震钢筋", "图例",
                                            "根数", "单根长(mm)", "单根重量(kg)", "总长(mm)", "总重(kg)"};
    const std::string title = "叠合板钢筋下料统计一览表" + suffix;
    double totalLength = 0, totalWeight = 0;
    const std::vector<size_t> sizes = slabChunkSizes(records.size());
    size_t at = 0;
    int64_t number = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const bool last = k + 1 == sizes.size();
        // The lifting rows and the total row belong together: both appear in the last table, and
        // neither for TC slabs. The reserved heights and the row code below must test this same
        // flag.
        const bool withLifting = last && !tc;
        auto table = std::make_shared<DxfTable>();
        table->columnWidths = {400, 700, 700, 700, 1600, 700, 700, 700, 700, 700};
        table->rowHeights = {300.0f, 200.0f};
        // All rows are reserved up front in the order they are filled: title, headers, bars,
        // lifting bars, total, note. The sketches need row positions while the table is still
        // being filled, and the note finds its 600 high row simply by the running row index.
        for (size_t r = 0; r < sizes[k]; ++r)
            table->rowHeights.push_back(200.0f);
        if (withLifting) {
            for (size_t g = 0; g < liftingGroups.size(); ++g)
                table->rowHeights.push_back(200.0f);
            table->rowHeights.push_back(200.0f);
        }
        table->rowHeights.push_back(600.0f);
        slabPlaceTable(*table, position);
        slabCell(*table, title, 0, 0, 10);
        for (int c = 0; c < 10; ++c)
            slabCell(*table, headers[c], c, 1);

        // Runs on through the bar rows, the lifting rows, the total and the note. Rows are drawn
        // from top to bottom because a sketch can enlarge its row and push down those below it.
        int row = 2;
        for (size_t r = 0; r < sizes[k]; ++r, ++row) {
            const SlabBarCutRecord& record = records[at + r];
            const std::shared_ptr<RebarData> bar = sketchCopyOfBar(*record.bar);
            const RebarSketchResult drawn =
                slabDrawBarSketch(document, sketch, slabCellCorner(*table, 4, row), 1.6f, 0.2f, *bar, record.line);
            // The sketch height is in metres and the row height in millimetres: a sketch 0.35 m
            // high raises the row from 200 to 350. Rows never shrink.
            if (drawn.first * 1000.0f > table->rowHeights[size_t(row)])
                table->rowHeights[size_t(row)] = drawn.first * 1000.0f;
            SingleLine line = bar->shape.lines[size_t(record.line)];
            const double length = double(line.getLength());
            const double weight = double(bar->computeWeight(record.line));
            const int32_t n = record.count;
            // Counted across tables instead of derived from the chunk, so that the lifting rows
            // can carry on the same numbering. Column 4 gets no text, as the sketch is drawn
            // there.
            slabCell(*table, std::to_string(++number), 0, row);
            slabCell(*table, slabWhole(double(bar->radius * 2.0f * 1000.0f)), 1, row);
            // Side 1 is shown as HPB300 whatever gradeIndex says; other sides take the name of
            // their grade.
            slabCell(*table, record.side == 1 ? std::string("HPB300") : steelGradeNameOf(record.gradeIndex), 2, row);
            // The value 2 alone means not seismic; any other value shows 是.
            slabCell(*table, record.seismic == 2 ? "否" : "是", 3, row);
            slabCell(*table, std::to_string(n), 5, row);
            slabCell(*table, slabWhole(length * 1000.0), 6, row);
            slabCell(*table, slabFixed(weight, 3), 7, row);
            slabCell(*table, slabWhole(double(n) * length * 1000.0), 8, row);
            slabCell(*table, slabFixed(double(n) * weight, 3), 9, row);
            totalLength += double(n) * length * 1000.0;
            totalWeight += double(n) * weight;
        }
        if (withLifting) {
            // Weight of a round bar: density times pi, radius squared and length. A radius of
            // 0.004 m and a length of 0.28 m make about 0.0000141 m3 of steel.
            const float density = rebarSteelDensity() * rebarWeightFactor();
            for (const auto& group : liftingGroups) {
                RebarData& bar = *group.front().first;
                const float length = bar.computeLength();
                const float radius = bar.radius;
                RebarSketchResult drawn{0.0f, 0.0f};
                drawSimpleRebarSketch(drawn, slabCellCorner(*table, 4, row), document, 1.6f, 0.2f, 0.0f, length);
                if (drawn.first * 1000.0f > table->rowHeights[size_t(row)])
                    table->rowHeights[size_t(row)] = drawn.first * 1000.0f;
                const int64_t m = int64_t(group.size());
                // Here the piece is rounded to whole millimetres before multiplying, unlike the
                // bar rows above: 6 pieces of 280 mm give exactly 1680.
                const int64_t piece = std::lround(double(length) * 1000.0);
                const float single = density * kSlabPi * radius * radius * length;
                slabCell(*table, std::to_string(++number), 0, row);
                // Doubles the radius and converts to millimetres in one factor: 0.004 m gives 8.
                slabCell(*table, std::to_string(slabTruncatedMm(radius, 2000.0f)), 1, row);
                slabCell(*table, "HRB400", 2, row);
                slabCell(*table, "否", 3, row);
                slabCell(*table, std::to_string(m), 5, row);
                slabCell(*table, std::to_string(piece), 6, row);
                slabCell(*table, slabFixed(single, 3), 7, row);
                slabCell(*table, std::to_string(piece * m), 8, row);
                slabCell(*table, slabFixed(double(m) * double(single), 3), 9, row);
                totalLength += double(piece * m);
                totalWeight += double(m) * double(single);
                ++row;
            }
            // Sums of all tables, bars and lifting bars together. The total weight has one
            // decimal, while the rows have three.
            slabCell(*table, "总计", 0, row, 8);
            slabCell(*table, slabWhole(totalLength), 8, row);
            slabCell(*table, slabFixed(totalWeight, 1), 9, row);
            ++row;
        }
        // By now row has reached the last reserved height. If a row were added above without
        // reserving its height, the note would land outside the table's rows.
        slabCell(*table, kSlabTrussNote, 0, row, 10, 1, 1);
        tables.push_back(std::move(table));
        at += sizes[k];
    }
}

namespace {

// The rows of one panel's block in the batching list, filled in column order.
struct SlabBatchingBlock {
    // Not owned. It points to the table being filled and is replaced when the next one is begun,
    // together with a reset of rowsInTable.
    DxfTable* table = nullptr;
    DXF_IO* document = nullptr;
    ExportDxfParm options;
    int32_t rowsInTable = 0;  // data rows of the table
    int64_t number = 0;       // running number of the call
    // Starts again at 0 for each panel and becomes the row span of its name cells.
    int32_t panelRows = 0;

    // Opens the next data row (its height listed) and writes its number; returns its table row.
    int open()
    {
        // Rows 0 to 2 hold the title, the project line and the headers, so data starts at row 3.
        // Once this method has returned, the row just opened is rowsInTable + 2.
        const int row = rowsInTable + 3;
        slabPadRows(*table, size_t(row) + 1);
        slabCell(*table, std::to_string(++number), 0, row);
        ++rowsInTable;
        ++panelRows;
        return row;
    }
    void grow(int row, float sketchHeight)
    {
        // Raises the row for a tall sketch given in metres. The row's height must already be
        // listed.
        if (sketchHeight * 1000.0f > table->rowHeights[size_t(row)])
            table->rowHeights[size_t(row)] = sketchHeight * 1000.0f;
    }
    void item(const std::string& category, const std::string& name1, const std::string& name2,
              const std::string& spec, const std::string& size, const std::string& unit, const std::string& count)
    {
        // Fills columns 4 to 10. Columns 1 to 3 are written once for the whole panel afterwards,
        // and column 11 is left to the sketch.
        const int row = open();
        slabCell(*table, category, 4, row);
        slabCell(*table, name1, 5, row);
        slabCell(*table, name2, 6, row);
        slabCell(*table, spec, 7, row);
        slabCell(*table, size, 8, row);
        slabCell(*table, unit, 9, row);
        slabCell(*table, count, 10, row);
    }
};

// Writes a panel's block in a fixed order: lifting bars, trusses, cable boxes with their fittings,
// water stops, then the bars. Columns 1 to 3 are merged over the block at the end, when its number
// of rows is known.
void addSlabPanelBatchingRows(subPlate& panel, SlabBatchingBlock& block)
{
    const auto settings = panel.effectivePlateSetting();
    // Taken before any row is opened, since it is where the merged name cells will begin.
    const int32_t startRow = block.rowsInTable + 3;
    block.panelRows = 0;
    const bool tc = slabIsTc(settings);
    if (!tc) {
        const float radius = settings ? settings->stiffenerRadius : 0.004f;
        const float length = settings ? settings->stiffenerLength : 0.28f;
        std::vector<BaseObject*> lines;
        panel.trussLines(lines);
        const int64_t lengthMm = std::lround(double(length) * 1000.0);
        // Two bars for each truss line, as in makeSlabLiftingPointBars. The row is written even
        // when the panel has no truss lines, and then shows 0.
        block.item("钢材类", "螺纹钢", "吊点加强筋", "HRB400 φ" + std::to_string(std::lround(radius * 2000.0f)) + " 盘螺",
                   std::to_string(lengthMm), "根", std::to_string(2 * lines.size()));
        // The item has already opened its row, so the sketch belongs to rowsInTable + 2.
        const int row = block.rowsInTable + 2;
        RebarSketchResult drawn{0.0f, 0.0f};
        drawSimpleRebarSketch(drawn, slabCellCorner(*block.table, 11, row), *block.document, 1.4f, 0.2f, 0.0f, length);
        block.grow(row, drawn.first);
    }
    // The result is read by position: 0 holds the bars, 1 the trusses and 2 the embedded items.
    // The kind is still checked on each entry.
    const auto classified = panel.classifyRebarBatches(nullptr);
    for (const auto& entry : classified[1]) {
        if (!entry || entry->kind != 9 || !entry->truss)
            continue;
        // The stored piece length is preferred. Otherwise the length is measured on the first
        // chord, at the line that detail selects; if that line does not exist, the text stays
        // empty but the row is still written.
        std::string length;
        if (!entry->trussPieces.empty()) {
            length = std::to_string(std::lround(double(entry->trussPieces.front().second) * 1000.0));
        } else if (const auto& chord = entry->truss->getChordShape()[0];
                   chord && entry->detail >= 0 && size_t(entry->detail) < chord->shape.lines.size()) {
            SingleLine line = chord->shape.lines[size_t(entry->detail)];
            length = std::to_string(std::lround(double(line.getLength()) * 1000.0));
        }
        block.item("钢筋半成品类", "三角桁架", escapeTableCellText(entry->truss->getSpecificationName()), "", length,
                   "根", std::to_string(entry->count));
    }
    for (const auto& entry : classified[2]) {
        if (!entry || entry->kind != 10)
            continue;
        // A null record is replaced by a default box, so the entry's rows are not lost.
        std::shared_ptr<CableBoxProperty2> box = getOrCreateCableBoxProperty(entry->name);
        if (!box)
            box = std::make_shared<CableBoxProperty2>("默认线盒");
        const std::string name = escapeTableCellText(box->name);
        const std::string material = escapeTableCellText(box->materialQuality);
        const std::string d = std::to_string(box->locknutDiameter);
        // One entry gives three rows: the boxes, their locknuts and their plugs. 4 boxes with 2
        // locknuts each give 4, 8 and 4; the locknut product is taken in 64 bits.
        block.item("水电预埋件类", material + "线盒", name, "  H=" + std::to_string(box->height), "0mm", "个",
                   std::to_string(entry->count));
        block.item("水电预埋件类", "锁母", name, "φ" + d, "0mm", "个",
                   std::to_string(int64_t(entry->count) * box->locknutCount));
        block.item("水电预埋件类", "胶塞", name, "φ" + d + "塑料", "0mm", "个", std::to_string(entry->count));
    }
    for (const auto& entry : classified[2]) {
        if (!entry || entry->kind != 11)
            continue;
        const PropertyLibrary& library = getPropertyLibrary(kPropertyWaterStop);
        const RecordList records = library.snapshot();
        const int index = library.indexOf(entry->name);
        // The snapshot and the index come from two separate reads of the library, so the index is
        // checked against the snapshot. An unknown name gives no row and, unlike a cable box, is
        // not looked up by creating a record.
        if (index < 0 || size_t(index) >= records.size())
            continue;
        const auto stop = std::dynamic_pointer_cast<WaterStopProperty2>(records[size_t(index)]);
        if (!stop)
            continue;
        block.item("水电预埋件类", escapeTableCellText(stop->materialQuality) + "止水节", escapeTableCellText(entry->name),
                   "  H=" + std::to_string(stop->height), "0mm", "个", std::to_string(entry->count));
    }
    // One grade from the panel's settings serves all bar rows below; without settings index 2 is
    // used.
    const std::string grade = steelGradeNameOf(settings ? settings->steelGradeIndex : 2);
    for (const auto& entry : classified[0]) {
        if (!entry || entry->kind < 1 || entry->kind > 8 || !entry->firstBar)
            continue;
        const std::shared_ptr<RebarData> bar = sketchCopyOfBar(*entry->firstBar);
        // A negative detail stands for the whole bar, which is then sketched by its first line.
        const int32_t sketchLine = std::max(entry->detail, int32_t(0));
        // Tested before a row is opened, so a bar that cannot be drawn leaves no gap in the
        // numbering.
        if (size_t(sketchLine) >= bar->shape.lines.size() || bar->shape.lines[size_t(sketchLine)].vertices.empty())
            continue;
        // Adds up all lines for a negative detail, otherwise takes the selected one. Lines of 3.2
        // m and 0.1 m give 3300 mm with detail -1 and 100 mm with detail 1.
        double length = 0;
        for (int32_t i = 0; i < int32_t(bar->shape.lines.size()); ++i)
            if (entry->detail < 0 || i == entry->detail) {
                SingleLine copy = bar->shape.lines[size_t(i)];
                length += double(copy.getLength());
            }
        // Here the sketch comes first, because its second result goes into the size text. The row
        // is therefore the one that item will open next, and its height is listed in advance so
        // that the corner can be found.
        const int row = block.rowsInTable + 3;
        slabPadRows(*block.table, size_t(row) + 1);
        const RebarSketchResult drawn = slabDrawBarSketch(*block.document, block.options,
                                                          slabCellCorner(*block.table, 11, row),
                                                      1.4f, 0.2f, *bar, sketchLine);
        // The size text joins the cutting length and the sketch's second value in millimetres,
        // matching the heading with size and horizontal projection.
        block.item("钢材类", "螺纹钢", "底筋",
                   grade + " φ" + std::to_string(slabTruncatedMm(bar->radius, 2000.0f)) + " 盘螺",
                   std::to_string(std::lround(length * 1000.0)) + "/" +
                       std::to_string(std::lround(double(drawn.second) * 1000.0)),
                   "根", std::to_string(entry->count));
        // Has to follow the sketch and may follow the item, whose own padding leaves the listed
        // height alone.
        block.grow(row, drawn.first);
    }
    // A panel without rows gets no name cells (a cell spanning no row has no place in the table).
    if (block.panelRows > 0) {
        // A block of 5 rows starting at row 3 covers rows 3 to 7.
        slabCell(*block.table, "", 1, startRow, 1, block.panelRows);
        slabCell(*block.table, "", 2, startRow, 1, block.panelRows);
        slabCell(*block.table, escapeTableCellText(makeQualifiedName(panel, false)), 3, startRow, 1, block.panelRows);
    }
}

}  // namespace

// Writes the panels one after another and never splits a panel between two tables. Row numbers run
// on from table to table.
void makeSlabBatchingListTables(std::vector<subPlate*> panels, std::vector<std::shared_ptr<DxfTable>>& tables,
                                DXF_IO& document, VORN::Vector3& position, const std::string& suffix,
                                const ExportDxfParm* options)
{
    panels.erase(std::remove(panels.begin(), panels.end(), nullptr), panels.end());
    if (panels.empty())
        return;
    static const char* const headers[12] = {"序号", "虚拟台车号", "磨具码", "构件名称", "类别", "名称1",
                                            "名称2", "规格", "尺寸(MM)/水平投影(MM)", "单位", "数量", "图形"};
    SlabBatchingBlock block;
    block.document = &document;
    block.options = slabSketchOptions(options, document);
    std::shared_ptr<DxfTable> table;
    // Ends the current table and makes the next panel start a new one. The table itself lives on
    // in the tables list; calling this with no open table does nothing.
    const auto close = [&] {
        if (table)
            slabPadRows(*table, size_t(block.rowsInTable) + 3);
        table.reset();
    };
    for (subPlate* panel : panels) {
        // A table is begun only when a panel needs it, so no empty table follows when the last
        // panel fills one up.
        if (!table) {
            table = std::make_shared<DxfTable>();
            table->columnWidths = {200, 500, 500, 500, 500, 500, 500, 700, 1000, 500, 500, 1400};
            table->rowHeights = {300.0f, 200.0f, 200.0f};
            slabPlaceTable(*table, position);
            slabCell(*table, "构件配料单导出" + suffix, 0, 0, 12);
            // The spans add up to the 12 columns, so the eight cells start at columns 0, 1, 2, 3,
            // 5, 6, 10 and 11.
            const int spans[8] = {1, 1, 1, 2, 1, 4, 1, 1};
            const char* const info[8] = {"工厂", "", "项目名称", "", "构件类型", "", "楼层段", ""};
            for (int i = 0, c = 0; i < 8; c += spans[i], ++i)
                slabCell(*table, info[i], c, 1, spans[i]);
            for (int c = 0; c < 12; ++c)
                slabCell(*table, headers[c], c, 2);
            // Listed before it is filled; the shared pointer lets the rows below still change it.
            tables.push_back(table);
            block.table = table.get();
            block.rowsInTable = 0;
        }
        addSlabPanelBatchingRows(*panel, block);
        // Checked after a whole panel, so 30 is a threshold and not a maximum: with 28 rows
        // present, a panel of 9 rows brings the table to 37 before it closes.
        if (block.rowsInTable >= 30)
            close();
    }
    close();
}

}  // namespace zel
