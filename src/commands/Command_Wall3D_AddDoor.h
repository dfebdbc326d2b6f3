// The command "Wall3D_AddDoor" (在墙上添加门窗洞口): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_AddDoor final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AddDoor()
    {
        keyword = "Wall3D_AddDoor";
        title = "在墙上添加门窗洞口";
        prompts = {"请选择要添加洞口的墙体  ", "请点击或者输入洞口角点坐标 1 ，洞类型：门窗（相对于墙内立面左下角，',' 隔开x，y值）", "请点击或者输入洞口角点坐标 2 （相对于第一点，',' 隔开x，y值，负数表示往左或者往下）"};
        acceptKinds = 0x9000;
        refusalText = "非墙体";
        refusedWallKinds = {3};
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
