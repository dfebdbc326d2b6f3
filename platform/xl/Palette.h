// The default 56-colour palette of Excel workbooks (indexes 8..63).
#pragma once

#include <cstdint>

namespace xl {

// 0xRRGGBB of a palette index; -1 for an index outside 8..63 (automatic colour).
std::int32_t paletteRgb(int index);
// The palette index of an exact RGB value, or -1.
int paletteIndexOf(std::uint32_t rgb);

}  // namespace xl
