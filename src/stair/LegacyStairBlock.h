// The stair settings block of files before version 464, which held the stair's and its
// flights' settings together, and its conversion into the two current records.
#pragma once

#include <cstdint>

#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"

namespace zel {

class Loader;

// Values the block does not contain keep these initial values and are converted like read ones.
struct LegacyStairRecord {
    zel::stairSetting stair;
    subStairSetting flight;
};

// Files up to version 404.
void readLegacyStairBlock(LegacyStairRecord& legacy, Loader& loader, int32_t version);
// Files from 405 to 463.
void readLegacyStairBlock405(LegacyStairRecord& legacy, Loader& loader, int32_t version);

stairSetting legacyToStairSetting(const LegacyStairRecord& legacy);
// Flight settings from the defaults with the block's flight values (and the edge-bar flag).
subStairSetting legacyToFlightSetting(const LegacyStairRecord& legacy);

}  // namespace zel
