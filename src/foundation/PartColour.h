// Colour of a render part from 8-bit components, each multiplied by the single-precision 1/255
// (so 199 becomes one unit in the last place above 199/255, as the palettes always stored it).
#pragma once

#include "vorn/core/Vector3.h"

namespace zel {

inline constexpr float kInverse255 = 1.0f / 255.0f;

constexpr VORN::Vector3 partColour(int r, int g, int b)
{
    return {float(r) * kInverse255, float(g) * kInverse255, float(b) * kInverse255};
}

}  // namespace zel
