/*
 * Works out a world pose from the frame and applies it to a pooled view that the caller's slot
 * keeps between calls: the first call fills the slot, later ones reuse that view and refresh its
 * mode, scale, pose and colours.
 */
#include "beam/ControlPointPlacement.h"

#include "layout/VirtualObjectView.h"

namespace zel {

void placeControlPoint(const ControlPointFrame& frame, std::shared_ptr<VirtualObjectView>& slot, int32_t mode,
                       const VORN::Vector3& localPosition, const VORN::Vector3& scale)
{
    const VORN::Vector3 position = frame.basePosition + frame.orientation * localPosition;
    if (!slot)
        slot = VirtualObjectView::acquire(frame.owner, mode);
    else
        slot->setMode(mode);
    VirtualObjectView& view = *slot;
    view.setScaleIfChanged(scale);
    view.setPosition(position, false, false);
    view.setOrientation(frame.orientation * frame.localOrientation, false);
    view.setColourFlags(0x1);
    view.setCustomColour({0.0f, 0.0f, 1.0f});
    view.setSecondCustomColour({0.0f, 1.0f, 0.0f});
}

}  // namespace zel
