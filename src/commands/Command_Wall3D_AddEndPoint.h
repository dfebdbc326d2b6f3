// The command "Wall3D_AddEndPoint" (在墙上 添加/删除 纵筋加密区): a longitudinal-bar densification
// zone over the rectangle's x interval, merged with the wall's zones; option E deletes them all.
#pragma once

#include <string>

#include "commands/Command_Wall3D_AddDoor.h"

namespace zel {

class Command_Wall3D_AddEndPoint final : public Command_Wall3D_AddDoor {
public:
    Command_Wall3D_AddEndPoint();
    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
    void applyRectangle() override;
};

}  // namespace zel
