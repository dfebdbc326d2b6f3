// Colours of the render parts of a column, by entry number.
#pragma once

#include <array>

#include "foundation/PartColour.h"

namespace zel {

inline constexpr std::array<VORN::Vector3, 10> ColumnPartColours = {
    partColour(86, 86, 86),    partColour(199, 156, 46), partColour(33, 194, 46), partColour(0, 143, 205),
    partColour(180, 100, 180), partColour(107, 95, 125), partColour(92, 79, 112), partColour(89, 105, 97),
    partColour(245, 90, 79),   partColour(87, 183, 81)};

}  // namespace zel
