// The wall's statistics record: the bar table rows, the boxes of its concrete layers and parts,
// the lines its sheet marks and dimensions, and one mesh of the whole wall. Filled on the
// application thread before a wall is drawn or exported; drawing code only reads it. Never saved.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "rebar/RebarGroupRecord.h"
#include "vorn/core/Vector3.h"

namespace zel {

class MoveableMesh;
class subwall_base;

// A vertical line at a bar mark (kind 1, 2, 4) or a full-height part mark (kind 8).
struct BarMarkLine {
    uint16_t kind = 0;
    VORN::Vector3 top = VORN::Vector3::ZERO, bottom = VORN::Vector3::ZERO;
};

struct WallStatistics {
    using Line = std::pair<VORN::Vector3, VORN::Vector3>;

    std::vector<RebarGroupRecord> barRows;
    bool hasOuterLeaf = false, hasInsulation = false, hasWindowPlates = false;
    VORN::Vector3 bodyMin = VORN::Vector3::ZERO, bodyMax = VORN::Vector3::ZERO;
    VORN::Vector3 insulationMin = VORN::Vector3::ZERO, insulationMax = VORN::Vector3::ZERO;
    VORN::Vector3 outerLeafMin = VORN::Vector3::ZERO, outerLeafMax = VORN::Vector3::ZERO;
    VORN::Vector3 overallMin = VORN::Vector3::ZERO, overallMax = VORN::Vector3::ZERO;
    VORN::Vector3 partsMin = VORN::Vector3::ZERO, partsMax = VORN::Vector3::ZERO;
    VORN::Vector3 bodyCentre = VORN::Vector3::ZERO;
    std::vector<Line> centreLines;
    std::vector<BarMarkLine> barMarkLines;
    std::vector<Line> heightMarkLines;
    std::vector<Line> edgeDimLines;
    std::vector<Line> solidDimLines;
    std::shared_ptr<MoveableMesh> combinedMesh;
    // The bar box of every part that carries bars, without and with the second sleeve group of
    // edge members (empty boxes: min above max); a part missing here is boxed when asked.
    struct PartBarBox {
        VORN::Vector3 min, max, minWithSecond, maxWithSecond;
    };
    std::map<const subwall_base*, PartBarBox> partBarBoxes;
};

}  // namespace zel
