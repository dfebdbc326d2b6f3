/*
 * Turns groups of columns into statistics rows and lays them out as tables. Each group first goes
 * through startMemberStatisticsRow, which sets the row's count and returns a member; that member's
 * grade, mesh bounds, volume and weight then complete the row. Finished rows keep the order of the
 * groups and go to buildMemberStatisticsTables in one call, together with the headings and widths.
 */
#include "drawing/column/ColumnStatisticsTables.h"

#include <cmath>

#include "beam/BeamListTables.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "drawing/MemberFloorOrder.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "layout/baseExportDataSet.h"

namespace zel {

void buildColumnStatisticsTables(const std::vector<baseExportDataSet>& groups,
                                 std::vector<std::shared_ptr<DxfTable>>& tables, const ExportDxfParm* /*context*/,
                                 const std::string& suffix, int* missingFloors)
{
    MemberStatisticsLayout layout;
    layout.title = "柱统计一览表" + suffix;
    layout.headings = {"序号",   "柱编号",    "砼强度",     "长(mm)",   "宽(mm)",
                       "高(mm)", "总件数/件", "总体积(m3)", "总重量(t)"};
    layout.widths = {200, 1500, 500, 500, 500, 500, 500, 500, 500};
    layout.lastChunkUpTo31 = true;
    std::vector<MemberStatisticsRow> rows;
    for (const baseExportDataSet& group : groups) {
        MemberStatisticsRow row;
        // The cast gives null when the returned member is no Column2; such a row still appears if
        // its count is not zero.
        auto* column = dynamic_cast<Column2*>(startMemberStatisticsRow(group, row, missingFloors));
        if (!row.count)
            continue;
        if (column) {
            // Bounds are half sizes in metres, so 0.3 becomes 600 mm. Height is the y axis, hence
            // the order x, z, y under the headings; without a mesh all three read 0.
            const VORN::Vector3 half =
                column->mesh ? column->mesh->getBounds().getHalfSize() : VORN::Vector3::ZERO;
            row.values = {concreteGradeName(column->getSetting().concreteGrade()),
                          std::to_string(std::lround(half.x * 2.0f * 1000.0f)),
                          std::to_string(std::lround(half.z * 2.0f * 1000.0f)),
                          std::to_string(std::lround(half.y * 2.0f * 1000.0f))};
            row.volume = column->getConcreteVolume();
            row.weight = column->getWeight();
        } else {
            // Four blanks stand in for grade, length, width and height, so the row has as many
            // values as a column's.
            row.values.assign(4, std::string());
        }
        rows.push_back(std::move(row));
    }
    buildMemberStatisticsTables(rows, layout, tables);
}

}  // namespace zel
