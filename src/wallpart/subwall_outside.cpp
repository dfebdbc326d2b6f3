#include "wallpart/subwall_outside.h"

#include "wallpart/subwall_outsideSetting2.h"

namespace zel {

subwall_outside::subwall_outside()
{
    kind = kOutside;
    outsideSetting = std::make_shared<subwall_outsideSetting2>();
}

subwall_outside::~subwall_outside() = default;

void subwall_outside::save(ArchiveWriter& writer) const { subwall_base::save(writer); }

bool subwall_outside::load(Loader& loader, int32_t version) { return subwall_base::load(loader, version); }

void subwall_outside::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {ve, hor, re});
}

}  // namespace zel
