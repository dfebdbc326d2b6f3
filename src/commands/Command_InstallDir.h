// The command "installdir" (设置吊装方向): sets the installation (hoisting) direction, whole
// degrees counter-clockwise in plan, of the selected slab panels (a slab region stands for all its
// panels), columns and beams, in one undo step.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_InstallDir final : public Command_ObjectRelevant {
public:
    Command_InstallDir();

    void onInput(const std::string& text) override;
    void prepareStep() override;
    bool acceptsInput(const std::string& text) override;

    void applyDirection(int angle);
};

// The installation direction of a member: the angle of its direction mark, kept in 0..359.
int installDirection(const BaseObject& object);
void setInstallDirection(BaseObject& object, int angle);

}  // namespace zel
