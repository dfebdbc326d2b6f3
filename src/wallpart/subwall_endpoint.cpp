#include "wallpart/subwall_endpoint.h"

#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"

namespace zel {

subwall_endpoint::subwall_endpoint()
{
    kind = kEndpoint;
    setting = std::make_shared<subwall_endpointSetting2>();
    hoopSetting = std::make_shared<subwall_flatHoopSetting>();
}

subwall_endpoint::~subwall_endpoint() = default;

void subwall_endpoint::save(ArchiveWriter& writer) const { subwall_base::save(writer); }

bool subwall_endpoint::load(Loader& loader, int32_t version) { return subwall_base::load(loader, version); }

void subwall_endpoint::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {verticalBars, anchorBars, edgeBars, outerHoops, upperHoops, sleeveHoops, hoopTies, sleeveTies});
}

void subwall_endpoint::makeStateUndo(std::shared_ptr<UndoBase>& /*group*/, uint64_t /*changeMask*/) {}

}  // namespace zel
