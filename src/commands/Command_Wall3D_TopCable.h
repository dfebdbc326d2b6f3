// The command "Wall3D_TopCable" (切换线盒是否向上出线（提示：在平面或者墙立面均可选择）): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_TopCable final : public Command_ObjectRelevant {
public:
    Command_Wall3D_TopCable()
    {
        keyword = "Wall3D_TopCable";
        title = "切换线盒是否向上出线（提示：在平面或者墙立面均可选择）";
        prompts = {"请选择要操作的墙（提示：在平面或者墙立面均可选择） ", "请点选线盒 (ESC退出)"};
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
