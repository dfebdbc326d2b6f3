#include "beam/ControlPointPlacement.h"

#include "layout/VirtualObjectView.h"
#include "model/BaseObject.h"

namespace zel {

void placeControlPoint(const ControlPointFrame& frame, std::shared_ptr<VirtualObjectView>& slot, int32_t mode,
                       const VORN::Vector3& localPosition, const VORN::Vector3& scale)
{
    if (!slot) {
        slot = VirtualObjectView::acquire(frame.owner, mode);
        if (!slot)
            return;
        slot->setVisible(true);
        slot->setOptionBits5(true);
    } else {
        slot->setMode(mode);
    }
    slot->setScaleIfChanged(scale);
    slot->setPosition(frame.basePosition + frame.orientation * localPosition, false, false);
    slot->setOrientation(frame.orientation * frame.localOrientation, false);
    slot->setColourFlags(1);
    slot->setCustomColour({{0.0f, 0.0f, 1.0f}});
    slot->setSecondCustomColour({{0.0f, 1.0f, 0.0f}});
}

}  // namespace zel
