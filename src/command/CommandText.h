// Texts the commands print: points in the plan convention of the console.
#pragma once

#include <string>

#include "vorn/core/Vector3.h"

namespace zel {

// "X=%.0f , Y=%.0f , Z=%.0f" with plan X = x·1000, plan Y = -z·1000, Z = y·1000.
std::string formatPlanPoint(const VORN::Vector3& point);
// "%.0f" of the value (never "-0").
std::string formatWhole(double value);

}  // namespace zel
