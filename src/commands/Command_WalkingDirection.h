// The command "WalkingDirection" (设置桁架筋方向): turns the truss direction of the selected slab
// panels (a selected slab region stands for its panels; TC panels are left out) to a picked edge,
// a typed angle (counter-clockwise, degrees) or by a quarter turn ("f"). One undo step holds the
// panels that turned.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class subPlate;

class Command_WalkingDirection final : public Command_ObjectRelevant {
public:
    Command_WalkingDirection()
    {
        keyword = "WalkingDirection";
        title = "设置桁架筋方向";
        prompts = {"请选择要移动的 板 或 已切分子板(TC板无效)  ", "请选择桁架筋要对齐的边 / 或输入架筋要对齐的角度（逆时针） / 或翻转90度 [ F ] ： "};
    }
    void onInput(const std::string& text) override;
    void onClick() override;
    bool acceptsInput(const std::string& text) override;
    // Edge capture at the direction step.
    void prepareStep() override;

    // The slab panels of the selection: panels, and the live panels of selected regions, once
    // each, without TC panels.
    std::vector<subPlate*> collectPanels() const;
    // Turns each panel; the panels that turned are counted, printed and recorded in one undo
    // step. Returns how many turned.
    int turnPanels(const std::function<void(subPlate&)>& turn);
};

}  // namespace zel
