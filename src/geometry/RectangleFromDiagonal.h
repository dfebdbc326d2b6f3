// A plan rectangle from a first corner, the opposite corner and the direction of the first side.
#pragma once

#include <array>

#include "vorn/core/Vector2.h"

namespace zel {

// Corners in the order a, a + m·d, the opposite corner b, a + o·n (in plan x, z), where d is the
// unit direction turned towards b and n its normal on b's side. A direction of zero length gives
// a degenerate rectangle at a.
std::array<VORN::Vector2, 4> rectangleFromDiagonal(const VORN::Vector2& a, const VORN::Vector2& b,
                                                   const VORN::Vector2& direction);

}  // namespace zel
