// Which parts of a slab panel an edit is about to change: the panel's undo record keeps exactly
// those parts (and asks for the rebuild steps that follow from them) on undo and redo.
#pragma once

#include <cstdint>

namespace zel {

struct PanelUndoScope {
    uint8_t placement = 0;          // mesh thickness and position
    uint8_t trusses = 0;            // truss bars and their auxiliary bars (and the X bottom bars)
    uint8_t xBottomBars = 0;        // X bottom bars and their companion group
    uint8_t zBottomBars = 0;        // Z bottom bars and their companion group
    uint8_t openingBars = 0;        // opening bars along X and Z
    uint8_t outline = 0;            // the outline (hole rectangles rebuilt from it)
    uint8_t finishPass = 0;         // asks for the bar-height pass
    uint8_t refresh = 0;            // asks for a render refresh
    uint8_t liftingDirty = 0;       // asks for the lifting bars to be laid out again
    uint8_t trussLiftPoints = 0;    // lifting points on the truss bars
    uint8_t liftingBars = 0;        // lifting reinforcement
    uint8_t ccBars = 0;             // column bars
    uint8_t edgeStiffenerBars = 0;  // stiffeners drawn between two picked points
    uint8_t liftPointBars = 0;      // bars at the lifting points and the panel's linked objects
    uint8_t regionBars = 0;         // bars from the region's line pairs
    uint8_t regionSetting = 0;      // read by the region's records only: the region's settings
    uint8_t spacerPads = 0;         // asks for the spacer pads to be laid out again
};

// Placing or changing an opening: the outline and every bar group laid around openings.
inline constexpr PanelUndoScope kOpeningEditScope{
    .trusses = 1, .xBottomBars = 1, .zBottomBars = 1, .openingBars = 1, .outline = 1};
// Placing a cable box or a water stop: the outline and the bottom bars it may move.
inline constexpr PanelUndoScope kItemPlacementScope{.xBottomBars = 1, .zBottomBars = 1, .outline = 1};

}  // namespace zel
