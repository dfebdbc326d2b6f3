#include "stair/LiftPoint.h"
#include "stair/LiftMarkerFirstForm.h"

#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"

namespace zel {

// The outline's vertex list sized once and its listeners (whose dirty marks only set flags) told
// once: markers are made by the thousand when panels and their truss bars are read.
void initialiseLiftMarker(Shape3D& marker)
{
    marker.layerIndex = 11;
    // An equilateral triangle of side 0.18 in the XZ plane whose apex is the origin.
    marker.outline->addPoints({VORN::Vector3(-0.09f, 0, -0.15588f), VORN::Vector3(0.09f, 0, -0.15588f),
                               VORN::Vector3(0, 0, 0)});
    marker.setOutlineFilled(true);
    marker.setFillCollidable(true);
}

void initialiseLiftMarkerFirstForm(Shape3D& marker)
{
    marker.layerIndex = 11;
    marker.outline->addPoint(VORN::Vector3(-0.09f, 0, -0.15588f));
    marker.outline->addPoint(VORN::Vector3(0.09f, 0, -0.15588f));
    marker.outline->addPoint(VORN::Vector3(0, 0, 0));
    marker.outline->notifyListeners();
    marker.setOutlineFilled(true);
    marker.setFillCollidable(true);
}

void notifyOwnerOfRemovedLiftMarker(Shape3D& marker)
{
    const std::shared_ptr<BaseObject> owner = marker.getOwner().lock();
    if (!owner)
        return;
    owner->needsRefresh = 1;
    owner->labelDirty = 1;
}

LiftPoint::LiftPoint()
{
    initialiseLiftMarker(*this);
}

const uint32_t& LiftPoint::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void LiftPoint::setRemoved(bool value, bool tellLink, bool record)
{
    if (value)
        notifyOwnerOfRemovedLiftMarker(*this);
    Shape3D::setRemoved(value, tellLink, record);
}

}  // namespace zel
