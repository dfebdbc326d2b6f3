// The command "ColumnAddCable" (在柱上添加线盒): cable boxes of the type chosen in the built-in
// items panel put on a side face of one precast column where the user clicks in a side view,
// with a wire-box preview under the cursor.
#pragma once

#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

class Command_Column_AddCable final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    Command_Column_AddCable();

    void onClick() override;
    void onInput(const std::string& text) override { memberPickInput(text); }
    void prepareStep() override { memberPickPrepareStep(); }
    void end(bool completed) override;
    void onMouseMove() override;
    void nextStep() override;
};

}  // namespace zel
