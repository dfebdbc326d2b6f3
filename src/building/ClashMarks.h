// Clash marks of the shown floor: one red cross per pair of clashing reinforcement items.
#pragma once

#include "building/Verification.h"

namespace zel {

class ConflicData_Base;

// Adds the clash records of a bar, truss bar or anchor plate to the map.
void collectClashPoints(ClashPointMap& map, const ConflicData_Base& item);

// Name of the datablock the clash marks are drawn with.
inline constexpr const char* kClashMarkDatablock = "captureMarkdb";

}  // namespace zel
