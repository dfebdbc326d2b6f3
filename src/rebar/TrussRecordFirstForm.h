// The truss bar record read field by field through the loader calls, and boundTrussPath building
// the runs it keeps in a new list: the forms walkingReinforcement::load and boundTrussPath had
// before they decoded the record in place and kept the runs in place. Kept as the reference the
// others are checked against; groups whose readBarsInBlocks is off read their truss bars so.
#pragma once

#include <cstdint>

#include "rebar/walkingReinforcement.h"

namespace zel {

bool loadTrussRecordFirstForm(walkingReinforcement& truss, Loader& loader, int32_t version);
bool boundTrussPathFirstForm(TrussPath& path, float& room);

}  // namespace zel
