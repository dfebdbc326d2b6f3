// The command "WalkingDirection" (设置桁架筋方向): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_WalkingDirection final : public Command_ObjectRelevant {
public:
    Command_WalkingDirection()
    {
        keyword = "WalkingDirection";
        title = "设置桁架筋方向";
        prompts = {"请选择要移动的 板 或 已切分子板(TC板无效)  ", "请选择桁架筋要对齐的边 / 或输入架筋要对齐的角度（逆时针） / 或翻转90度 [ F ] ： "};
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
