// Bar-position rules shared by the wall bodies and edge members: guarded distributions, the edge
// member's counted rows, the wall body's staggered and zoned rows, the top-end treatment of
// vertical bars and the shape of a straight bar.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/MultiLine.h"
#include "rebar/RebarData.h"

namespace zel {

class subwall_mainSetting;

// Largest number of bars one row or one count may ask for; more is taken as a broken value.
inline constexpr int32_t kMaxBarsPerRow = 10000;

// distributeBarPositions over [a, b], refused (empty list and a console error) when the spacing
// is not finite or at most 1e-4, or the row would hold more than kMaxBarsPerRow bars.
std::vector<float> guardedBarPositions(float a, float b, float spacing, int mode, float ratio);
// A count read from a file or typed: true when it lies in 0..kMaxBarsPerRow; else a console
// error and false.
bool usableBarCount(int64_t count);

// The edge member's counted row: from m1 at spacing s up to the far margin m2 (one position when
// none fits), one more position beyond the end when the row holds fewer than three and the
// neighbouring body is longer than the extension limit (neighbourLength < 0: no neighbour), and
// mirrored (x' = length - x) when counted from the far end. Empty for a broken spacing.
std::vector<float> edgeMemberRowPositions(float length, float m1, float m2, float s, float extensionLimit,
                                          float neighbourLength, bool fromFarEnd);

// The staggered row of a wall body (types 0 and 2) before placing: start and end of the row,
// the members beside the body, the end inset rules.
struct StaggeredRowInput {
    float length = 0, start = 0, end = 0, spacing = 0;
    bool hasPrevious = false, hasNext = false, createBrandRebar = false;
    float edgeSpaceMin = 0, edgeSpaceMax = 0;
};
std::vector<float> staggeredRowPositions(const StaggeredRowInput& in);
// Bold slots per position (face 0, face 1) for the anchor-device spacing k.
std::vector<std::array<bool, 2>> boldSlotPattern(size_t positions, int32_t aPSpan);

// The zoned row of a wall body (types 1 and 3): zone (bold) and middle (normal) positions, each
// sorted ascending.
struct ZonedRowInput {
    float length = 0, spacing = 0, zoneSpacing = 0, bandMargin = 0;
    bool hasPrevious = false, hasNext = false;
    float previousOffset = 0, nextOffset = 0;
    bool zoneLeft = false, zoneRight = false;
    int32_t zoneCountLeft = 0, zoneCountRight = 0;
    bool trussWall = false;  // fixed first gap in the middle
};
struct ZonedRow {
    std::vector<float> zone, middle;
};
ZonedRow zonedRowPositions(const ZonedRowInput& in);

// Truss positions of a truss composite wall: about the centre c, at least l from both ends
// (c - l is the usable half-span), at spacing s, outside the closed spans (ends included); the
// centred or the staggered pattern, whichever has fewer positions (the centred one on a tie).
std::vector<float> trussBarPositions(float c, float l, float s, const std::vector<std::pair<float, float>>& closed);

// Top hook of a vertical bar on a top-floor wall: the end property becomes a hook (type 3)
// keeping its first value, with the hook length of the wall's top-floor anchorage and the given
// direction sign along z.
void applyTopHook(RebarData::EndPointProperty& end, const subwall_mainSetting& main, float barRadius, float zSign);

// The shape of a straight bar along y from y0 to y1, at x = z = 0.
MultiLine straightBarShape(float y0, float y1);

}  // namespace zel
