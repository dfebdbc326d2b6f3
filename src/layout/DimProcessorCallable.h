// The callable position item's link to a scene dimension: a typed value of the dimension calls
// the bound model operation.
#pragma once

#include <algorithm>
#include <cmath>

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

template <typename Make>
void DimProcessor::appendInnerSegment(const VORN::Vector2& p1, const VORN::Vector2& p2, float avoidHalfWidth,
                                      float minSpan, Make&& make)
{
    ensureInnerRows();
    const bool horizontal = std::fabs(p2.x - p1.x) > std::fabs(p2.y - p1.y);
    // A horizontal segment gives its y to the vertical rows (axis 1).
    const int32_t across = horizontal ? 1 : 0;
    auto& rowAcross = innerRowSets[size_t(across)][size_t(currentInner_[size_t(across)])];
    const float alongLo = horizontal ? std::min(p1.x, p2.x) : std::min(p1.y, p2.y);
    const float alongHi = horizontal ? std::max(p1.x, p2.x) : std::max(p1.y, p2.y);
    const float c1 = horizontal ? p1.y : p1.x, c2 = horizontal ? p2.y : p2.x;
    auto add = [&](std::vector<ItemPtr>& list, float coordinate, float r0, float r1) {
        if (ItemPtr item = make(coordinate, r0, r1)) list.push_back(std::move(item));
    };
    auto& spansAcross = horizontal ? avoidByY : avoidByX;
    add(rowAcross, c1, alongLo, alongHi);
    if (avoidHalfWidth != 0) spansAcross.push_back({c1, avoidHalfWidth, alongLo, alongHi, 1});
    if (std::fabs(c2 - c1) > minSpan) {
        add(rowAcross, c2, alongLo, alongHi);
        const int32_t other = 1 - across;
        auto& rowOther = innerRowSets[size_t(other)][size_t(currentInner_[size_t(other)])];
        const float lo = std::min(c1, c2), hi = std::max(c1, c2);
        const float a1 = horizontal ? p1.x : p1.y, a2 = horizontal ? p2.x : p2.y;
        add(rowOther, a1, lo, hi);
        add(rowOther, a2, lo, hi);
        if (avoidHalfWidth != 0) {
            spansAcross.push_back({c2, avoidHalfWidth, alongLo, alongHi, 1});
            auto& spansOther = horizontal ? avoidByX : avoidByY;
            spansOther.push_back({a1, avoidHalfWidth, lo, hi, 1});
            spansOther.push_back({a2, avoidHalfWidth, lo, hi, 1});
        }
    }
}

template <typename F>
void DimProcessor::addOuterDimCallable(const F& call, int32_t side, const VORN::Vector2& p1, const VORN::Vector2& p2,
                                       float avoidHalfWidth, uint32_t flags)
{
    ItemPtr item;
    if (flags != 0) {
        item = std::make_shared<DimPositionItem_CallAble<F>>(call, 3);
        item->flags = flags | kCallableItemFlag;
    }
    appendOuter(side, p1, p2, avoidHalfWidth, item, item ? item->flags : 0, 0, false);
}

template <typename F>
void DimProcessor::addInnerPointDimCallable(const F& call, int32_t axis, const VORN::Vector2& point, float halfRange,
                                            float avoidSize, uint32_t flags, int32_t callSides)
{
    ItemPtr item;
    if (flags != 0) {
        item = std::make_shared<DimPositionItem_CallAble<F>>(call, callSides);
        item->flags = flags | kCallableItemFlag;
    }
    appendInnerPoint(axis, point, halfRange, avoidSize, item);
}

template <typename F>
void DimProcessor::addInnerDimCallable(const F& call, const VORN::Vector2& p1, const VORN::Vector2& p2,
                                       float avoidHalfWidth, uint32_t flags, int32_t callSides)
{
    appendInnerSegment(p1, p2, avoidHalfWidth, 4e-5f, [&](float coordinate, float r0, float r1) -> ItemPtr {
        if (flags == 0) return nullptr;
        auto item = std::make_shared<DimPositionItem_CallAble<F>>(call, callSides);
        item->coordinate = coordinate;
        item->rangeStart = r0;
        item->rangeEnd = r1;
        item->flags = flags | kCallableItemFlag;
        return item;
    });
}

}  // namespace zel
