// The command "ColumnWallConvert" (现浇墙柱类型转换): turns the selected cast-in-place walls into
// columns and cast-in-place columns into walls by re-kinding the recognition results they were
// built from. It cannot be undone: after a warning it clears the undo history.
#pragma once

#include <memory>
#include <string>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_ColumWallConvert final : public Command_ObjectRelevant {
public:
    Command_ColumWallConvert()
    {
        keyword = "ColumnWallConvert";
        title = "现浇墙柱类型转换";
        prompts = {"请选择要相互转换的现浇墙或者现浇柱  "};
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
    // Leaving the selection step: the conversion, then the step advance that ends the command.
    void nextStep() override;

private:
    // Converts the cast-in-place walls and columns of plainObjects; false when a warning box was
    // cancelled (the command is then cancelled).
    bool convertSelection();
};

}  // namespace zel
