#include "wallpart/subwall_flat.h"

#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"

namespace zel {

subwall_flat::subwall_flat()
{
    kind = kFlat;
    hoopSetting = std::make_shared<subwall_flatHoopSetting>();
    flatSetting = std::make_shared<subwall_flatSetting2>();
}

subwall_flat::~subwall_flat() = default;

void subwall_flat::save(ArchiveWriter& writer) const { subwall_base::save(writer); }

bool subwall_flat::load(Loader& loader, int32_t version) { return subwall_base::load(loader, version); }

void subwall_flat::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {ve, veb, vee, ho, hi, hoa, sh, sha, wk});
}

}  // namespace zel
