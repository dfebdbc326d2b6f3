// The command "ExtendWall2d" (墙线延长): in the scheme phase, 2D wall lines are lengthened up to a
// boundary line picked on the screen.
#pragma once

#include <string>

#include "commands/Command_Edit.h"

namespace zel {

class Command_ExtendWall2d final : public Command_Edit {
public:
    Command_ExtendWall2d();

    // Step 1: the selected wall lines are extended to the boundary; the step stays.
    void onClick() override;
    // Only in the scheme phase.
    void onInput(const std::string& text) override;
    void nextStep() override { Command_Edit::nextStep(); }
};

}  // namespace zel
