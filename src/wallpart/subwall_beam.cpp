#include "wallpart/subwall_beam.h"

#include "wallpart/subwall_beamSetting2.h"

namespace zel {

subwall_beam::subwall_beam()
{
    kind = kBeam;
    setting = std::make_shared<subwall_beamSetting2>();
}

subwall_beam::~subwall_beam() = default;

void subwall_beam::save(ArchiveWriter& writer) const { subwall_base::save(writer); }

bool subwall_beam::load(Loader& loader, int32_t version) { return subwall_base::load(loader, version); }

void subwall_beam::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {bottomBars, topAndWaistBars, stirrups, extraStirrups, tieBars, extraBottomBars, extraWaistBars});
}

void subwall_beam::setPath(const std::shared_ptr<MultiLine>& path) { outline = path; }

}  // namespace zel
