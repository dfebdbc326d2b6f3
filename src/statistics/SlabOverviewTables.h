// The slab panel tables of the building's overview drawing: the statistics table
// ("叠合板统计一览表" / "TC板统计一览表"), the accessory table ("叠合板附属构件一览表"), the
// truss-bar table ("叠合板桁架筋统计一览表"), the bar cut table ("叠合板钢筋下料统计一览表") and
// the batching list ("构件配料单导出"). Each builds DxfTable models that the export writes with
// writeDxfTable; the cut table and the batching list place their tables themselves and draw the
// bar sketches into the document while they fill the rows. All of them only read the model (a
// cable-box name missing from the library is added to it with default values) and run on the
// export's worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ComponentNumbering.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class FloorLayer;
class RebarData;
class subPlate;
struct DxfTable;
struct ExportDxfParm;
struct baseExportDataSet;

// One table per 30 groups (a last remainder of up to 31 stays in one table), rows numbered on
// across tables, the "总计" row on the last, the note row on each. A non-empty suffix (the
// floor's "(第N层)") adds the column "每层块数/(块)". The hole switches of the options go to the
// volume and weight queries (both off without options). Nothing for no groups.
void makeSlabStatisticsTables(std::vector<baseExportDataSet> groups, std::vector<std::shared_ptr<DxfTable>>& tables,
                              const ExportDxfParm* options, const std::string& suffix);

// The type columns of the accessory table: the cable-box and water-stop records, in library
// order, whose names the building still uses, with their header texts. Asking the model whether a
// name is in use walks it, so an export collects these once and hands them to every call.
struct SlabAccessoryColumns {
    struct Column {
        std::string name;
        std::string header;
    };
    std::vector<Column> cableBoxes, waterStops;
};
SlabAccessoryColumns collectSlabAccessoryColumns();

// Cable boxes and water stops of one panel per group, a column per library type in use (the
// columns given, else collected for this call).
void makeSlabAccessoryTables(std::vector<baseExportDataSet> groups, std::vector<std::shared_ptr<DxfTable>>& tables,
                             const ExportDxfParm* options, const std::string& suffix,
                             const SlabAccessoryColumns* typesInUse = nullptr);

// The truss pieces of every panel of the groups (record indices of the numbering), grouped
// into identical pieces and ordered by lessTrussBarEntry. Nothing when no panel has a truss bar.
void makeSlabTrussBarTables(const ComponentNumbering& numbering, ComponentGroups groups,
                            std::vector<std::shared_ptr<DxfTable>>& tables, const ExportDxfParm* options,
                            const std::string& suffix);

// The distinct bar pieces of the floors' prefabricated panels, then (unless the first panel
// region is of the TC type) the lifting-point bars grouped into identical bars and the totals.
// Tables are placed at the position (metres, x growing by 20 per table); the sketches are drawn
// into the document at their cells. The options choose the sketch frame (none: no frame).
void makeSlabBarCutTables(const std::vector<FloorLayer*>& floors, std::vector<std::shared_ptr<DxfTable>>& tables,
                          DXF_IO& document, VORN::Vector3& position,
                          const std::vector<std::shared_ptr<RebarData>>& liftingPointBars, const std::string& suffix,
                          const ExportDxfParm* options = nullptr);

// The straight lifting-point bars that makeSlabBarCutTables counts: two per truss line of every
// live panel of the floors' prefabricated regions, of the regions' length and radius.
std::vector<std::shared_ptr<RebarData>> makeSlabLiftingPointBars(const std::vector<FloorLayer*>& floors);

// One block of rows per panel in the given order; a table closes after the panel with which it
// reaches 30 data rows. Placed and drawn like the cut table.
void makeSlabBatchingListTables(std::vector<subPlate*> panels, std::vector<std::shared_ptr<DxfTable>>& tables,
                                DXF_IO& document, VORN::Vector3& position, const std::string& suffix,
                                const ExportDxfParm* options = nullptr);

}  // namespace zel
