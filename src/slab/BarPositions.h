// Bottom-bar positions of slab panels: the region-wide grid a panel asks its region for, the
// edge-zone shift of a position list, the nudges of the bar shift side and the alignment of the
// tips of bars extended beyond the panel edges.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/IntervalLists.h"
#include "vorn/core/Vector3.h"

namespace zel {

class RebarBatch;
class RebarData;
class plateSetting;
class subPlate;

// Bar positions for one panel (panel frame; only the coordinate across the bars counts) and
// whether they were laid out over the region's panels across later-pour joints.
struct BarPositions {
    std::vector<VORN::Vector3> points;
    bool acrossJoints = false;
};

// Result of shiftIntervalsTest for one direction: the shift (negative to the left) and whether
// the bar zones still meet a blocked zone after it.
struct IntervalShift {
    bool collides = false;
    float shift = 0;
};

// The smallest left and right shifts (5 mm steps) that move every bar zone off the blocked
// zones; both lists sorted by their start.
std::pair<IntervalShift, IntervalShift> shiftIntervalsTest(const IntervalList& blocked, const IntervalList& bars);

// Shifts the positions by centimetre steps towards the bar shift side (direction) when the grid
// was laid out across joints; the edge-bar extension types 2 and 3 move the end positions too.
// Only the X coordinates change.
void nudgeBarPositions(const plateSetting& s, BarPositions& grid, bool direction);

// Lines up the tips of the group's extended bars (barExtensionMark) whose tips lie close
// together, by the typical extra length of the panel's end lists, and empties those lists.
// alongX: the group's bars run along X.
void alignExtendedBarTips(subPlate& panel, RebarBatch* group, bool alongX);
// Start (tip 0) or end (tip 1) point of the bar in the panel frame.
VORN::Vector3 barTipPoint(int tip, const RebarData& bar);
// Moves that tip to the point (panel frame) when it lies more than 1 mm away, giving the bar
// the bend factor.
void moveBarTip(int tip, float bendFactor, RebarData& bar, const VORN::Vector3& point);

// The typical value of a list: the first value for fewer than three; otherwise the mean of the
// largest cluster of the sorted values, clustered by the step (largest - smallest) / count.
float typicalValue(std::vector<float> values);

}  // namespace zel
