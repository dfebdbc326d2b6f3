// The command "Wall3D_AddHoopBrake" (在墙上 添加/删除 水平分布筋断开区): a horizontal distribution-bar
// break zone over the rectangle's x interval, merged with the wall's zones; option E deletes them.
#pragma once

#include <string>

#include "commands/Command_Wall3D_AddDoor.h"

namespace zel {

class Command_Wall3D_AddHoopBrake final : public Command_Wall3D_AddDoor {
public:
    Command_Wall3D_AddHoopBrake();
    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
    void applyRectangle() override;
};

}  // namespace zel
