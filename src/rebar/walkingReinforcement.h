// A truss bar. This version holds what selections read: the removed flag and the group that
// holds it.
#pragma once

#include <cstdint>

namespace zel {

class RebarBatch;

class walkingReinforcement {
public:
    virtual ~walkingReinforcement() = default;

    uint8_t removed = 0;
    RebarBatch* group = nullptr;  // not owned
};

}  // namespace zel
