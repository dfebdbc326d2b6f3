// The two colours a highlighted line is drawn in (picked segments), as RGB floats 0..1. The
// colour tables fill them at start; these are the values until then.
#pragma once

#include <array>

namespace zel {

inline std::array<std::array<float, 3>, 2> lineHighlightColours = {{{1.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.0f}}};

}  // namespace zel
