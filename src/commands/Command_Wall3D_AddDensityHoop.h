// The command "Wall3D_AddDinesityHoop" (在墙上 添加/删除 箍筋加密区): a hoop densification zone of
// the rectangle, refused when it overlaps or touches another; option E deletes them all.
#pragma once

#include <string>

#include "commands/Command_Wall3D_AddDoor.h"

namespace zel {

class Command_Wall3D_AddDensityHoop final : public Command_Wall3D_AddDoor {
public:
    Command_Wall3D_AddDensityHoop();
    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
    void applyRectangle() override;
};

}  // namespace zel
