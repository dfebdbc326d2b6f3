// The command "copy" (复制): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Copy final : public Command_ObjectRelevant {
public:
    Command_Copy()
    {
        keyword = "copy";
        title = "复制";
        prompts = {"请选择要复制的物体  ", "请选择或者输入基准点  ", "请输入移动距离或者选择目标点 "};
        refuseKinds = 0x40014C2;
        keepOperableOnly = true;
        keepOwnedOnly = true;
        refusalText = "无法复制的物体（钢筋组、吊点、导入的图纸、子墙体等）";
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
