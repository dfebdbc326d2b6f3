// The command "Wall3D_TopCable" (切换线盒是否向上出线（提示：在平面或者墙立面均可选择）): The clicked cable boxes of one wall
// switch whether their cables leave upwards; until ESC.
#pragma once

#include <memory>
#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

class Command_Wall3D_TopCable final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    Command_Wall3D_TopCable();

    void onClick() override;
    // The selection step only; typed text is never a later step's input.
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    void onMouseMove() override;

};

}  // namespace zel
