#include "wallpart/subwall_link_base.h"

#include "wallpart/subwall_linkSetting2.h"

namespace zel {

subwall_link_base::subwall_link_base()
{
    linkSetting = std::make_shared<subwall_linkSetting2>();
}

subwall_link_base::~subwall_link_base() = default;

void subwall_link_base::save(ArchiveWriter& writer) const { subwall_base::save(writer); }

bool subwall_link_base::load(Loader& loader, int32_t version) { return subwall_base::load(loader, version); }

void subwall_link_base::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {verticalBars, bottomBars, horizontalBars, conBars, conRoundBars, shroudBars});
}

}  // namespace zel
