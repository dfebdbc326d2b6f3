// Colours of the render parts of a prefabricated wall and its built-in items, by entry number.
#pragma once

#include <array>

#include "foundation/PartColour.h"

namespace zel {

inline constexpr std::array<VORN::Vector3, 12> WallPartColours = {
    partColour(86, 86, 86),   partColour(166, 76, 91),   partColour(248, 216, 33), partColour(0, 143, 205),
    partColour(172, 64, 167), partColour(89, 105, 97),   partColour(245, 90, 79),  partColour(87, 183, 81),
    partColour(107, 138, 189), partColour(36, 36, 36),   partColour(77, 98, 139),  partColour(50, 98, 150)};

}  // namespace zel
