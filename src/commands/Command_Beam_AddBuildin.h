// The command "Beam_AddHole" (在梁上添加预埋（提示：在平面或者立面均可添加）): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Beam_AddBuildin final : public Command_ObjectRelevant {
public:
    Command_Beam_AddBuildin()
    {
        keyword = "Beam_AddHole";
        title = "在梁上添加预埋（提示：在平面或者立面均可添加）";
        acceptKinds = 0x200;
        refusalText = "非梁";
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
