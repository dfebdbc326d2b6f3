// A group of bars of one member. This version is the model object with its per-object type
// flag; the bars, their layout and drawing come with the reinforcement code.
#pragma once

#include "model/BaseObject.h"

namespace zel {

class RebarBatch : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x2;

    const uint32_t& getTypeFlag() const override { return typeFlag; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    uint32_t typeFlag = kTypeFlag;  // kept per object
};

}  // namespace zel
