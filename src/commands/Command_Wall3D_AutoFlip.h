// The command "Wall3D_AutoFlip" (自动根据位置翻转墙体内外): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_AutoFlip final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AutoFlip()
    {
        keyword = "Wall3D_AutoFlip";
        title = "自动根据位置翻转墙体内外";
        prompts = {"请选择要根据位置自动翻转内外的墙体  ", "空格翻转，ESC退出  "};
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
