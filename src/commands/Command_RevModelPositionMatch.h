// The command "RevModelMatch" (反向模型对位): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_RevModelPositionMatch final : public Command_ObjectRelevant {
public:
    Command_RevModelPositionMatch()
    {
        keyword = "RevModelMatch";
        title = "反向模型对位";
        acceptKinds = 0;
        refusalText = "无法匹配的物体";
    }
    // Until the command is built: the selection step runs, then the run ends untouched.
    void onInput(const std::string& text) override
    {
        Command_ObjectRelevant::onInput(text);
        if (stepPosition() > 0)
            end(false);
    }
};

}  // namespace zel
