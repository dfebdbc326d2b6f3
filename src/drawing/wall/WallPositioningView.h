// The wall's positioning drawing: the floor's key plan reduced into a 3.5 x 2.5 m box, with the
// wall, its insulation layer and its outer leaf filled and the wall's face direction marked.
#pragma once

#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class Wall_prefab3D;

// The plan scale of a floor box of that half size: the smaller of 3.5 / x extent and 2.5 / z
// extent; an extent that is zero or not a number is left out; 0 when neither is usable.
float positioningPlanScale(const VORN::Vector3& halfSize);

// How wall corners become plan points: c x 1000 x the world point, turned so that world z is plan
// -y, z dropped.
struct PlanRectangleContext {
    float planScale = 1.0f;
    const VORN::Quaternion* rotation = nullptr;
    DXF_IO* document = nullptr;
};
// One filled rectangle on "PC-方位指示": the wall-frame box from `corner` of `size`'s length
// along x and thickness centred across, as a closed polyline with a solid hatch.
void fillPlanRectangle(const PlanRectangleContext& context, const VORN::Matrix4& world, const VORN::Vector3& corner,
                       const VORN::Vector3& size);
// The wall's filled rectangles (body, insulation, outer leaf) and its face mark, into the current
// block.
void drawWallPlanMarks(const Wall_prefab3D& wall, DXF_IO& document, float planScale);

}  // namespace zel
