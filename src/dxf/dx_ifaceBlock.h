// A block definition of a drawing with the entities it holds, in insertion order. The block owns
// its entities; the model space of a drawing is a block whose name is never written.
#pragma once

#include <vector>

#include "dxfrw/DRW_Entities.h"

namespace zel {

class dx_ifaceBlock : public DRW_Block {
public:
    dx_ifaceBlock() = default;
    explicit dx_ifaceBlock(const DRW_Block& record) : DRW_Block(record) {}
    dx_ifaceBlock(const dx_ifaceBlock&) = delete;
    dx_ifaceBlock& operator=(const dx_ifaceBlock&) = delete;
    ~dx_ifaceBlock() override;

    std::vector<DRW_Entity*> entities;
    // The hatches among the entities that the drawing document made while the block was open on
    // the thread drawing it, for the save to complete; owned as entities, not through this list.
    std::vector<DRW_Hatch*> hatches;
};

}  // namespace zel
