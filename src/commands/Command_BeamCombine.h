// The command "CombineBeams" (梁合并): the chosen beam is merged into the reference beam; see
// Command_BeamOperationBase.
#pragma once

#include "commands/Command_BeamCut.h"

namespace zel {

class Command_BeamCombine final : public Command_BeamCut {
public:
    Command_BeamCombine()
    {
        keyword = "CombineBeams";
        title = "梁合并";
        prompts = {"请选择基准梁（另一个梁合入此梁） ：  ", "请选择另一个梁 ：  "};
        mode = kCombine;
    }
};

}  // namespace zel
