// One redo step of the program's undo stack; no prompts, ends within its start.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_Redo final : public Command_Base {
public:
    Command_Redo()
    {
        keyword = "redo";
        title = "重做";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
