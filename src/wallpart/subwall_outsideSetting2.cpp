#include "wallpart/subwall_outsideSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

void subwall_outsideSetting2::load(Loader& /*loader*/, int32_t /*version*/) {}

void subwall_outsideSetting2::save(ArchiveWriter& /*writer*/) const {}

bool subwall_outsideSetting2::equals(const subwall_outsideSetting2& /*other*/) const { return true; }

}  // namespace zel
