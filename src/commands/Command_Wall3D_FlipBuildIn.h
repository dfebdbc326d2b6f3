// The command "Wall3D_FlipBuildIn" (翻转埋件内外（提示：在平面或者墙立面均可选择）): The clicked built-in items of one wall
// (cable boxes, hand holes, embedded parts) move to the wall's other face; until ESC.
#pragma once

#include <memory>
#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

class Command_Wall3D_FlipBuildIn final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    Command_Wall3D_FlipBuildIn();

    void onClick() override;
    // The selection step only; typed text is never a later step's input.
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    void onMouseMove() override;

};

}  // namespace zel
