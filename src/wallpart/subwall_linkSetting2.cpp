#include "wallpart/subwall_linkSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

void subwall_linkSetting2::load(Loader& /*loader*/, int32_t /*version*/) {}

void subwall_linkSetting2::save(ArchiveWriter& /*writer*/) const {}

bool subwall_linkSetting2::equals(const subwall_linkSetting2& /*other*/) const { return true; }

}  // namespace zel
