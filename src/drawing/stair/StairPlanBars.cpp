// A stair flight's bars in a floor plan: one block per bar group, each on its own layer.
#include <memory>

#include "dxf/ObjectViews.h"
#include "rebar/RebarBatch.h"
#include "stair/subStairStair.h"

namespace zel {

int subStairStair::drawBarsInPlan(ThreadTaskBase* /*task*/, DXF_IO& document, const VORN::Matrix4& view,
                                  const VORN::Vector3& position, bool clipAtViewPlane,
                                  const Vector3Array* clipPoints, const IndexArray* clipIndices)
{
    struct PlanGroup {
        int slot;
        const char* layer;
        const char* lineType;
    };
    static constexpr PlanGroup kPlanGroups[] = {
        {KH, "楼梯销键加强筋", "DASHED"},   {TPL, "楼梯边缘纵筋", "BYLAYER"},   {TPH, "楼梯边缘箍筋", "BYLAYER"},
        {FTLT, "楼梯上部纵筋", "BYLAYER"},  {FTH, "楼梯上下分布筋", "BYLAYER"}, {ER, "楼梯边缘加强筋", "BYLAYER"},
        {LP, "楼梯吊点加强筋", "BYLAYER"},
    };
    // The groups' own placement follows the flight's scene node, so the view matrix is combined
    // with the flight's world transform by the projection.
    auto context = std::make_shared<ViewProjectionContext>();
    if (clipPoints && clipIndices) {
        context->hidingPoints = clipPoints;
        context->hidingIndices = clipIndices;
    }
    for (const PlanGroup& g : kPlanGroups)
        if (RebarBatch* bars = group(g.slot))
            drawProjectedLinesView(view, document, g.layer, position, bars, context, clipAtViewPlane, 0,
                                   ViewClipBox{}, g.lineType);
    return 0;
}

}  // namespace zel
