// Corners of the unit square in the XY plane, in outline order; the edit command's rectangle
// marker joins them with straight edges.
#pragma once

#include <array>

#include "vorn/core/Vector3.h"

namespace zel {

inline constexpr std::array<VORN::Vector3, 4> UnitSquareCorners = {
    VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0, 0), VORN::Vector3(1, 1, 0), VORN::Vector3(0, 1, 0)};

}  // namespace zel
