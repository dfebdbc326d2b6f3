// The bar steps of a column's regeneration and the control points of its built-in boxes.
#include "column/Column2.h"

namespace zel {

void Column2::routeGroutPipes()
{
    if (!barEndPartsDirty)
        return;
    barEndPartsDirty = 0;
}

void Column2::generateHoops()
{
    if (!hoopsDirty)
        return;
    hoopsDirty = 0;
}

void Column2::placeLiftingRings()
{
    if (!ringsDirty)
        return;
    ringsDirty = 0;
}

void Column2::placeAirOutletAndInserts()
{
    if (!embeddedPartsDirty)
        return;
    embeddedPartsDirty = 0;
    refitBuiltInBoxes();
}

void Column2::refitBuiltInBoxes() { builtInBoxesDirty = 0; }

void Column2::updateBoxControlPoints() {}

bool Column2::onControlPointMoved(BaseObject*, BaseObject*, const VORN::Vector3&) { return false; }

bool Column2::onControlPointDeleted(BaseObject*, BaseObject*, bool) { return false; }

HookAnswer Column2::applyControlPointEdit(BaseObject*, BaseObject*, BaseObject*) { return {}; }

}  // namespace zel
