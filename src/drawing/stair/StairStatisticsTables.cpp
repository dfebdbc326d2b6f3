/*
 * Measures stair flights in whole millimetres and feeds one row per group of flights to the shared
 * member table builder. The two measuring functions work on a single flight and return -1 when
 * they have no result; the table function prints any negative value as an empty cell. The suffix
 * alone decides whether the elevation column exists, so headings, widths and row values all have
 * to follow that same choice.
 */
#include "drawing/stair/StairStatisticsTables.h"

#include <algorithm>
#include <cmath>

#include "beam/BeamListTables.h"
#include "drawing/MemberFloorOrder.h"
#include "drawing/column/ColumnSheetTables.h"
#include "floor/FloorLayer.h"
#include "foundation/DxfTable.h"
#include "geometry/MultiLine.h"
#include "layout/baseExportDataSet.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

// Vertices 0 and 4 of the first profile line mark the ends of the run, hence the minimum of five.
// A run of 2.70 m with a bottom shaft offset 0.10 m above its edge offset, and equal top offsets,
// gives l1 = 2.80 and returns 2800.
int64_t stairFlightLengthMm(const subStairStair& flight)
{
    if (!flight.profile || flight.profile->lines.empty() || flight.profile->lines.front().vertices.size() < 5)
        return -1;
    const auto& v = flight.profile->lines.front().vertices;
    const double l0 = double(v[4].x) - double(v[0].x);
    const double l1 = l0 + (double(flight.bottomOffsetShaft) - double(flight.bottomOffsetEdge)) +
                      (double(flight.topOffsetShaft) - double(flight.topOffsetEdge));
    const double length = std::max(l0, l1) * 1000.0;
    return std::isfinite(length) ? std::llround(length) : -1;
}

int64_t stairPanelWidthMm(const subStairStair& flight)
{
    // A panel count of zero or less stops here, before it can become the divisor below.
    const stairSetting* s = flight.getStairSetting();
    if (!s || s->cutFlightNum <= 0)
        return -1;
    // The shaft offset widens flights with an even index and narrows odd ones. With width 2.6,
    // shaft 0.1, gap 0.02, offset 0.05 and two panels 0.03 apart, index 0 gives (1.25 - 0.02 +
    // 0.05 - 0.03) / 2 = 0.625 m, so 625; index 1 gives 575.
    const double sign = flight.flightIndex % 2 == 0 ? 1.0 : -1.0;
    const double width = ((double(s->width) - double(s->shaftWidth)) * 0.5 - double(s->stairGapZ) +
                          sign * double(s->shaftOffset) - double(s->cutFlightNum - 1) * double(s->cutFlightSpan)) /
                         double(s->cutFlightNum) * 1000.0;
    return std::isfinite(width) ? std::llround(width) : -1;
}

void buildStairStatisticsTables(const std::vector<baseExportDataSet>& groups,
                                std::vector<std::shared_ptr<DxfTable>>& tables, const std::string& suffix,
                                const FloorLayer* floor, int* missingFloors)
{
    const bool floorTable = !suffix.empty();
    MemberStatisticsLayout layout;
    layout.title = "楼梯统计一览表" + suffix;
    layout.headings = {"序号", "梯段编号", "梯板序号(由下到上)"};
    layout.widths = {200, 1500, 700};
    if (floorTable) {
        layout.headings.push_back("标高段");
        layout.widths.push_back(700);
    }
    for (const char* heading : {"长(mm)", "宽(mm)", "总件数/件", "总体积(m3)", "总重量(t)"}) {
        layout.headings.push_back(heading);
        layout.widths.push_back(500);
    }
    layout.lastChunkUpTo31 = true;
    // A floor table without a floor keeps its elevation column, with empty cells.
    const std::string elevation =
        floorTable && floor ? elevationRangeText(floor->topElevation(), floor->storeyHeight, floor->storeyCount)
                            : std::string();
    auto mm = [](int64_t value) { return value < 0 ? std::string() : std::to_string(value); };

    std::vector<MemberStatisticsRow> rows;
    for (const baseExportDataSet& group : groups) {
        MemberStatisticsRow row;
        auto* flight = dynamic_cast<subStairStair*>(startMemberStatisticsRow(group, row, missingFloors));
        if (!row.count)
            continue;
        if (flight) {
            row.values.push_back(std::to_string(flight->flightIndex + 1));
            if (floorTable)
                row.values.push_back(elevation);
            row.values.push_back(mm(stairFlightLengthMm(*flight)));
            row.values.push_back(mm(stairPanelWidthMm(*flight)));
            row.volume = flight->getVolume();
            row.weight = flight->getWeight();
        } else {
            // Blank cells stand in for panel number, elevation (floor tables only), length and
            // width, so the row is as wide as one with a flight.
            row.values.assign(floorTable ? 4 : 3, std::string());
        }
        rows.push_back(std::move(row));
    }
    buildMemberStatisticsTables(rows, layout, tables);
}

}  // namespace zel
