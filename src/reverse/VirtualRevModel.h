// A member rebuilt from a drawing by the reverse modelling, as a slab region holds it among its
// children. This form keeps its object record only; the reverse modelling gives it its contents.
#pragma once

#include <cstdint>
#include <memory>

#include "model/BaseObject.h"

namespace zel {

class TabPhaseResoult;

class VirtualRevModel : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x40;

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    // Type flag of the member kind the model stands for (0x100000 a slab panel) and the table data
    // of its drawing (may be absent).
    uint32_t memberType = 0;
    std::shared_ptr<TabPhaseResoult> record;
};

}  // namespace zel
