// Length factor of truss-bar geometry.
#pragma once

#include <cmath>

namespace zel {

// Single-precision square root of 2 (1.4142135), computed once at start-up.
inline const float SqrtTwo = std::sqrt(2.0f);

}  // namespace zel
