// The command "HoleType" (设置是否剪切钢筋): switches the selected holes of slab panels between
// bars cut at the hole ("c", hole type 1) and bars running through ("n", hole type 2).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // Step 0: the selection of the main window, and a hole of a clicked slab region or panel
    // under the pointer: a click on a hole of a panel not opened lands on the slab around it,
    // and the hole is what the command asks for.
    void onClick() override;
    void end(bool completed) override;
    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
    // Gives the selected holes of another type the target type (1 cut, 2 kept) in one undo
    // step; the bars around them are laid again. Returns how many changed.
    int applyHoleType(bool cut);

private:
    // The hole (panel, outline line) under the pointer among the given panels; false when none.
    bool holeUnderPointer(std::shared_ptr<subPlate>& panel, int32_t& line) const;
    // Holes picked by clicks on the slab around them since the command started.
    std::map<std::shared_ptr<subPlate>, std::vector<int32_t>> pickedHoles;
};

}  // namespace zel
