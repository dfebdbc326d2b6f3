// The command "RebarEdit" (钢筋端点定位): in the model phase, with a bar group of a slab panel opened
// on its own, the selected single bars are trimmed or lengthened up to a boundary line picked on
// the screen, at the end nearer to the mouse.
#pragma once

#include <string>

#include "commands/Command_Edit.h"

namespace zel {

class Command_RebarEdit final : public Command_Edit {
public:
    Command_RebarEdit();

    // Step 1: the selected bars of the opened panel groups are brought to the boundary; the step
    // stays.
    void onClick() override;
    // Only in the model phase with a bar group of a slab panel opened.
    void onInput(const std::string& text) override;
};

}  // namespace zel
