// The bar settings of a slab panel read back from the bars drawn on its sheet: which diameter
// groups form regular bar layers (by a histogram of their spacings) and which are additional
// bars, and the spacings and diameters that the panel's settings take from them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace zel {

struct rebarData2D;
class plateSetting;
class RebarData;
class SingleLine;

// Drawn bars by diameter key (whole millimetres), in ascending key order.
using DrawnBarGroups = std::map<int32_t, std::vector<rebarData2D*>>;

// Sorts each group by the across coordinate (across axis 0: x, 2: z) of the bars' first 3D
// points, scores its gap histogram and files it as regular or additional; with mergeSwitch 0,
// gaps of 300..400 mm count as missing bars of half that gap. At most two regular groups stay
// (the largest keys move to the additional ones). Returns the most frequent gap (mm) of the
// regular groups, 0 when none had two bars.
int32_t classifyBarGroups(const DrawnBarGroups& bars, int32_t mergeSwitch, int32_t acrossAxis, DrawnBarGroups& regular,
                          DrawnBarGroups& additional);
// The radius (m) of the regular group with the most bars (the first key on ties), 0 when none.
float dominantBarRadius(const DrawnBarGroups& regular);
// The setting takes the spacings (mm) and diameters (2 x radius) of both directions, exchanged
// when the panel's x axis runs along world z, each through the setting's own validated setter.
void applyDrawnBarSettings(plateSetting& setting, int32_t spacingX, int32_t spacingZ, float radiusX, float radiusZ,
                           bool panelTurned);
// Every edge of the outline (vertex i to the next, the last to the first) takes the end treatment
// that most bars ending on it share: a ray from a bar's middle along the bar that meets the edge
// counts the bar's extra end property, else one the other way its extra start property; pairs
// (type, value) are counted with values equal within 0.001 and the first most frequent is
// stored in the vertex that ends the edge, where the panel reads an edge's values (type in
// edgeFlags, value in edgeValue). Edges no bar meets keep theirs.
void assignEdgeEndTreatments(SingleLine& outline, const std::vector<const RebarData*>& bars);

}  // namespace zel
