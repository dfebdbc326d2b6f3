// The command "BendRebar" (钢筋弯折): opens the bent-bar dialog and ends.
#pragma once

#include <string>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"

namespace zel {

class Command_BendBeamRebar final : public Command_Base {
public:
    Command_BendBeamRebar()
    {
        keyword = "BendRebar";
        title = "钢筋弯折";
    }
    // The dialog, then the step advance, which ends the command (it has no prompts).
    void onInput(const std::string& /*text*/) override
    {
        if (step != -1)
            return;
        if (CommandHost* host = commandHost())
            host->showBendRebarDialog();
        nextStep();
    }
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
