// The command "rotate" (旋转): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Rotate final : public Command_ObjectRelevant {
public:
    Command_Rotate()
    {
        keyword = "rotate";
        title = "旋转";
        prompts = {"请选择要旋转的物体  ", "请选择或者输入基点  ", "请输入角度(单位度)  或  [ 参照(R) ]  ", "请输入参照角度(单位度)  或  选择参照线第一个点  ", "请输入参照角度(单位度)  或  选择参照线第二个点  "};
        acceptKinds = 0x18E740;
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
