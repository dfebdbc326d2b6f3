// The command "ColumnWallConvert" (现浇墙柱类型转换): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_ColumWallConvert final : public Command_ObjectRelevant {
public:
    Command_ColumWallConvert()
    {
        keyword = "ColumnWallConvert";
        title = "现浇墙柱类型转换";
        acceptKinds = 0x6000;
    }
    // Plain selection at every step (the erase command prepares its step the same way).
    void prepareStep() override { preparePlainSelection(); }
    static void preparePlainSelection()
    {
        if (CommandManager* manager = commandManager())
            manager->busy = false;
        if (CommandHost* host = commandHost())
            host->restoreIdleState();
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
