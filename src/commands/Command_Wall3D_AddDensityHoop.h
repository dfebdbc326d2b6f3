// The command "Wall3D_AddDinesityHoop" (在墙上 添加/删除 箍筋加密区): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_AddDensityHoop final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AddDensityHoop()
    {
        keyword = "Wall3D_AddDinesityHoop";
        title = "在墙上 添加/删除 箍筋加密区";
        prompts = {"请选择要添加箍筋加密区的墙体  ", "请点击或者输入箍筋加密区角点坐标 1 （相对于墙内立面左下角，',' 隔开x，y值）或 [ 删除已有( E ) ] ：", "请点击或者输入箍筋加密区角点坐标 2 （相对于第一点，',' 隔开x，y值，负数表示往左或者往下）"};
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
