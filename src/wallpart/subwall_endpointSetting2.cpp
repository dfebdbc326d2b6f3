#include "wallpart/subwall_endpointSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

void subwall_endpointSetting2::load(Loader& /*loader*/, int32_t /*version*/) {}

void subwall_endpointSetting2::save(ArchiveWriter& /*writer*/) const {}

bool subwall_endpointSetting2::equals(const subwall_endpointSetting2& /*other*/) const { return true; }

}  // namespace zel
