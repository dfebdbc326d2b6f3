/*
 * Places a reduced floor plan in a drawing block and fills the wall's outline over it.
 * drawPositioningView derives one scale from the floor's content box, and the plan insert and the
 * wall marks both use it, which keeps them aligned. Each check that can cancel the drawing runs
 * before the block is opened. Wall geometry goes from the wall frame through the world matrix to
 * planPoint, with PlanRectangleContext carrying the scale, rotation and document.
 */
#include "drawing/wall/WallPositioningView.h"

#include <algorithm>
#include <cmath>

#include "drawing/column/ColumnViewContext.h"
#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr const char* kPlanLayer = "PC-方位指示";

Vector3 planPoint(const PlanRectangleContext& context, const Vector3& world)
{
    // z may be dropped only after the rotation, which has by then turned the world's height into
    // it.
    Vector3 p = *context.rotation * (world * (context.planScale * 1000.0f));
    p.z = 0;
    return p;
}

}  // namespace

float positioningPlanScale(const Vector3& halfSize)
{
    const bool useX = std::isfinite(halfSize.x) && halfSize.x > 0;
    const bool useZ = std::isfinite(halfSize.z) && halfSize.z > 0;
    // The smaller ratio makes both directions fit: half sizes 10 and 5 give min(3.5 / 20, 2.5 /
    // 10) = 0.175.
    if (useX && useZ)
        return std::min(3.5f / (2 * halfSize.x), 2.5f / (2 * halfSize.z));
    if (useX)
        return 3.5f / (2 * halfSize.x);
    if (useZ)
        return 2.5f / (2 * halfSize.z);
    return 0.0f;
}

void fillPlanRectangle(const PlanRectangleContext& context, const VORN::Matrix4& world, const Vector3& corner,
                       const Vector3& size)
{
    DXF_IO& document = *context.document;
    const float length = size.x, t = size.z;
    std::vector<Vector3> points;
    // The corners run round the perimeter so that the outline does not cross itself. corner.z is
    // the centre line: thickness 0.2 at z 0 spans -0.1 to 0.1.
    for (const Vector3& c : {Vector3(corner.x, corner.y, corner.z - t / 2), Vector3(corner.x + length, corner.y, corner.z - t / 2),
                             Vector3(corner.x + length, corner.y, corner.z + t / 2), Vector3(corner.x, corner.y, corner.z + t / 2)})
        points.push_back(planPoint(context, world * c));
    DRW_LWPolyline* outline = document.addPolyline(points, kPlanLayer, 0.0f, "BYLAYER", 256);
    if (!outline)
        return;
    // Bit 1 closes the polyline, so the fourth corner joins the first without being repeated.
    outline->flags |= 1;
    DXF_IO::addHatchBoundary(document.addHatch(Vector3::ZERO, kPlanLayer, "SOLID"), outline);
}

void drawWallPlanMarks(const Wall_prefab3D& wall, DXF_IO& document, float planScale)
{
    const VORN::Matrix4 world = wallWorldMatrix(wall);
    Vector3 position, scale;
    VORN::Quaternion orientation;
    wall.worldTransform(position, orientation, scale);
    const PlanRectangleContext context{planScale, DXF_IO::zUpToYUpRotation(), &document};
    fillPlanRectangle(context, world, Vector3::ZERO, wall.size);
    // Only the orientation is applied, so d is a pure direction, free of the wall's position and
    // scale.
    const Vector3 d = orientation * Vector3::UNIT_Z;
    // The mark sits midway along the +z face: a wall 4 long and 0.2 thick gives (2, 0, 0.1) in its
    // own frame.
    document.addInsert(planPoint(context, world * Vector3(wall.length() / 2, 0, wall.thickness() / 2)), "详细标注",
                       locationMarkerBlock(d.x, d.z), wall.drawingScaleC * 0.7f, 0.0f, Vector3(0, 0, 1));
    // Either part may be null and is then skipped. A part's position serves as its rectangle's
    // corner, in the wall's frame.
    for (const subwall_base* part : {static_cast<const subwall_base*>(wall.insulationPart),
                                     static_cast<const subwall_base*>(wall.outerLeafPart)})
        if (part)
            fillPlanRectangle(context, world, part->MultiThreadSceneNodePack::getPosition(), part->size);
}

VORN::Vector2 Wall_prefab3D::drawPositioningView(const std::shared_ptr<DXF_IO>& document, const Vector3& position,
                                                 const std::string& floorPlanBlock) const
{
    if (!document)
        return {0, 0};
    const auto* floor = dynamic_cast<const FloorLayer*>(const_cast<Wall_prefab3D*>(this)->findFloorLayer());
    if (!floor)
        return {0, 0};
    const VORN::Aabb box = floor->contentBounds();
    if (box.isNull())
        return {0, 0};
    // A floor without extent in one direction is fitted by the other; without any, no plan.
    const float c = positioningPlanScale(box.getHalfSize());
    // The negated test also turns away a scale that is not a number.
    if (!(c > 0))
        return {0, 0};
    DXF_IO& doc = *document;
    if (!doc.findBlock(floorPlanBlock)) {
        // An insert of a block the file lacks makes it invalid: no plan, one message per document.
        if (doc.missingPlanBlockReports.fetch_add(1) == 0)
            consolePrint("定位图块 " + escapeConsoleMarkup(floorPlanBlock) + " 不存在，未绘制定位图", kConsoleError);
        return {0, 0};
    }
    const Vector3 m = box.getMinimum();
    // This offset brings the floor box's minimum corner onto position. With m.x 10, c 0.1 and
    // position.x 2, the block stands at 1000 and the corner at 1000 inside it, together 2000. m.z
    // is added because world z runs along plan -y.
    auto block = doc.beginBlock(
        {}, Vector3((position.x - m.x * c) * 1000.0f, (position.y + m.z * c) * 1000.0f, position.z * 1000.0f), kPlanLayer,
        true);
    // The insert takes c alone while planPoint uses c x 1000, so the two coincide for a plan block
    // drawn at 1000 units per world unit.
    doc.addInsert(Vector3::ZERO, "PC-dim1", floorPlanBlock, c, 0.0f, Vector3(0, 0, 1));
    drawWallPlanMarks(*this, doc, c);
    block.end();
    return {0, 0};
}

}  // namespace zel
