// The command "Wall3D" (添加3D墙): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_Base.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Wall3D final : public Command_Base {
public:
    Command_Wall3D()
    {
        keyword = "Wall3D";
        title = "添加3D墙";
        prompts = {"请选择或者输入起始点（墙中心定位）  ", "请选择或者输入终点（墙中心定位）  "};
    }
    // Until the command is built: the header, then the run ends untouched.
    void onInput(const std::string& /*text*/) override { finishPendingRun(*this); }
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
