#include "layout/DimBatch.h"

#include <mutex>

#include "layout/DimItem.h"

namespace zel {

const uint32_t& DimBatch::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void DimBatch::clear()
{
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        items_.clear();
    }
    markRenderDataDirty();
}

std::shared_ptr<DimItem> DimBatch::createDimItem(const std::shared_ptr<BaseObject>& owner)
{
    auto item = std::make_shared<DimItem>();
    item->owner = owner;
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    items_.push_back(item);
    return item;
}

std::vector<std::shared_ptr<DimItem>> DimBatch::items() const
{
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    return items_;
}

}  // namespace zel
