// The command "move" (移动): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Move final : public Command_ObjectRelevant {
public:
    Command_Move()
    {
        keyword = "move";
        title = "移动";
        prompts = {"请选择要移动的物体  ", "请选择或者输入基准点  ", "请输入移动距离或者选择目标点  "};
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
