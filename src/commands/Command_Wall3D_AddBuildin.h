// The command "Wall3D_AddBuildin" (在墙上添加预埋（提示：在平面或者墙立面均可添加）): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_AddBuildin final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AddBuildin()
    {
        keyword = "Wall3D_AddBuildin";
        title = "在墙上添加预埋（提示：在平面或者墙立面均可添加）";
        prompts = {"请选择要添加洞口的墙体（提示：在平面或者墙立面均可添加）  ", "请点击添加的位置，或者 [ 修改平面图添加模式时的高度（H） ] ：", "请点击位置或输入要移动的距离（ESC或者空格结束添加）：", "请输入阵列数量 （水平 * 垂直）： ", "请输入平面添加时的默认中心高度(单位MM)："};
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
