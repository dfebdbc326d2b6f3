// What a slab panel or region edit is about to change: one byte per part of the panel whose
// undo records are kept before the edit (all clear unless the caller sets them).
#pragma once

#include <cstdint>

namespace zel {

struct PanelUndoScope {
    uint8_t placement = 0;           // mesh thickness and position
    uint8_t trusses = 0;             // trusses and trussAuxBars
    uint8_t xBottomBars = 0;         // rxBars and rxcBars
    uint8_t zBottomBars = 0;         // rzBars and rzcBars
    uint8_t openingBars = 0;         // cxBars and czBars
    uint8_t outline = 0;             // the outline (holes rebuilt from it)
    uint8_t finishPass = 0;          // asks for the final bar-height pass
    uint8_t refresh = 0;             // asks for a render refresh
    uint8_t liftingDirty = 0;        // asks for the lifting bars again
    uint8_t trussLiftPoints = 0;     // lifting points on the truss bars
    uint8_t liftingBars = 0;         // liftingBars
    uint8_t ccBars = 0;              // ccBars
    uint8_t edgeStiffenerBars = 0;   // edgeStiffenerBars
    uint8_t liftPointBars = 0;       // liftPointBars and the linked objects
    uint8_t regionBars = 0;          // regionBars
    uint8_t regionSetting = 0;       // the region's settings in force (region records only)
    uint8_t spacerPads = 0;          // asks for the spacer pads again
};

}  // namespace zel
