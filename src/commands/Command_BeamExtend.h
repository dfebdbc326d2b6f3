// The command "ExtendBeam" (梁延长): see Command_BeamOperationBase.
#pragma once

#include "commands/Command_BeamOperationBase.h"

namespace zel {

class Command_BeamExtend final : public Command_BeamOperationBase {
public:
    Command_BeamExtend()
    {
        keyword = "ExtendBeam";
        title = "梁延长";
        prompts = {"请选择延长端点的参考线 ：  ", "请选择要延长的梁 ：  "};
        mode = kExtend;
    }
};

}  // namespace zel
