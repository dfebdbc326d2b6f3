// The material overview sheet: titles, blocks of statistics tables (overview and per floor) and
// the material lists, composed from a cursor that moves down between blocks while the tables of a
// block stand side by side, 20 units apart.
#include "export/MaterialOverview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "column/Column2.h"
#include "drawing/column/ColumnBatchingLists.h"
#include "drawing/column/ColumnStatisticsTables.h"
#include "drawing/stair/StairBatchingList.h"
#include "drawing/stair/StairStatisticsTables.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "building/BuildingHelpers.h"
#include "catalogue/ComponentNumbering.h"
#include "statistics/SlabOverviewTables.h"
#include "statistics/WallOverviewTables.h"
#include "drawing/plan/FloorSlabTables.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/LogBase.h"
#include "foundation/SharedNameTables.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

using Tables = std::vector<std::shared_ptr<DxfTable>>;

// The buffer bounds the text at 63 characters, and snprintf truncates rather than overruns. A
// value of 2.5 comes out as "2.500", so areas and weights keep their trailing zeros in the cells.
std::string fixed3(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

// The running layout of the sheet (layout units; positions handed to the document × 1000).
struct OverviewCursor {
    // Held by reference, so the document has to outlive the cursor.
    DXF_IO& document;
    // y starts at 200 and decreases from block to block. x goes back to 0 at the start of each
    // one.
    VORN::Vector3 at{0, 200, 0};
    // Height of the tallest table met so far in the current block, in layout units. The floor of 5
    // keeps a block without tables from collapsing onto the next title.
    float blockHeight = 5;

    // A block's title, left of its first table: right-aligned one character height short of the
    // table's edge, its box as wide as its text (a full-width character one height, any other
    // character 0.6 of it, rounded up), so that it neither wraps nor reaches the table.
    void title(const std::string& text)
    {
        // Already in document units, unlike the cursor, so it is applied after the multiplication
        // by 1000.
        constexpr float kHeight = 3000;
        float width = 0;
        for (size_t i = 0; i < text.size();) {
            // The lead byte of a UTF-8 sequence gives its length, so the loop steps over whole
            // characters and never measures the continuation bytes of a well-formed text.
            // Sequences of three or four bytes count as full width, shorter ones as narrow.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            width += length >= 3 ? kHeight : 0.6f * kHeight;
            i += length;
        }
        const VORN::Vector3 corner = at * 1000.0f - VORN::Vector3(kHeight, 0, 0);
        // Half a character height is added to the rounded width as slack, since the width is an
        // estimate and not a font measurement. Two full-width characters give 6000 + 1500 = 7500.
        document.addMText(text, corner, std::ceil(width / 100) * 100 + kHeight / 2, 50000, kHeight, "PC-text", 0, 256, 3);
    }
    static float heightOf(const DxfTable& table)
    {
        // Summed as whole numbers, the fraction dropped after each addition.
        int64_t sum = 0;
        // Row heights are in document units. Heights of 270.5 and 180.5 run 270, then 450.5 cut to
        // 450, which returns 0.45 layout units. Adding first and truncating once would give 451.
        for (float h : table.rowHeights)
            sum = int64_t(float(sum) + h);
        return float(sum) / 1000.0f;
    }
    // Statistics tables: placed from the cursor, 20 apart.
    void place(Tables& tables)
    {
        for (const auto& table : tables) {
            if (!table)
                continue;
            // The height is collected while the block is being drawn, because nextBlock needs the
            // maximum over all its tables and not that of the last one.
            blockHeight = std::max(blockHeight, heightOf(*table));
            // The position has to be set before the table is written to the document.
            table->setPosition(at * 1000.0f);
            writeDxfTable(*table, document);
            // The step is fixed and does not depend on the table's column widths. A null entry is
            // skipped before this point and so leaves no empty slot.
            at.x += 20;
        }
    }
    // Tables the writer placed itself: measured and drawn.
    void draw(Tables& tables)
    {
        // Unlike place, this neither repositions the tables nor moves the cursor. Calling place on
        // such tables would override the positions their writer chose, which drawings made along
        // with them may rely on.
        for (const auto& table : tables) {
            if (!table)
                continue;
            blockHeight = std::max(blockHeight, heightOf(*table));
            writeDxfTable(*table, document);
        }
    }
    // Call this before the title of the new block, once everything in the old one has been placed
    // or drawn. With y at 200, a tallest table of 12.4 and a gap of 5, y becomes 182.6. A block
    // without tables still moves down by 5 plus the gap.
    void nextBlock(float gap)
    {
        at.y -= blockHeight + gap;
        at.x = 0;
        blockHeight = 5;
    }
};

std::string floorTitle(const FloorLayer& floor) { return "(第" + floor.floorRangeText() + "层)"; }

// The groups of one floor: members on other floors removed, empty groups dropped.
std::vector<baseExportDataSet> onFloorOnly(const std::vector<baseExportDataSet>& sets, int floorId)
{
    std::vector<baseExportDataSet> out;
    // Each group is taken by value, so removing members here leaves the caller's group complete.
    for (baseExportDataSet set : sets) {
        std::erase_if(set.members, [floorId](const std::shared_ptr<BaseObject>& m) {
            BaseObject* floor = m->findFloorLayer();
            // A member that belongs to no floor is dropped as well. The cast relies on
            // findFloorLayer returning nothing but FloorLayer objects.
            return !floor || static_cast<FloorLayer*>(floor)->floorId != floorId;
        });
        if (!set.members.empty())
            out.push_back(std::move(set));
    }
    return out;
}

// The statistics writer of a kind; slabs and walls have their own tables written elsewhere.
void statisticsTables(uint32_t typeFlag, const std::vector<baseExportDataSet>& sets, const ExportDxfParm& parm,
                      const std::string& caption, const FloorLayer* floor, Tables& out)
{
    // Slab panels have no case here and would add no tables; slabBlockTables handles them instead.
    // The floor is passed on for stairs alone and is null for the block that covers all floors.
    switch (typeFlag) {
    case kExportBeams: buildBeamStatisticsTables(sets, out, &parm, caption); break;
    case kExportColumns: buildColumnStatisticsTables(sets, out, &parm, caption); break;
    case kExportStairs: buildStairStatisticsTables(sets, out, caption, floor); break;
    case kExportWalls: makeWallStatisticsTables(sets, out, caption); break;
    default: break;
    }
}

// The four columns of slab tables of one block (statistics, accessories, truss bars, bar cuts),
// each starting at its column start; the starts are recorded when starts is empty.
void slabBlockTables(OverviewCursor& cursor, std::vector<float>& starts, const std::vector<baseExportDataSet>& sets,
                     const std::vector<FloorLayer*>& floors, const ExportDxfParm& parm, const std::string& caption,
                     const SlabAccessoryColumns& accessoryColumns)
{
    // Evaluated once, before the first push. Testing starts.empty() inside the lambda would record
    // the first column and then treat the other three as already known.
    const bool record = starts.empty();
    // The first block fixes the columns for the whole sheet. If it has three statistics tables
    // from x = 0, the accessories start at 60, and they start at 60 again on a floor with a single
    // statistics table, so the same kind of table lines up vertically.
    const auto column = [&](size_t k) {
        if (record)
            starts.push_back(cursor.at.x);
        else if (k < starts.size())
            cursor.at.x = starts[k];
    };
    column(0);
    Tables statistics;
    makeSlabStatisticsTables(sets, statistics, &parm, caption);
    cursor.place(statistics);
    column(1);
    Tables accessories;
    makeSlabAccessoryTables(sets, accessories, &parm, caption, &accessoryColumns);
    cursor.place(accessories);
    column(2);
    {
        // The truss tables are built from a fresh numbering of these floors and not from sets, so
        // the caller has to pass floors and sets that describe the same part of the building.
        std::vector<int32_t> ids;
        for (FloorLayer* floor : floors)
            if (floor)
                ids.push_back(floor->floorId);
        ComponentNumbering numbering;
        numbering.collectComponents(ids, kExportSlabPanels, false);
        ComponentGroups groups = groupIdenticalComponents(numbering, 0xFFFFFFFFu, ~uint64_t(0), 0);
        Tables trusses;
        makeSlabTrussBarTables(numbering, groups, trusses, &parm, caption);
        cursor.place(trusses);
    }
    column(3);
    Tables cuts;
    // These tables are positioned by their writer, which receives the cursor as it stands after
    // column(3). That is why they go through draw and not place.
    makeSlabBarCutTables(floors, cuts, cursor.document, cursor.at, makeSlabLiftingPointBars(floors), caption, &parm);
    cursor.draw(cuts);
}

// The material-list members of a floor in collector order.
std::vector<BaseObject*> materialListMembers(uint32_t typeFlag, FloorLayer& floor)
{
    // The pointers do not own the members. The model has to keep them alive until the lists have
    // been built.
    std::vector<BaseObject*> out;
    for (const auto& member : exportMembersOf(floor, typeFlag))
        out.push_back(member.get());
    return out;
}

// Ascending by sort number (the name read as a number, -2 for other names, the number for none);
// equal numbers by member order, and members equal in both keep their collector order.
void sortMaterialListMembers(std::vector<BaseObject*>& members)
{
    // The keys are computed once per member, so the comparisons during sorting do not have to read
    // the names again.
    struct Keyed {
        int64_t number;
        MemberOrderKey order;
        BaseObject* member;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(members.size());
    for (BaseObject* m : members)
        keyed.push_back({objectNumber(*m), memberOrderKey(*m), m});
    // The sort has to be stable, or members equal in both keys could change places. Numbers 3, -2
    // and 1 end up as -2, 1, 3, so names that are not numbers come before the positive ones.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.number != b.number)
            return a.number < b.number;
        return memberOrderLess(a.order, b.order);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        members[i] = keyed[i].member;
}

// The members arrive by value, so sorting them does not disturb the caller's order. The tables are
// only collected in out; the caller still has to draw them.
void materialListTables(uint32_t typeFlag, std::vector<BaseObject*> members, DXF_IO& document, VORN::Vector3& cursor,
                        const std::string& caption, const BeamSnapshotMap* beamSnapshots, Tables& out)
{
    sortMaterialListMembers(members);
    switch (typeFlag) {
    case kExportBeams: {
        // The beams' rows come from the snapshots taken on the application thread; a beam
        // without one has no rows.
        std::vector<const BeamSheetSnapshot*> beams;
        // Without a snapshot map the beam list is built from no beams at all. The pointers
        // collected here belong to the map, which must stay alive during the call.
        if (beamSnapshots)
            for (BaseObject* m : members)
                if (auto it = beamSnapshots->find(m); it != beamSnapshots->end() && it->second)
                    beams.push_back(it->second.get());
        buildBeamMaterialListTables(beams, out, documentSketchDrawer(document), cursor, caption);
        break;
    }
    case kExportColumns: {
        std::vector<Column2*> columns;
        // The cast is unchecked, here and in the cases below. It holds only if the members were
        // collected with the same typeFlag that selects the case.
        for (BaseObject* m : members)
            columns.push_back(static_cast<Column2*>(m));
        buildColumnBatchingLists(columns, out, document, cursor, caption);
        break;
    }
    case kExportSlabPanels: {
        std::vector<subPlate*> panels;
        for (BaseObject* m : members)
            panels.push_back(static_cast<subPlate*>(m));
        // The options are read from the document, so they must have been assigned to it before
        // this call.
        makeSlabBatchingListTables(panels, out, document, cursor, caption, document.exportOptions.get());
        break;
    }
    case kExportWalls: {
        std::vector<Wall_prefab3D*> walls;
        for (BaseObject* m : members)
            walls.push_back(static_cast<Wall_prefab3D*>(m));
        makeWallBatchingListTables(walls, out, document, cursor, caption);
        break;
    }
    case kExportStairs: {
        std::vector<subStairStair*> flights;
        for (BaseObject* m : members)
            flights.push_back(static_cast<subStairStair*>(m));
        makeStairBatchingTables(flights, out, document, cursor, caption);
        break;
    }
    default: break;
    }
}

bool isTcFloor(const FloorLayer& floor)
{
    // The first region that is split into panels decides for the whole floor. Unsplit regions
    // before it are passed over, and later regions are not consulted. If the deciding region has
    // no setting, the answer is false.
    for (const Plate* region : floor.childrenOfType<Plate>())
        if (region->splitIntoPanels) {
            const auto setting = region->effectivePlateSetting();
            return setting && setting->slabType == 2;
        }
    return false;
}

// Non-standard TC panels of the floor's TC regions, grouped by their name (identical panels carry
// one number), groups in name order, panels in collector order.
std::vector<std::vector<subPlate*>> tcNonStandardGroups(const FloorLayer& floor)
{
    // The map orders the names as text, so "10" comes before "2". Every region is tested on its
    // own here, whatever isTcFloor found for the floor.
    std::map<std::string, std::vector<subPlate*>> byName;
    for (const Plate* region : floor.childrenOfType<Plate>()) {
        const auto setting = region->effectivePlateSetting();
        if (!region->splitIntoPanels || !setting || setting->slabType != 2)
            continue;
        for (subPlate* panel : region->childrenOfType<subPlate>())
            if (panel->isNonStandardWidth())
                byName[makeQualifiedName(*panel, false)].push_back(panel);
    }
    std::vector<std::vector<subPlate*>> out;
    // The map is discarded afterwards, so its vectors can be moved out. An entry comes into being
    // only when a panel is added, so no group is empty, which drawTcNonStandardSlabTable relies
    // on.
    for (auto& [name, panels] : byName)
        out.push_back(std::move(panels));
    return out;
}

}  // namespace

// Builds the table in two passes: the first collects the truss names, which fix the number of
// columns, and the second writes one row per group. The first panel stands for its whole group, so
// each group must hold at least one. The table is also written to the document before it is
// returned.
std::shared_ptr<DxfTable> drawTcNonStandardSlabTable(DXF_IO& document, const std::string& title,
                                                     const std::vector<std::vector<subPlate*>>& groups,
                                                     const VORN::Vector3& position, float xBase)
{
    // Sums for one truss name over all panels, with identical panels counted individually.
    struct Totals {
        int64_t length = 0;
        float weight = 0;
        int64_t count = 0;
    };
    std::vector<std::string> names;
    std::vector<Totals> totals;
    for (const auto& group : groups) {
        const std::string name = tcTrussName(*group.front());
        // Names keep the order of their first appearance, and that index selects both the columns
        // and the entry in totals. The two vectors must therefore grow together.
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
            totals.emplace_back();
        }
    }
    const int n = int(names.size());
    auto table = std::make_shared<DxfTable>();
    const auto cell = [&](const std::string& text, int column, int row, int span = 1) {
        DxfTable::makeCell(table->cells, DxfCell(text, column, row, span, 1, 5, 0, 0));
    };
    table->addRowHeight(270);
    // The title spans the full width: three leading columns, three for each truss name and two at
    // the end. With two names that makes 11.
    cell(title, 0, 0, 5 + 3 * n);
    table->addRowHeight(180);
    const auto header = [&](const std::string& text, float width) {
        // The new column's index is the number of widths added so far, so the cell has to be made
        // before its width is appended.
        cell(text, int(table->columnWidths.size()), 1);
        table->addColumnWidth(width);
    };
    header("板编号", 540);
    header("长宽(mm)", 540);
    header("面积(平方米)", 450);
    for (const std::string& name : names) {
        header(name + "(mm)", 450);
        header(name + "(kg)", 450);
        header(name + "(根数)", 450);
    }
    header("垫块数量", 450);
    header("同尺寸数量", 450);

    // Without export options both flags are false.
    const bool outerOnly = document.exportOptions && document.exportOptions->areaVolumeIncludeHole;
    const bool bigHolesOnly = document.exportOptions && document.exportOptions->volumeExceptHole300;
    double totalArea = 0;
    int64_t totalBlocks = 0, totalPanels = 0;
    // Rows 0 and 1 hold the title and the headers.
    int row = 2;
    for (const auto& group : groups) {
        subPlate& p = *group.front();
        const int64_t count = int64_t(group.size());
        table->addRowHeight(180);
        cell(makeQualifiedName(p, false), 0, row);
        const auto [length, width] = p.sizeInMillimetres();
        cell(std::to_string(length) + " X " + std::to_string(width), 1, row);
        MultiLine outline = p.baseOutline;
        const float area = outline.getArea(outerOnly, bigHolesOnly);
        cell(fixed3(area), 2, row);
        totalArea += area;
        const TcTrussSums trusses = tcTrussSums(p);
        // A panel without trusses leaves its truss cells blank, although its name may already have
        // given the table a set of columns.
        if (trusses.count > 0) {
            // The search cannot fail, because the first pass registered the name of this same
            // panel. With k = 1 the cells go to columns 6, 7 and 8.
            const int k = int(std::find(names.begin(), names.end(), tcTrussName(p)) - names.begin());
            cell(std::to_string(trusses.lengthMillimetres), 3 + 3 * k, row);
            cell(fixed3(trusses.weight), 4 + 3 * k, row);
            cell(std::to_string(trusses.count), 5 + 3 * k, row);
            // The row shows the figures of one panel, while the totals cover the whole group.
            // Three identical panels with 2 trusses each show 2 in the row and add 6 to the total.
            totals[size_t(k)].length += trusses.lengthMillimetres * count;
            totals[size_t(k)].weight += trusses.weight * float(count);
            totals[size_t(k)].count += trusses.count * count;
        }
        const int32_t blocks = p.tcPieceCount();
        cell(std::to_string(blocks), 3 + 3 * n, row);
        totalBlocks += blocks;
        cell(std::to_string(count), 4 + 3 * n, row);
        totalPanels += count;
        ++row;
    }
    // After the loop, row is the index just below the last group, so the totals follow without a
    // gap.
    table->addRowHeight(180);
    cell("合计", 0, row);
    cell(fixed3(totalArea), 2, row);
    for (int k = 0; k < n; ++k)
        if (totals[size_t(k)].length != 0) {
            cell(std::to_string(totals[size_t(k)].length), 3 + 3 * k, row);
            cell(fixed3(totals[size_t(k)].weight), 4 + 3 * k, row);
            cell(std::to_string(totals[size_t(k)].count), 5 + 3 * k, row);
        }
    cell(std::to_string(totalBlocks), 3 + 3 * n, row);
    cell(std::to_string(totalPanels), 4 + 3 * n, row);
    // The units are mixed: xBase is in document units, while position.y is in layout units and is
    // scaled here. position.x is not used. With xBase 0 and y 180 the table stands at (-40000,
    // 180000), left of the block's other tables.
    table->setPosition(VORN::Vector3(xBase - 40000.0f, position.y * 1000.0f, 0));
    writeDxfTable(*table, document);
    return table;
}

// Draws one block for all chosen floors, one per floor with statistics, then the material list for
// all floors and one list per floor. Returns -1 when there are no parameters or no floors, or when
// saving fails, and 0 otherwise. The index into perFloorSets is the floor id, not the position of
// the floor in parm->floors.
int exportMaterialOverview(uint32_t typeFlag, ThreadTaskBase* task, const std::string& fileName,
                           std::vector<std::vector<baseExportDataSet>> perFloorSets,
                           std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm,
                           std::shared_ptr<const BeamSnapshotMap> beamSnapshots, bool binaryDxf)
{
    if (!parm || parm->floors.empty())
        return -1;
    std::set<int> chosen;
    for (FloorLayer* floor : parm->floors)
        if (floor)
            chosen.insert(floor->floorId);
    // Null floors are left out. If two entries share an id, the later one is used.
    std::map<int, FloorLayer*> byId;
    for (FloorLayer* floor : parm->floors)
        if (floor)
            byId[floor->floorId] = floor;

    DXF_IO document;
    // Assigned before any table is built, because the table code reads the options back from the
    // document.
    document.exportOptions = parm;
    document.blockSwitch = parm->eachRebarOneBlock;
    document.newDocument(fileName, binaryDxf);
    OverviewCursor cursor{document};
    cursor.title("总览");

    // Filled by the first slab block and reused by every floor block after it, so the block for
    // all floors has to be drawn first.
    std::vector<float> columnStarts;
    // The accessory types in use, asked of the model once for the whole sheet.
    const SlabAccessoryColumns accessoryColumns =
        typeFlag == kExportSlabPanels ? collectSlabAccessoryColumns() : SlabAccessoryColumns();
    if (typeFlag == kExportSlabPanels) {
        slabBlockTables(cursor, columnStarts, allSets, parm->floors, *parm, "", accessoryColumns);
    } else {
        Tables tables;
        statisticsTables(typeFlag, allSets, *parm, "", nullptr, tables);
        cursor.place(tables);
    }

    for (size_t i = 0; i < perFloorSets.size(); ++i) {
        // Groups filed under the id of a floor that was not chosen are skipped.
        auto it = byId.find(int(i));
        if (it == byId.end())
            continue;
        FloorLayer& floor = *it->second;
        const bool tc = typeFlag == kExportSlabPanels && isTcFloor(floor);
        // Tested before the cursor moves, so a floor without groups leaves neither a gap nor a
        // title.
        if (perFloorSets[i].empty())
            continue;
        // Sorts this function's own copy, as perFloorSets was passed by value.
        sortExportDataSetsForFloor(perFloorSets[i], &floor);
        cursor.nextBlock(5);
        if (tc) {
            // Grouped from the floor's regions and panels, not from perFloorSets. The table shares
            // the block's top edge but stands outside the columns that the cursor fills.
            const auto groups = tcNonStandardGroups(floor);
            if (!groups.empty())
                drawTcNonStandardSlabTable(document, "TC非标板表", groups, cursor.at, 0);
        }
        cursor.title(floorTitle(floor));
        if (typeFlag == kExportSlabPanels) {
            // The groups are reduced to this floor's members, and the single floor in the list
            // restricts the truss and bar cut tables in the same way.
            slabBlockTables(cursor, columnStarts, onFloorOnly(perFloorSets[i], int(i)), {&floor}, *parm,
                            floorTitle(floor), accessoryColumns);
            continue;
        }
        Tables floorTables;
        statisticsTables(typeFlag, onFloorOnly(perFloorSets[i], int(i)), *parm, floorTitle(floor), &floor, floorTables);
        cursor.place(floorTables);
    }

    // The wider gap sets the material lists apart from the statistics above.
    cursor.nextBlock(10);
    cursor.title("配料单总览");
    {
        // The floors are joined before sorting, so this list runs through all of them by sort
        // number rather than floor by floor.
        std::vector<BaseObject*> members;
        for (FloorLayer* floor : parm->floors)
            if (floor)
                for (BaseObject* m : materialListMembers(typeFlag, *floor))
                    members.push_back(m);
        Tables list;
        // The writers receive the cursor itself and position their own tables, hence draw and not
        // place below.
        materialListTables(typeFlag, members, document, cursor.at, "", beamSnapshots.get(), list);
        cursor.draw(list);
    }
    // Floors follow the order of parm->floors here, not the order of their ids. Each one that is
    // not null gets a block and a title even if it has no members.
    for (FloorLayer* floor : parm->floors) {
        if (!floor)
            continue;
        cursor.nextBlock(5);
        cursor.title(floorTitle(*floor));
        Tables list;
        materialListTables(typeFlag, materialListMembers(typeFlag, *floor), document, cursor.at, floorTitle(*floor),
                           beamSnapshots.get(), list);
        cursor.draw(list);
    }

    // saveDrawing reports failure through this variable, which becomes the return value below.
    int failed = 0;
    saveDrawing(nullptr, document, &failed);
    // The task is optional. Progress is added whether or not the save succeeded.
    if (task)
        task->addProgress(1.0f, "");
    return failed ? -1 : 0;
}

// The vectors are moved on to avoid copying the groups. Snapshots and the binary setting keep
// their declared defaults.
int exportSlabOverview(ThreadTaskBase* task, const std::string& fileName, std::vector<std::vector<baseExportDataSet>> perFloorSets,
        std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm)
{
    return exportMaterialOverview(kExportSlabPanels, task, fileName, std::move(perFloorSets), std::move(allSets), std::move(parm));
}

int exportWallOverview(ThreadTaskBase* task, const std::string& fileName, std::vector<std::vector<baseExportDataSet>> perFloorSets,
        std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm)
{
    return exportMaterialOverview(kExportWalls, task, fileName, std::move(perFloorSets), std::move(allSets), std::move(parm));
}

// Stairs are the one kind whose statistics writer is also given the floor.
int exportStairOverview(ThreadTaskBase* task, const std::string& fileName, std::vector<std::vector<baseExportDataSet>> perFloorSets,
        std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm)
{
    return exportMaterialOverview(kExportStairs, task, fileName, std::move(perFloorSets), std::move(allSets), std::move(parm));
}

// The beam list is filled from the snapshots alone. Without them the statistics are still built
// from the groups, but no beam reaches the material list. The shared pointer keeps the snapshots
// alive until the export returns.
int exportBeamOverview(ThreadTaskBase* task, const std::string& fileName, std::vector<std::vector<baseExportDataSet>> perFloorSets,
        std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm,
        std::shared_ptr<const BeamSnapshotMap> beamSnapshots)
{
    return exportMaterialOverview(kExportBeams, task, fileName, std::move(perFloorSets), std::move(allSets), std::move(parm),
                                  std::move(beamSnapshots));
}

// Needs no snapshots, because the column list is built directly from the column objects.
int exportColumnOverview(ThreadTaskBase* task, const std::string& fileName, std::vector<std::vector<baseExportDataSet>> perFloorSets,
        std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm)
{
    return exportMaterialOverview(kExportColumns, task, fileName, std::move(perFloorSets), std::move(allSets), std::move(parm));
}


}  // namespace zel
