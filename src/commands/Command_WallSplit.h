// The command "WallSplit" (分割墙（非预制墙）): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_WallSplit final : public Command_ObjectRelevant {
public:
    Command_WallSplit()
    {
        keyword = "WallSplit";
        title = "分割墙（非预制墙）";
        prompts = {"请选择要分割的墙体 ", "请点击要分割的位置 （或者ESC退出）"};
        acceptKinds = 0x4000;
        refusalText = "非现浇墙";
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
