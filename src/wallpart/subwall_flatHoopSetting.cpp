#include "wallpart/subwall_flatHoopSetting.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

void subwall_flatHoopSetting::load(Loader& /*loader*/, int32_t /*version*/) {}

void subwall_flatHoopSetting::save(ArchiveWriter& /*writer*/) const {}

bool subwall_flatHoopSetting::equals(const subwall_flatHoopSetting& /*other*/) const { return true; }

}  // namespace zel
