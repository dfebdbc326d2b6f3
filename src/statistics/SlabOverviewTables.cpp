#include "statistics/SlabOverviewTables.h"

#include "foundation/DxfTable.h"
#include "layout/baseExportDataSet.h"
#include "rebar/RebarData.h"

namespace zel {

void makeSlabStatisticsTables(std::vector<baseExportDataSet>, std::vector<std::shared_ptr<DxfTable>>&,
                              const ExportDxfParm*, const std::string&)
{
}

void makeSlabAccessoryTables(std::vector<baseExportDataSet>, std::vector<std::shared_ptr<DxfTable>>&,
                             const ExportDxfParm*, const std::string&)
{
}

void makeSlabTrussBarTables(const ComponentNumbering&, ComponentGroups, std::vector<std::shared_ptr<DxfTable>>&,
                            const ExportDxfParm*, const std::string&)
{
}

void makeSlabBarCutTables(const std::vector<FloorLayer*>&, std::vector<std::shared_ptr<DxfTable>>&, DXF_IO&,
                          VORN::Vector3&, const std::vector<std::shared_ptr<RebarData>>&, const std::string&,
                          const ExportDxfParm*)
{
}

std::vector<std::shared_ptr<RebarData>> makeSlabLiftingPointBars(const std::vector<FloorLayer*>&)
{
    return {};
}

void makeSlabBatchingListTables(std::vector<subPlate*>, std::vector<std::shared_ptr<DxfTable>>&, DXF_IO&,
                                VORN::Vector3&, const std::string&, const ExportDxfParm*)
{
}

}  // namespace zel
