// The command "StairEdgeHole" (添加/删除 楼梯边缘的洞口): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Stair_EdgeHole final : public Command_ObjectRelevant {
public:
    Command_Stair_EdgeHole()
    {
        keyword = "StairEdgeHole";
        title = "添加/删除 楼梯边缘的洞口";
        acceptKinds = 0x500;
        refusalText = "非楼梯";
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
