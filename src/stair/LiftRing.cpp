/*
 * Sets a ring up with the shared lifting marker outline, and flags its owner for refresh on
 * removal but not on restoring.
 */
#include "stair/LiftRing.h"

#include "stair/LiftPoint.h"

namespace zel {

LiftRing::LiftRing()
{
    initialiseLiftMarker(*this);
}

const uint32_t& LiftRing::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void LiftRing::setRemoved(bool value, bool tellLink, bool record)
{
    if (value)
        notifyOwnerOfRemovedLiftMarker(*this);
    Shape3D::setRemoved(value, tellLink, record);
}

}  // namespace zel
