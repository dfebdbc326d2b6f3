// One undo step of the program's undo stack; no prompts, ends within its start.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_Undo final : public Command_Base {
public:
    Command_Undo()
    {
        keyword = "undo";
        title = "撤销";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
