/*
 * Hands a column's bar groups to a GroupProjector, which writes them to the drawing through the
 * plan matrix combined with the column's world placement. One function passes on a mesh and the
 * view-plane clip and also covers added bars, hoops and rings; the other leaves those settings at
 * their defaults and draws three longitudinal groups. Both return 0 without drawing when there is
 * no document.
 */
#include "drawing/column/ColumnPlanBars.h"

#include <string>
#include <utility>

#include "column/Column2.h"
#include "drawing/beam/BeamSheetDriver.h"
#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"

namespace zel {

int drawPlanBarsOccluded(ThreadTaskBase*, const std::shared_ptr<DXF_IO>& document, const Column2& column,
                         const VORN::Matrix4& plan, const VORN::Vector3& offset, bool clipAtViewPlane,
                         const Vector3Array* vertices, const IndexArray* indices)
{
    if (!document)
        return 0;
    GroupProjector writer{document.get(), offset, vertices, indices, clipAtViewPlane};
    // The placement acts on a bar point first and the plan second; in the other order the column
    // would land in the wrong place.
    const VORN::Matrix4 matrix = plan * wallWorldMatrix(column);
    const std::pair<RebarBatch*, const char*> groups[] = {
        {column.verticalCornerBars, "PC-纵筋"}, {column.verticalBSideBars, "PC-纵筋"},
        {column.verticalHSideBars, "PC-纵筋"},  {column.verticalAddedBars, "PC-纵筋"},
        {column.hoops, "PC-箍筋"},              {column.addedHoops, "PC-箍筋"},
        {column.liftingRings, "PC-吊环"}};
    for (const auto& [group, layer] : groups)
        writer.drawGroup(group, matrix, layer);
    return 0;
}

int drawPlanLongitudinalBars(ThreadTaskBase*, const std::shared_ptr<DXF_IO>& document, const Column2& column,
                             const VORN::Matrix4& plan, const VORN::Vector3& offset)
{
    if (!document)
        return 0;
    GroupProjector writer{document.get(), offset};
    const VORN::Matrix4 matrix = plan * wallWorldMatrix(column);
    for (RebarBatch* group : {column.verticalCornerBars, column.verticalBSideBars, column.verticalHSideBars})
        writer.drawGroup(group, matrix, "PC-纵筋");
    return 0;
}

}  // namespace zel
