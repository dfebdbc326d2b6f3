// Where an item placed on a column face sits in the column's frame.
#pragma once

#include <cstdint>

#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Column2;

// The point of an item at `position` (x along the face, y up) on face 1 (-x), 2 (+z), 4 (+x) or
// 8 (-z) of the column's section, in the column's frame: on faces 1 and 4 (-/+ X/2, y, x), on
// faces 8 and 2 (x, y, -/+ Z/2), X and Z being the section sizes of the column's drawing
// setting. Without a drawing setting the sizes count as 0; another face gives (x, y, 0).
VORN::Vector3 columnFacePoint(const Column2& column, const VORN::Vector2& position, int32_t face);

}  // namespace zel
