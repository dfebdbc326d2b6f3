// The axonometric view of the column sheet: the concrete body with every bar and part group in
// the fixed oblique orientation, hidden lines removed against the body, in a block of its own
// scale.
#include "column/Column2.h"

#include <string>
#include <vector>

#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimProcessor.h"
#include "layout/RebarViewProjection.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

void Column2::collectAxonometricGroups(std::shared_ptr<MoveableMesh>& shape, std::shared_ptr<MoveableMesh>& hiding,
                                       std::vector<RebarViewEntry>& groups, std::vector<std::string>& layers) const
{
    groups.clear();
    layers.clear();
    shape = hiding = mesh;
    // The groups are placed in the world through the column; the view is in the column's frame.
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    worldTransform(position, orientation, scale);
    Matrix4 placement;
    placement.makeTransform(position, scale, orientation);
    const Matrix4 toColumn = placement.inverse();
    const std::pair<RebarBatch*, const char*> table[] = {
        {verticalCornerBars, "PC-纵筋"}, {verticalBSideBars, "PC-纵筋"}, {verticalHSideBars, "PC-纵筋"},
        {verticalAddedBars, "PC-纵筋"},  {hoops, "PC-箍筋"},             {addedHoops, "PC-箍筋"},
        {liftingRings, "PC-吊环"},       {airOutlets, "预埋件"},         {holdingParts, "预埋件"},
        {mj2Parts, "预埋件"},            {mj3Parts, "预埋件"},
    };
    for (size_t i = 0; i < std::size(table); ++i) {
        RebarBatch* group = table[i].first;
        if (!group)
            continue;
        RebarViewEntry entry;
        entry.endPlates = entry.startPlates = i < 7 ? 1 : 0;
        entry.extraMatrix = toColumn;
        entry.batch = std::static_pointer_cast<RebarBatch>(group->shared_from_this());
        groups.push_back(std::move(entry));
        layers.push_back(table[i].second);
    }
}

Vector2 Column2::drawAxonometricView(DXF_IO& document, float scale, const Vector3& anchor)
{
    const Matrix4 view = makeViewMatrix(viewRotationForKind(5), drawingOrigin, Vector2(0, 0), 0.0f, true);
    std::shared_ptr<MoveableMesh> shape, hidingMesh;
    RebarViewSource source;
    std::vector<std::string> layers;
    collectAxonometricGroups(shape, hidingMesh, source.entries, layers);
    if (shape) {
        source.bodyPoints = shape->positions.get();
        source.bodyPolygons = shape->polygons.get();
    }
    ViewProjectionContext hiding;
    if (hidingMesh) {
        hiding.hidingPoints = hidingMesh->positions.get();
        hiding.hidingIndices = hidingMesh->triangles.get();
    }
    ViewExtent extent{0, 0, 0, 0};
    {
        DXF_IO::BlockScope block = document.beginBlock({}, anchor * 1000.0f, "PC-板", true);
        if (DRW_Insert* insert = block.insert())
            insert->xscale = insert->yscale = insert->zscale = scale;
        extent = drawRebarView(view, document, Vector3::ZERO, source, hiding, "PC-柱", layers, true);
        block.end();
    }
    // The drawn extent (millimetres of the block) in view metres at the block's scale.
    const float k = scale / 1000.0f;
    DimProcessor processor;
    processor.textHeight = drawingUnit;
    processor.widthFactor = 0.85f;
    processor.frameExtent = {extent[0] * k, extent[3] * k, extent[2] * k, extent[1] * k};
    processor.memberExtent = processor.frameExtent;
    processor.labelLimits = processor.frameExtent;
    return writeViewTitle(processor, document, anchor, "轴测图");
}

}  // namespace zel
