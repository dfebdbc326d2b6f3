// The command "ExtendWall2d" (墙线延长): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_Base.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_ExtendWall2d final : public Command_Base {
public:
    Command_ExtendWall2d()
    {
        keyword = "ExtendWall2d";
        title = "墙线延长";
    }
    // Until the command is built: the header, then the run ends untouched.
    void onInput(const std::string& /*text*/) override { finishPendingRun(*this); }
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
