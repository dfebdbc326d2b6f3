// Base of every item the clash check tests: bars, anchor plates and truss bars. Always owned by a
// shared pointer, so an item can hand out shared or weak links to itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class ConflicData_Base;

// One clash found by the clash check: the other item, the line concerned and the clash point.
struct ClashEntry {
    std::weak_ptr<ConflicData_Base> other;
    int32_t lineIndex = -1;
    VORN::Vector3 point = VORN::Vector3::ZERO;
};

class ConflicData_Base : public std::enable_shared_from_this<ConflicData_Base> {
public:
    // Kind values of the items that are not bars.
    static constexpr int32_t kTrussKind = 2;
    static constexpr int32_t kPlateKind = 4;

    explicit ConflicData_Base(int32_t kind) : kindFlag(kind) {}
    virtual ~ConflicData_Base() = default;

    virtual void markOwnerDirty() {}

    std::vector<ClashEntry> clashEntries;
    int32_t kindFlag = 0;
};

}  // namespace zel
