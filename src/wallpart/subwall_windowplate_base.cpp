#include "wallpart/subwall_windowplate_base.h"


namespace zel {

subwall_windowplate_base::subwall_windowplate_base()
{
}

subwall_windowplate_base::~subwall_windowplate_base() = default;

void subwall_windowplate_base::save(ArchiveWriter& writer) const { subwall_base::save(writer); }

bool subwall_windowplate_base::load(Loader& loader, int32_t version) { return subwall_base::load(loader, version); }

void subwall_windowplate_base::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {plateBatch1, plateBatch2, plateBatch3, plateBatch4});
}

VORN::Aabb subwall_windowplate_base::getPlateBox() const { return VORN::Aabb(); }

}  // namespace zel
