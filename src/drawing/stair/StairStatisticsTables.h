// The stair statistics table of the building's overview drawing ("楼梯统计一览表"): one row per
// group of same-number flights, 30 groups a table (the last up to 31), totals on the last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class FloorLayer;
class subStairStair;
struct DxfTable;
struct baseExportDataSet;

// Plan length of a flight in whole millimetres (the longer of its profile run and that run with
// the end offsets); -1 without a profile.
int64_t stairFlightLengthMm(const subStairStair& flight);
// Width of one cut panel of the flight in whole millimetres; -1 when it has no source: the stair
// is gone, it is cut into no panels, or the value is not finite.
int64_t stairPanelWidthMm(const subStairStair& flight);

// Reads the flights (profile, offsets, stair setting, volume, weight); changes nothing. A floor
// table (non-empty suffix) adds the elevation range of the floor layer as column 3. Groups
// without members are skipped; members without a floor layer go last and are counted.
void buildStairStatisticsTables(const std::vector<baseExportDataSet>& groups,
                                std::vector<std::shared_ptr<DxfTable>>& tables, const std::string& suffix,
                                const FloorLayer* floor, int* missingFloors = nullptr);

}  // namespace zel
