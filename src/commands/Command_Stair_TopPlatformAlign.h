// The command "StairTopPlatformAlign" (设置梯段高端支座长度): sets a flight's high-end support length so that the support ends at the picked point.
#pragma once

#include "commands/Command_Stair_FlightAlignBase.h"

namespace zel {

class Command_Stair_TopPlatformAlign final : public Command_Stair_FlightAlignBase {
public:
    Command_Stair_TopPlatformAlign() : Command_Stair_FlightAlignBase(1)
    {
        keyword = "StairTopPlatformAlign";
        title = "设置梯段高端支座长度";
        prompts = {"请选择要设置高端支座长度的楼梯", "请选择高端支座端点要对齐的点"};
    }
};

}  // namespace zel
