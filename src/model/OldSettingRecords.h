// Readers of the column and hoop setting records that archives of versions 188-327 carry; the
// records are read past and dropped.
#pragma once

#include <cstdint>

namespace zel {

class Loader;

// Each reads one record by the archive version and discards it; LoaderError when short.
void readOldColumnSettingRecord(Loader& loader, int32_t version);
void readOldHoopSettingRecord(Loader& loader, int32_t version);

}  // namespace zel
