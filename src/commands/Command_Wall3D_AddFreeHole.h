// The command "Wall3D_AddFreeHole" (在墙上 添加/删除 自由洞口): a free hole of the rectangle on the
// inner face, the outer face or through both (option C chooses, and the choice stays from run to
// run); option E deletes the wall's free holes and notches.
#pragma once

#include <cstdint>
#include <string>

#include "commands/Command_Wall3D_AddDoor.h"

namespace zel {

class Command_Wall3D_AddFreeHole final : public Command_Wall3D_AddDoor {
public:
    Command_Wall3D_AddFreeHole();
    void onInput(const std::string& text) override;
    void prepareStep() override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void applyRectangle() override;

    // 16 inner face, 32 outer face, 48 through.
    int32_t faceRange = 48;
};

}  // namespace zel
