// The command "mirror" (镜像): registered with its texts and settings; it does its work once it is
// built, and until then ends right after its start.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "commands/PendingCommand.h"

namespace zel {

class Command_Mirror final : public Command_ObjectRelevant {
public:
    Command_Mirror()
    {
        keyword = "mirror";
        title = "镜像";
        prompts = {"请选择要镜像的物体  ", "请选择或者输入镜像基准线第一个点  ", "请选择或者输入镜像基准线第二个点  ", "是否保留原物体？ [ 保留（Y） / 删除 （N）] ： <Y> ", "是否要同步镜像板周边的梁、墙、柱等构件（当重布钢筋时需要用这些构件的数据计算出筋，自动添加的构件有可能会过多，建议手动选择）？ [ 同步镜像（Y） / 不镜像 （N）] ： <N> "};
        acceptKinds = 0x8E300;
    }
    // Until the command is built: the selection step runs, then the run ends untouched.
    void onInput(const std::string& text) override
    {
        Command_ObjectRelevant::onInput(text);
        if (stepPosition() > 0)
            end(false);
    }
};

}  // namespace zel
