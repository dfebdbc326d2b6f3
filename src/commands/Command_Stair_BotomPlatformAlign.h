// The command "StairBottomPlatformAlign" (设置梯段低端支座长度): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Stair_BotomPlatformAlign final : public Command_ObjectRelevant {
public:
    Command_Stair_BotomPlatformAlign()
    {
        keyword = "StairBottomPlatformAlign";
        title = "设置梯段低端支座长度";
        prompts = {"请选择要设置低端支座长度的楼梯", "请选择低端支座端点要对齐的点"};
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
