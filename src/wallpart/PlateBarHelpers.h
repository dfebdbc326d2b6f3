// Small bar-laying helpers shared by the bay-window plates and the outer facing: their groups are
// plain children emptied for every run, and their bars are built point by point.
#pragma once

#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class RebarBatch;
class RebarData;

// One point of a bar's line with the arc value of the edge that ends there.
struct BarPoint {
    VORN::Vector3 p;
    float arc = 0.0f;
};

// The slot's group, made when missing (child of the part, layer 19, query bit 0x04000000 under
// the two top bits), then emptied.
RebarBatch* ensureClearedBatch(BaseObject& part, RebarBatch*& slot);
// A plain bar of the given diameter whose shape is one open line through the points.
RebarData* addPlainBar(RebarBatch& batch, float diameter, const std::vector<BarPoint>& points);
// When the last intermediate position lies closer than 0.1 to the end position, every position
// moves away from the end by (g + 0.2) / 2 - g (g the remaining gap), so that the remainder is
// shared by the first and the last gap. `downward` for lists that run towards smaller values.
void evenLastGap(std::vector<float>& positions, float end, bool downward = false);

}  // namespace zel
