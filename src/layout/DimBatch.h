// A model object holding a set of dimension items (the plan dimensions of a floor, the edit
// dimensions of a member) under one lock. This version keeps the items; drawing them comes with
// the dimension drawing code.
#pragma once

#include <memory>
#include <vector>

#include "model/BaseObject.h"

namespace zel {

class DimItem;

class DimBatch : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x200000;

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    // Destroys every item under the lock and marks the batch for redrawing.
    void clear();
    // A new item owned by `owner`, appended to the batch.
    std::shared_ptr<DimItem> createDimItem(const std::shared_ptr<BaseObject>& owner);
    // A copy of the item list taken under the lock.
    std::vector<std::shared_ptr<DimItem>> items() const;

private:
    std::vector<std::shared_ptr<DimItem>> items_;
};

}  // namespace zel
