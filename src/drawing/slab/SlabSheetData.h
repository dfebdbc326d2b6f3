// What one slab panel sheet draws from, prepared on the application thread before the sheet's
// stages start and owned by the sheet: the drawing never reads these from the panel, nor writes
// them into it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "slab/PanelRebarRow.h"

namespace zel {

class BaseObject;

struct SlabSheetData {
    // The panel's bar-schedule rows (subPlate::rebarStatistics).
    std::vector<PanelRebarRow> statistics;
    // The panel's drawing orientation that goes with the rows.
    PanelDrawingFrame frame;
    // Box of the outline in the plan view: minimum x, maximum y, maximum x, minimum y (metres).
    std::array<float, 4> outlineBox{0, 0, 0, 0};
    // The identical panels of the sheet; the first is the panel that draws.
    std::vector<BaseObject*> group;
    // The slab sheet switches (tables 0-5, location plan, title texts, axonometric view, the
    // electrical and plumbing view, mould number) as the export found them.
    std::array<uint8_t, 13> switches{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The lowest character height (table block units) a table text may take before it is broken
    // into lines instead: what prints 1.875 mm on paper. 0 keeps every text on its lines.
    float tableTextMinimum = 0;
};

}  // namespace zel
