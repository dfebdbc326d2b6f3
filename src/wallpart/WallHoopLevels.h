// Hoop levels of wall bodies and edge members, the plan box of a bar group, the placing of a run
// of hoops at a list of levels and the preparing of a part's hoop group.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class RebarBatch;
class RebarData;
class subwall_base;
class subwall_flatHoopSetting;

// The six level lists of a part with grout sleeves: A mid levels above the enhanced sleeve zone,
// B main levels in the beam zone and mid levels within the enhanced sleeve zone, C main levels
// from the sleeve top up to the beam zone, D main levels below the sleeve top, E mid levels below
// the sleeve top, F the optional level at the sleeve-top offset.
struct SplitHoopLevels {
    std::vector<float> A, B, C, D, E, F;
};
SplitHoopLevels splitHoopLevels(float H, float beamHeight, float sleeveTop, const subwall_flatHoopSetting& s);

// Levels, mid levels and extension levels.
struct HoopLevelLists {
    std::vector<float> levels, mid, extension;
};
HoopLevelLists plainHoopLevels(float H, float extension, const subwall_flatHoopSetting& s);
HoopLevelLists zonedHoopLevels(float H, float extension, const subwall_flatHoopSetting& s);

// Plan box of a group: x from left to right, z from bottom to top; grow = the last counted bar's
// radius plus the margin. All zero without bars.
struct PlanBox {
    float left = 0, top = 0, right = 0, bottom = 0, grow = 0;
};
PlanBox barGroupPlanBox(const RebarBatch* group, float margin);

// Sets hoops bars[first ...] at the levels around the box (axis 1 the hoop's normal, axis 2 the
// direction of its second side). The caller prepares the hoops.
void placeHoopRun(float radius, const std::vector<float>& levels, const PlanBox& box,
                  const std::vector<std::shared_ptr<RebarData>>& bars, size_t first, int32_t shapeType,
                  const VORN::Vector3& axis1, const VORN::Vector3& axis2, float endValue);

// The part's hoop group (colour 4) made ready for `count` hoops, and its first `count` live
// hoops; an unusable count (see usableBarCount) makes the group empty.
std::vector<std::shared_ptr<RebarData>> preparedHoops(subwall_base& part, RebarBatch*& slot, size_t count);

}  // namespace zel
