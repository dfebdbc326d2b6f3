// Cranking bars around the bars of a neighbouring part: a cranked bar leaves its line, runs past
// the crossing bars at a depth that clears them and returns at a slope of 1 in 6.
#pragma once

#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class RebarBatch;
class SingleLine;

// One straight piece of a crossing bar: its radius and its upper and lower points (upper = the
// larger y), in the frame of the bars being cranked.
struct CrossingSegment {
    float radius = 0;
    VORN::Vector3 upper = VORN::Vector3::ZERO, lower = VORN::Vector3::ZERO;
};

// One segment per straight piece of every live bar of the batch (hoops and bars without shape
// left out), moved by `shift`.
void collectCrossingSegments(const RebarBatch* batch, const VORN::Vector3& shift, std::vector<CrossingSegment>& out);
// As collectCrossingSegments, except that a hoop gives the two legs across its second side.
void collectBeamCrossingSegments(const RebarBatch* batch, const VORN::Vector3& shift,
                                 std::vector<CrossingSegment>& out);

// Cranks a horizontal bar's line (points plus `offset`) around the crossing segments; the line
// keeps its frame and its ends along x. The whole cranked path keeps the sum of the radii from
// every crossing segment, bars it only comes near at its new depth or on a ramp included, and no
// ramp is steeper than 1 in 6 (two ramps that meet join at their crest). False, with the line
// unchanged, when nothing crosses at the bar's own depth.
bool crankHorizontalLine(SingleLine& line, const VORN::Vector3& offset, float radius,
                         const std::vector<CrossingSegment>& segments);
// Cranks the first crossed vertical piece of a vertical bar's line around the crossing segments.
bool crankVerticalLine(SingleLine& line, const VORN::Vector3& offset, float radius,
                       const std::vector<CrossingSegment>& segments);

}  // namespace zel
