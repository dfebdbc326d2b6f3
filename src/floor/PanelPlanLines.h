// The slab panel lines of a floor plan in world coordinates, as the plan drawing writes them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "geometry/SingleLine.h"

namespace zel {

// A plan line with the code written beside it ("XH" cable boxes, "ZSJ" water stops by default).
struct LabelledPlanLine {
    SingleLine line;
    std::string code;
};

struct PanelPlanLines {
    SingleLineList standardOutlines;
    // Outlines of TC panels of non-standard width.
    SingleLineList nonStandardOutlines;
    // Holes by the entry of their panel's outline, counted over the standard list and then on
    // through the non-standard list (a hole of the second non-standard entry of a plan with five
    // standard entries is filed under 6).
    std::map<int, SingleLineList> holes;
    std::vector<LabelledPlanLine> cableBoxLines;
    std::vector<LabelledPlanLine> waterStopLines;
};

class FloorLayer;

// FloorLayer::collectPanelDrawingLines as it was written first, every list grown line by line;
// kept as the reference the collection must match.
void collectPanelDrawingLinesGrowing(const FloorLayer& floor, PanelPlanLines& out);

}  // namespace zel
