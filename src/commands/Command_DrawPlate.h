// The command "DrawPlate" (手动绘制板): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_Base.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_DrawPlate final : public Command_Base {
public:
    Command_DrawPlate()
    {
        keyword = "DrawPlate";
        title = "手动绘制板";
    }
    // Until the command is built: the header, then the run ends untouched.
    void onInput(const std::string& /*text*/) override { finishPendingRun(*this); }
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
