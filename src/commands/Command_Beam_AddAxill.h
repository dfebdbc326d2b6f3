// The command "Beam_AddAxill" (选线添加梁加腋): haunches of the beams set from slanted lines of the
// reference drawing, either every line of the CAD layers of the selected lines at once (a click
// ends the command) or, after "s", one picked line at a time until ESC.
#pragma once

#include <memory>
#include <string>

#include "command/Command_Base.h"

namespace zel {

class FloorLayer;

class Command_Beam_AddAxill final : public Command_Base {
public:
    Command_Beam_AddAxill();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;

    // The floor whose reference drawing the run highlights: the first visible one.
    std::shared_ptr<FloorLayer> floor;
};

}  // namespace zel
