// The texts of bar schedule kinds (11 to 76): the short legend code printed at a bar group in a
// drawing and the name that heads the kind's row in a bar schedule.
#pragma once

#include "vorn/core/UTFString.h"

namespace zel {

// The kind's prefix followed by index + 1; the number alone for kinds without a prefix; kind 56
// (vent holes) its prefix alone.
VORN::UTFString rebarLegendCode(int kind, int index);
// The schedule name; plainMember false selects the edge-member or facing-wall form where a kind
// has one. Empty outside 11..76.
VORN::UTFString rebarScheduleName(int kind, bool plainMember);

}  // namespace zel
