// The command "HoleType" (设置是否剪切钢筋): switches the selected holes of slab panels between
// bars cut at the hole ("c", hole type 1) and bars running through ("n", hole type 2).
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_HoleType final : public Command_ObjectRelevant {
public:
    Command_HoleType()
    {
        keyword = "HoleType";
        title = "设置是否剪切钢筋";
        prompts = {"请选择要设置属性的洞  ", "请选择洞类型 ： 剪切钢筋[ C ] / 不剪切钢筋 [ N ] ： < C >"};
    }
    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
    // Gives the selected holes of another type the target type (1 cut, 2 kept) in one undo
    // step; the bars around them are laid again. Returns how many changed.
    int applyHoleType(bool cut);
};

}  // namespace zel
