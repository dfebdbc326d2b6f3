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

}  // namespace zel
