// Toggles between every detail and the reduced detail set; may run on top of another command.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_ViewSwitch_Detail final : public Command_Base {
public:
    Command_ViewSwitch_Detail()
    {
        keyword = "ViewSwitchDetail";
        title = "切换 显示/隐藏 所有细节";
        mayNest = 1;
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
