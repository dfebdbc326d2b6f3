// Colours of the render parts of a beam, by entry number. Entries 0 and 7, and 5 and 9, hold
// equal colours but are separate entries.
#pragma once

#include <array>

#include "foundation/PartColour.h"

namespace zel {

inline constexpr std::array<VORN::Vector3, 10> BeamPartColours = {
    partColour(86, 86, 86),   partColour(199, 156, 46), partColour(100, 216, 155), partColour(107, 95, 125),
    partColour(172, 64, 167), partColour(36, 36, 36),   partColour(89, 105, 97),   partColour(86, 86, 86),
    partColour(87, 183, 81),  partColour(36, 36, 36)};

}  // namespace zel
