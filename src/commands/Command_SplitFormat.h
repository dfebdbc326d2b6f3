// The command "splitformat" (切分刷): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_Base.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_SplitFormat final : public Command_Base {
public:
    Command_SplitFormat()
    {
        keyword = "splitformat";
        title = "切分刷";
    }
    // Until the command is built: the header, then the run ends untouched.
    void onInput(const std::string& /*text*/) override { finishPendingRun(*this); }
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
