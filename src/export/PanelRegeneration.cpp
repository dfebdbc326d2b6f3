#include "export/PanelRegeneration.h"

#include "model/ObjectManager.h"
#include "slab/Plate.h"

namespace zel {

int regeneratePanelsBySetting(BuildingRecord& /*building*/, const std::vector<std::shared_ptr<Plate>>& regions,
                              int strategy)
{
    if (strategy < 0 || strategy > 3)
        return kNothingToRegenerate;
    if (regions.empty())
        return kPanelsRegenerated;
    bool any = false;
    for (const auto& region : regions) {
        if (!region || region->isRemoved())
            continue;
        region->reanchorSplitData();
        region->markSplitDisplayDirty();
        region->markChildrenDirty();
        any = true;
    }
    return any ? kPanelsRegenerated : kNothingToRegenerate;
}

}  // namespace zel
