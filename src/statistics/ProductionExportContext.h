// What the production-platform export hands to the bill-of-materials overview of slab panels: the
// floor layers to export, in order, and the two hole options that the members' volume and weight
// computations take unchanged.
#pragma once

#include <vector>

namespace zel {

class FloorLayer;

class ProductionExportContext {
public:
    std::vector<FloorLayer*> floors;  // not owned; live for the call
    bool areaVolumeIncludeHole = false;  // volume of the outline alone, openings not deducted
    bool volumeExceptHole300 = false;    // deduct only openings of at least 0.3 m
};

}  // namespace zel
