/*
 * Turns pointer input on a dimension label into a change of that dimension's length. press() finds
 * the item behind the label and keeps the point where the ray meets the item's plane. move()
 * measures from that point to the current one and has the item show the difference; release()
 * passes the last difference on, while cancel() withdraws it. A set item_ means a press is being
 * held, and batch_ is set and cleared together with it.
 */
#include "ui/DimensionDrag.h"

#include <cmath>
#include <cstdlib>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "render/GUIElement.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Plane.h"

namespace zel {

bool DimensionDrag::press(GUIElement* element, const VORN::Ray& ray, int x, int y)
{
    cancel();
    auto* item = element ? dynamic_cast<DimItem*>(element->valueSource) : nullptr;
    if (!item || !item->batch || item->muted || !element->enabled || element->editing)
        return false;
    // Held through the batch: a rebuild during the drag may drop the item from it.
    batch_ = std::static_pointer_cast<DimBatch>(item->batch->shared_from_this());
    for (const auto& held : batch_->items())
        if (held.get() == item)
            item_ = held;
    if (!item_ || !pointOnPlane(ray, grabbed_)) {
        item_.reset();
        batch_.reset();
        return false;
    }
    pressX_ = x;
    pressY_ = y;
    original_ = item_->length();
    return true;
}

bool DimensionDrag::pointOnPlane(const VORN::Ray& ray, VORN::Vector3& point) const
{
    const VORN::Ray local = batch_->labels ? batch_->labels->toLocalRay(ray) : ray;
    // The plane through the dimension line, level with the plan.
    const VORN::Plane plane(VORN::Vector3::UNIT_Y, item_->start);
    const auto [hit, t] = local.intersects(plane);
    if (!hit)
        return false;
    point = local.getPoint(t);
    return true;
}

bool DimensionDrag::move(const VORN::Ray& ray, int x, int y)
{
    if (!item_)
        return false;
    // Both offsets must stay below the limit to wait, and moved_ holds until the item is let go:
    // coming back to the pressed pixel still drags.
    if (!moved_ && std::abs(x - pressX_) < kStartPixels && std::abs(y - pressY_) < kStartPixels)
        return true;
    moved_ = true;
    VORN::Vector3 point;
    if (!pointOnPlane(ray, point))
        return true;
    // The moving end follows the pointer along the dimension, in whole millimetres, and the
    // dimension never turns over.
    const float along = (point - grabbed_).dotProduct(item_->editDirection());
    float change = std::round(along * 1000.0f) / 1000.0f;
    // At least one millimetre remains: from 0.500, a pull of -0.700 becomes -0.499.
    if (original_ + change < 0.001f)
        change = 0.001f - original_;
    if (change != change_ || !item_->showingChange()) {
        change_ = change;
        item_->showLengthChange(change_);
    }
    return true;
}

bool DimensionDrag::release()
{
    if (!item_)
        return false;
    const bool changed = moved_;
    const float change = change_;
    // The locals keep item and batch alive through the call below; the members are cleared first,
    // so a cancel() reached from that call finds nothing held.
    const std::shared_ptr<DimItem> item = item_;
    const std::shared_ptr<DimBatch> batch = batch_;
    item_.reset();
    batch_.reset();
    moved_ = false;
    change_ = 0.0f;
    if (!changed)
        return false;
    if (change == 0.0f)
        item->endShownChange();
    else
        item->changeLength(change);
    return true;
}

void DimensionDrag::cancel()
{
    if (item_)
        item_->endShownChange();
    item_.reset();
    batch_.reset();
    moved_ = false;
    change_ = 0.0f;
}

}  // namespace zel
