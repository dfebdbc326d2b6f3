#include "statistics/WallOverviewTables.h"

#include "beam/BeamListTables.h"
#include "foundation/DxfTable.h"
#include "layout/baseExportDataSet.h"
#include "rebar/RebarGroupRecord.h"

namespace zel {

void makeWallStatisticsTables(const std::vector<baseExportDataSet>&, std::vector<std::shared_ptr<DxfTable>>&,
                              const std::string&)
{
}

void makeWallBatchingListTables(std::vector<Wall_prefab3D*> walls, std::vector<std::shared_ptr<DxfTable>>&, DXF_IO&,
                                VORN::Vector3&, const std::string&)
{
    walls.clear();
}

void addWallBatchingRows(Wall_prefab3D&, DxfTable&, DXF_IO&, int32_t&, int32_t, int32_t&) {}

bool compareRebarNumbers(const std::string& a, const std::string& b)
{
    return a < b;
}

bool compareRebarNumbers(const RebarGroupRecord& a, const RebarGroupRecord& b)
{
    return compareRebarNumbers(a.legendCode, b.legendCode);
}

void addEmbeddedBatchRow(MaterialListRowContext&, RebarBatch*, const std::string&, const std::string&,
                         const std::string&)
{
}

std::string sleeveRemarkText(const AnchorPlate&)
{
    return {};
}

}  // namespace zel
