// Whether a part of a wall is there: set, and not removed.
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

inline bool isLivePart(const subwall_base* part) { return part && !part->isRemoved(); }

}  // namespace zel
