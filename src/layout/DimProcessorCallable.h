// The callable position item's link to a scene dimension: a typed value of the dimension calls
// the bound model operation.
#pragma once

#include "layout/DimItem.h"
#include "layout/DimProcessor.h"

namespace zel {

template <typename F>
void DimProcessor::DimPositionItem_CallAble<F>::attachToDimItem(const std::shared_ptr<DimItem>& item)
{
    if (!item) return;
    std::shared_ptr<EventMaintainer> keep;
    EventMaintainer* maintainer = item->maintainer(keep);
    if (!maintainer) return;
    F callable = callable_;
    maintainer->addHandler(item.get(), DimItem::kDimChangedEvent,
                           makeDimChangedEvent(DimItem::kDimChangedEvent,
                                               [callable](float len, const VORN::Vector3& dir, EventSponor* sender) mutable {
                                                   callable(len, dir, sender);
                                               }));
}

template <typename F>
void DimProcessor::addInnerDimCallable(F call, const VORN::Vector2& p1, const VORN::Vector2& p2, float avoidHalfWidth,
                                       uint32_t flags, int32_t callSides)
{
    addInnerDim(p1, p2, avoidHalfWidth, flags == 0 ? 0 : flags | 0x100u,
                [&call, callSides]() -> ItemPtr { return std::make_shared<DimPositionItem_CallAble<F>>(call, callSides); });
}

template <typename F>
void DimProcessor::addOuterDimCallable(F call, int32_t side, const VORN::Vector2& p1, const VORN::Vector2& p2,
                                       float avoidHalfWidth, uint32_t flags)
{
    auto item = std::make_shared<DimPositionItem_CallAble<F>>(std::move(call), 3);
    item->flags = flags | 0x100u;
    const float tolerance = mergeTolerance;
    mergeTolerance = -1.0f;
    addOuterDim(side, p1, p2, avoidHalfWidth, item);
    mergeTolerance = tolerance;
}

template <typename F>
void DimProcessor::addInnerPointDimCallable(F call, int32_t axis, const VORN::Vector2& point, float halfRange,
                                            float avoidSize, uint32_t flags, int32_t callSides)
{
    auto item = std::make_shared<DimPositionItem_CallAble<F>>(std::move(call), callSides);
    item->flags = flags | 0x100u;
    addInnerPointDim(axis, point, halfRange, avoidSize, item);
}

}  // namespace zel
