// The command "PlateSettingMatch" (板配筋设置拾取): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_PlateSettingMatch final : public Command_ObjectRelevant {
public:
    Command_PlateSettingMatch()
    {
        keyword = "PlateSettingMatch";
        title = "板配筋设置拾取";
        acceptKinds = 0x180000;
        refusalText = "不支持的物体";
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
