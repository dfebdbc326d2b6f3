// The command "WallMerge" (合并非预制墙): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_WallMerge final : public Command_ObjectRelevant {
public:
    Command_WallMerge()
    {
        keyword = "WallMerge";
        title = "合并非预制墙";
        prompts = {"请选择要合并的墙体 ", "空格确定合并 （或者ESC退出）"};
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
