// The number-box edits of the wall settings panel without the panel: a committed text of one box
// becomes the field's value, the field's bounded setter goes to the writer of its record, and
// the boxes split by wall kind, the widened extra-anchor boxes, the shared lifting box, the brace
// count with the walls' least precast height and the mould name follow their own rules.
#pragma once

#include <string_view>

#include "dialogs/WallSettingAccess.h"

namespace zel {

struct WallEditResult {
    bool known = false;    // the box edits a field
    bool refused = false;  // at least one target refused the value (the panel says so)
};

// Applies the committed text of the box to every wall or wall part the selection reaches. Boxes
// of the second set of beam bars are named with their sub-frame ("Settingframe/mBottomRebar_Radius").
// Every box makes at most one undo step, also the boxes split by wall kind.
WallEditResult applyWallSettingEdit(std::string_view control, std::string_view text, const SelectedObjects& selection);

// The mould name of every selected wall (owner walls of selected parts are left alone), one undo
// step for all of them; never refused.
void applyMouldName(std::string_view text, const WallSet& walls);

// The weight-reduce buttons: every body (kind 16) and bottom link part (kind 512) of the selected
// walls in segment order, then the selected parts of those kinds, get their blocks laid out anew
// (place) or removed, all in one undo step; nothing and no step when no such part is reached.
void applyWeightReduceBlocks(bool place, const WallSet& walls, const WallPartSet& parts);

// The radio button (0 .. 3) of a bar-end code: its low byte 3 gives 1, 6 gives 2, 4 gives 3,
// anything else 0; the anchor bit 0x800 is not looked at.
int endCodeToRadioIndex(int32_t code);

// The least precast height of the walls and of the owner walls of the parts; 100 when none.
float leastPrecastHeight(const WallSet& walls, const WallPartSet& parts);

}  // namespace zel
