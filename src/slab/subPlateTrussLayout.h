// Truss layout arithmetic of slab panels: spacings on the 10 mm grid, the position rules of the
// rule-based layout, crossings of a segment with an outline loop, and truss positions.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/SingleLine.h"
#include "vorn/core/Vector3.h"

namespace zel {

// A truss position across a panel and whether it lies in a blocked zone.
struct TrussPosition {
    float position = 0;
    bool blocked = false;
};

// One crossing of a line with an outline loop and a copy of the vertex that ends the crossed edge
// (with its end treatment).
struct OutlineCrossing {
    VORN::Vector3 point;
    SingleLine::Vertex vertex;
};

// Divides a span into n spacings on a 10 mm grid: (regular, special). With `remainder` given, an
// odd millimetre digit of the span is handed out there and left out of the spacings.
std::pair<float, float> splitSpanIntoSpacings(float span, int32_t n, int32_t* remainder = nullptr);

// Where the line through p along the unit direction d meets the segment a-b (plan; tolerance t
// along the segment): false when it misses or runs parallel.
bool lineHitSegment(const VORN::Vector3& p, const VORN::Vector3& d, const VORN::Vector3& a, const VORN::Vector3& b,
                    float t, VORN::Vector3& hit);

// The points where the segment a-b meets the edges of the loop (tolerance 0.001); true with two
// or more.
bool segmentCrossings(const SingleLine& loop, const VORN::Vector3& a, const VORN::Vector3& b,
                      std::vector<VORN::Vector3>& out);
// The number of loop edges the segment a-b crosses.
int32_t countSegmentCrossings(const SingleLine& loop, const VORN::Vector3& a, const VORN::Vector3& b);

// Crossings of the line through a along (b - a) with every edge of the loop.
std::vector<OutlineCrossing> outlineCrossings(const SingleLine& loop, const VORN::Vector3& a, const VORN::Vector3& b);
// As outlineCrossings; with three or more, sorted along the axis keeping the first, the last and
// those not on pass-through edges (0x400).
std::vector<OutlineCrossing> outlineCrossingsSorted(const SingleLine& loop, const VORN::Vector3& a,
                                                    const VORN::Vector3& b, bool alongZ);

// Position rules of the rule-based truss layout over the width w (positions from 0).
// Even spacing with the edge margin m.
std::vector<float> trussRuleEvenSpacing(float w, float m);
// Positions within the allowed ranges, margins u (least) and t (most); `fixedEnd` takes the end
// pair from the ranges at the first truss when the two ends share no range.
std::vector<float> trussRuleWithRanges(float w, const std::vector<std::pair<float, float>>& ranges, float u, float t,
                                       bool fixedEnd);

// Blocked zones [lo, hi), sorted and merged.
struct BlockedZones {
    std::vector<std::pair<float, float>> zones;
    void add(float lo, float hi) { zones.emplace_back(lo, hi); }
    // Sorts by lo and merges overlapping zones.
    void normalise();
    bool isBlocked(float y) const;
    // The smallest 10 mm step (up within `up`, down within `down`) that frees x; (0, false) when
    // none; the upward one on a tie.
    std::pair<float, bool> nearestFreeShift(const TrussPosition& x, float up, float down) const;
};

}  // namespace zel
