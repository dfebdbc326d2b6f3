// A stair of a floor: flights and platforms as children. This version is the member as the
// floor holds it; flights, platforms and the stair record come with the stair code.
#pragma once

#include <vector>

#include "model/BaseObject.h"

namespace zel {

class Stair : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x100;
    static constexpr uint32_t kPartTypeFlag = 0x400;  // flights and platforms

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    // The live child flights (type 0x400, kind parameter 1) appended to the list, hidden ones
    // skipped; in child order unless sorted by name is asked for.
    void collectFlights(std::vector<BaseObject*>& out, bool sorted) const;
};

}  // namespace zel
