// The command "StairBottomPlatformAlign" (设置梯段低端支座长度): sets a flight's low-end support length so that the support ends at the picked point.
#pragma once

#include "commands/Command_Stair_FlightAlignBase.h"

namespace zel {

class Command_Stair_BotomPlatformAlign final : public Command_Stair_FlightAlignBase {
public:
    Command_Stair_BotomPlatformAlign() : Command_Stair_FlightAlignBase(-1)
    {
        keyword = "StairBottomPlatformAlign";
        title = "设置梯段低端支座长度";
        prompts = {"请选择要设置低端支座长度的楼梯", "请选择低端支座端点要对齐的点"};
    }
};

}  // namespace zel
