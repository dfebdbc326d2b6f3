// The centre lines of plan wall sections: the wall thicknesses present among their parallel
// faces, the faces paired at those thicknesses, and the pairs joined into a line network with
// every line shortened by 0.01 at each end. Used by the GFC wall step and the wall split panel.
#pragma once

#include <memory>
#include <vector>

#include "geometry/PairCenterLine_DoublePrecission.h"

namespace zel {

class ElementSection;
class LineNetwork;

struct WallCentreLines {
    WallCentreLines();
    ~WallCentreLines();
    WallCentreLines(const WallCentreLines&) = delete;
    WallCentreLines& operator=(const WallCentreLines&) = delete;

    std::vector<float> thicknesses;                  // ascending, one per whole millimetre
    std::vector<PairCenterLine_DoublePrecission> records;  // the paired faces; the network points here
    std::unique_ptr<LineNetwork> network;            // its line list is the result, in order
};

// Thicknesses are distances d of faces of one direction group (half a degree, grid 0.0005) that
// overlap by more than 0.05, with 0.15 < d < 0.6 and d below the shorter face less 0.05; the
// first distance met for a whole millimetre is kept. No thickness (or no pair): no network
// lines. Outline and hole edges run from each vertex to its predecessor.
std::unique_ptr<WallCentreLines> buildWallCentreLines(const std::vector<const ElementSection*>& sections);

}  // namespace zel
