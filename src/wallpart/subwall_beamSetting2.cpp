#include "wallpart/subwall_beamSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

void subwall_beamSetting2::load(Loader& /*loader*/, int32_t /*version*/) {}

void subwall_beamSetting2::save(ArchiveWriter& /*writer*/) const {}

bool subwall_beamSetting2::equals(const subwall_beamSetting2& /*other*/) const { return true; }

}  // namespace zel
