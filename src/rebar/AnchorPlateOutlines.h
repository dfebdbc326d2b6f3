// Prebuilt outlines of anchor plates, shared by every plate of the run: two per bar diameter of
// 8-40 mm for bar-end plates, one per record of the two 11-record catalogues, one per row of the
// square-plate size table and the fixed plate shape. Filled exactly once, by the first anchor plate.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "geometry/MultiLine.h"

namespace zel {

struct AnchorPlateOutlineStore {
    std::array<MultiLine, 66> barEnd;           // plate type 0: entries 2k, 2k + 1 for 8 + k mm
    std::array<MultiLine, 11> firstCatalogue;   // plate type 1, by catalogue index
    std::array<MultiLine, 11> secondCatalogue;  // plate type 2, by catalogue index
    std::array<MultiLine, 9> squarePlate;       // plate type 3, by size index
    MultiLine fixed;                            // plate type 4
};

// The store, filled by fill on the first call of the run. Every caller, on every thread, returns
// only once that fill has completed, so no plate ever reads a half-built store. Later calls
// ignore their fill. If fill throws, the next call tries again.
const AnchorPlateOutlineStore& anchorPlateOutlines(const std::function<void(AnchorPlateOutlineStore&)>& fill);

// Entry of the bar-end outlines for a bar of that radius (metres): k = the diameter in millimetres
// rounded half up, minus 8, kept within 0-32; a set variant flag takes 2k, a clear one 2k + 1.
// Example: a 8.5 mm bar with the flag clear -> 3.
int32_t anchorPlateBarEndIndex(float barRadius, bool variant);

}  // namespace zel
