// One counted row of a slab panel's reinforcement or embedded items (see
// subPlate::classifyRebarBatches): identical bar lines of one group, identical truss pieces, or
// cable boxes / water stops of one type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class RebarData;
class walkingReinforcement;

struct SubPlateRebarBatchClassify {
    // 1 X bottom bars (both groups), 2 Z bottom bars (both groups), 3 additional X bars, 4 plain
    // bars of the truss group, 5 additional Z bars, 6 region bars, 7 free bars, 8 [cc] bars,
    // 9 truss pieces, 10 cable boxes, 11 water stops.
    int32_t kind = 0;
    std::shared_ptr<RebarData> firstBar;
    std::shared_ptr<walkingReinforcement> truss;
    // Bar rows: line index of the first entry; truss rows: the path point starting the piece.
    int32_t detail = 0;
    int32_t count = 0;
    std::string name;
    // Bar rows: every (bar, line index) of the set; truss rows: (chord bar, -1) per piece.
    std::vector<std::pair<std::shared_ptr<RebarData>, int32_t>> members;
    // Truss rows: the path point (position, piece length) of every piece, copied.
    std::vector<std::pair<VORN::Vector3, float>> trussPieces;
};

using ClassifiedRows = std::vector<std::shared_ptr<SubPlateRebarBatchClassify>>;

}  // namespace zel
