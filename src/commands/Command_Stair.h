// The command "Stair" (添加楼梯): places a precast stair in the current floor from the inner
// corner rectangle of the stairwell (two corners, or three points), sized, turned and placed
// from it: the longer side gives the length, the shorter the width.
#pragma once

#include <memory>
#include <vector>

#include "commands/Command_Rect.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class FloorLayer;
class Stair;

// The stair's frame from the rectangle's corners: origin, orientation, sizes and whether the
// start flight is flipped; false when a side is shorter than 0.5 m.
struct StairPlacement {
    VORN::Vector3 origin{0, 0, 0};
    VORN::Quaternion orientation;
    float length = 0;
    float width = 0;
    bool flipStartFlight = false;
};
bool stairPlacementFrom(const std::vector<VORN::Vector3>& corners, StairPlacement& out);

class Command_Stair final : public Command_Rect {
public:
    Command_Stair();
    // Completed: the stair is made (one undo step); in every case the rectangle input ends and
    // the selection is cleared.
    void end(bool completed) override;

    // The stair made by the last completed run (for the caller's inspection).
    std::weak_ptr<Stair> lastPlaced;

private:
    void placeStair();
};

}  // namespace zel
