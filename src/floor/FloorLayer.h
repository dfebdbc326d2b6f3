// A building floor: the owner of the components standing on it. This version is the object
// with its type flag, floor number and recognised-component store; the floor's data and
// operations come with the floor code.
#pragma once

#include <memory>

#include "model/BaseObject.h"

namespace zel {

class BPCSearch;

class FloorLayer : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x10;

    FloorLayer();
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    int32_t floorId = 0;
    int32_t storeyCount = 1;
    float storeyHeight = 3.0f;
    std::shared_ptr<BPCSearch> search;
};

// The recognised-component store of a floor layer object (null for other objects).
BPCSearch* floorSearchOf(BaseObject& object);

}  // namespace zel
