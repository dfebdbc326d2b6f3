// The panel's part in bar avoidance: undo of its main bar groups' bars.
#include "model/RebarStateUndo.h"
#include "rebar/RebarBatch.h"
#include "slab/subPlate.h"

namespace zel {

void subPlate::recordStateUndo(UndoBase*& group, uint32_t changeFlag)
{
    std::vector<RebarBatch*> groups;
    for (const auto& child : getChildren())
        if (auto* g = dynamic_cast<RebarBatch*>(child.get()); g && !g->isRemoved())
            groups.push_back(g);
    std::vector<RebarBatch*> chosen;
    if ((changeFlag & 0x10000) && !groups.empty())
        chosen.push_back(groups[0]);
    if ((changeFlag & 0x1000000) && groups.size() > 1)
        chosen.push_back(groups[1]);
    if (!chosen.empty())
        UndoBase::group(group, RebarStateUndo::ofGroups(chosen));
}

}  // namespace zel
