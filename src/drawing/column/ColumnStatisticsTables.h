// The column statistics table of the building's overview drawing ("柱统计一览表"): one row per
// group of same-number columns, 30 groups a table (the last up to 31), totals on the last.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zel {

struct DxfTable;
struct ExportDxfParm;
struct baseExportDataSet;

// Reads the columns (sizes, grade, volume, weight); changes nothing. Groups without members are
// skipped; members without a floor layer are listed last and added to *missingFloors.
void buildColumnStatisticsTables(const std::vector<baseExportDataSet>& groups,
                                 std::vector<std::shared_ptr<DxfTable>>& tables, const ExportDxfParm* context,
                                 const std::string& suffix, int* missingFloors = nullptr);

}  // namespace zel
