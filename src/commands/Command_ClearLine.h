// Removes every auxiliary line of the project as one undo step.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_ClearLine final : public Command_Base {
public:
    Command_ClearLine()
    {
        keyword = "clearline";
        title = "清除辅助线";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
