// The command "Wall3D_AutoBeamBrake" (自动添加梁部位的缺口): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_AutoBeamBrake final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AutoBeamBrake()
    {
        keyword = "Wall3D_AutoBeamBrake";
        title = "自动添加梁部位的缺口";
        prompts = {"请选择要添加梁缺的墙体  ", "空格自动添加，或者 [ 更改槽口每边预留宽度( W ) / 更改槽口梁下预留深度( H ) ]  ", "请输入槽口每边预留宽度 ： ", "请输入槽口梁下预留深度 ： "};
        acceptKinds = 0x9000;
        refusalText = "非墙体";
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
