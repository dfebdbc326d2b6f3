// The command "Wall3D_AddRebar" (在墙上添加自由钢筋): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_AddRebar final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AddRebar()
    {
        keyword = "Wall3D_AddRebar";
        title = "在墙上添加自由钢筋";
        prompts = {"请选择要添加自定义钢筋的墙体  ", "要添加的点或者 [ 水平筋（H）, 垂直筋（V），拉筋（S），清除水平筋（EH），清除垂直筋（EV），清除拉筋（ES）， 钢筋直径（D）]", "请选择范围的对角点  ", "请输入直径："};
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
