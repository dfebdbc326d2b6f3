// The command "StairStepAlign" (设置梯段板起步踏步位置): moves a flight's steps so that its first or last step edge lies at the picked point.
#pragma once

#include "commands/Command_Stair_FlightAlignBase.h"

namespace zel {

class Command_Stair_StepAlign final : public Command_Stair_FlightAlignBase {
public:
    Command_Stair_StepAlign() : Command_Stair_FlightAlignBase(0)
    {
        keyword = "StairStepAlign";
        title = "设置梯段板起步踏步位置";
        prompts = {"请选择要设置起步踏步位置的楼梯", "请选择梯段起步或末步要对齐的点"};
    }
};

}  // namespace zel
