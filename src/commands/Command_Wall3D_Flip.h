// The command "Wall3D_Flip" (翻转墙体内外/左右): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D_Flip final : public Command_ObjectRelevant {
public:
    Command_Wall3D_Flip()
    {
        keyword = "Wall3D_Flip";
        title = "翻转墙体内外/左右";
        prompts = {"请选择要翻转 内外/左右 的墙体  ", "请选择翻转方向 [内外( N ) / 左右( L )] ： < N >  "};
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
