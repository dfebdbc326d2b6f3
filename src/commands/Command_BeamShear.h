// The command "ShearBeam" (梁裁剪): see Command_BeamOperationBase.
#pragma once

#include "commands/Command_BeamOperationBase.h"

namespace zel {

class Command_BeamShear final : public Command_BeamOperationBase {
public:
    Command_BeamShear()
    {
        keyword = "ShearBeam";
        title = "梁裁剪";
        prompts = {"请选择裁剪至的参考线 ：  ", "请选择要裁剪的梁 ：  "};
        mode = kTrim;
    }
};

}  // namespace zel
