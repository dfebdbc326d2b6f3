// The command "wall" (画墙线): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_Base.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_WallLine final : public Command_Base {
public:
    Command_WallLine()
    {
        keyword = "wall";
        title = "画墙线";
        prompts = {"请输入要绘制的墙线类型，[外墙（o） / 内墙（i）]： ", "请输入墙宽（mm ）： ", "请选择或者输入起始点，ESC退出......  ", ""};
        stepNumbers = {2, 3};
    }
    // Until the command is built: the header, then the run ends untouched.
    void onInput(const std::string& /*text*/) override { finishPendingRun(*this); }
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
