// The command "ColumnAddCable" (在柱上添加线盒): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Column_AddCable final : public Command_ObjectRelevant {
public:
    Command_Column_AddCable()
    {
        keyword = "ColumnAddCable";
        title = "在柱上添加线盒";
        acceptKinds = 0x2000;
        refusalText = "非柱";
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
