#include "wallpart/subwall_windowplate_base.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartRecordIO.h"

namespace zel {

subwall_windowplate_base::subwall_windowplate_base() = default;

subwall_windowplate_base::~subwall_windowplate_base() = default;

void subwall_windowplate_base::save(ArchiveWriter& w) const { saveBase(w); }

bool subwall_windowplate_base::load(Loader& l, int32_t version)
{
    loadBase(l, version);
    return true;
}

void subwall_windowplate_base::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {plateBatch1, plateBatch2, plateBatch3, plateBatch4});
}

VORN::Aabb subwall_windowplate_base::getPlateBox() const
{
    return VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, -size.z / 2), VORN::Vector3(size.x, size.y, size.z / 2));
}

}  // namespace zel
