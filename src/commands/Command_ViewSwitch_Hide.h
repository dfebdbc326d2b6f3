// Toggles the display of locked objects; may run on top of another command.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_ViewSwitch_Hide final : public Command_Base {
public:
    Command_ViewSwitch_Hide()
    {
        keyword = "ViewSwitchHide";
        title = "切换 显示/隐藏 锁定";
        mayNest = 1;
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
