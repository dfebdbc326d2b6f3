// The command "drawRebar" (画线或者选线画加强筋): one free straight bar of a typed diameter on the first
// opened slab panel, between two clicked points ("h") or along a picked model edge ("x"). The
// diameter stays from run to run.
#pragma once

#include <string>

#include "command/Command_Base.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_AddFreeRebar final : public Command_Base {
public:
    Command_AddFreeRebar()
    {
        keyword = "drawRebar";
        title = "画线或者选线画加强筋";
        prompts = {"", "请选择点（第一点）[画直线（H）/ 选直线（X）]  ", "请选择点（第二点）[画直线（H）/ 选直线（X）]  ",
                   "请选择线[画直线（H）/ 选直线（X）]    "};
    }
    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    // Completed: the bar is added (refused at 5 cm or less); cancelled: the points are reset.
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;

    VORN::Vector3 firstPoint{0, 0, 0};
    VORN::Vector3 secondPoint{0, 0, 0};
    float diameter = 0.012f;

private:
    void goToStep(int target);
};

}  // namespace zel
