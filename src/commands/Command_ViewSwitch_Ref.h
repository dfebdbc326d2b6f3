// Toggles the display of the reference drawings; may run on top of another command.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_ViewSwitch_Ref final : public Command_Base {
public:
    Command_ViewSwitch_Ref()
    {
        keyword = "ViewSwitchRef";
        title = "切换 显示/隐藏 参照图";
        mayNest = 1;
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
