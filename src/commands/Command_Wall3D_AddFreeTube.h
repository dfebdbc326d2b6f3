// The command "Wall3D_AddFreeTube" (在墙上添加自由线管（提示：在平面或者墙立面均可添加）): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_AddFreeTube final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AddFreeTube()
    {
        keyword = "Wall3D_AddFreeTube";
        title = "在墙上添加自由线管（提示：在平面或者墙立面均可添加）";
        prompts = {"请选择要添加洞口的墙体（提示：在平面或者墙立面均可添加）  ", "请点击线管的起点，或者 [ 修改平面图添加模式时的高度（H）/ 修改直径（D）/ 删除所有（E）] ：", "请点击线管的终点，或者输入偏移的距离 ：", "请输入平面添加时的默认中心高度(单位MM)： ", "请输入直径(单位MM)： "};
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
