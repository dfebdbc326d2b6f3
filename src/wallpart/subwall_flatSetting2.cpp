#include "wallpart/subwall_flatSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

void subwall_flatSetting2::load(Loader& /*loader*/, int32_t /*version*/) {}

void subwall_flatSetting2::save(ArchiveWriter& /*writer*/) const {}

bool subwall_flatSetting2::equals(const subwall_flatSetting2& /*other*/) const { return true; }

}  // namespace zel
