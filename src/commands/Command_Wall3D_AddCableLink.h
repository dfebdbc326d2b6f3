// The command "Wall3D_AddCableLink" (添加连接线管（提示：在平面或者墙立面均可选择）): Two built-in items of one wall clicked
// in turn (cable boxes, or a cable box and a hand hole) are linked by a connecting tube; pairs follow
// one another until ESC.
#pragma once

#include <memory>
#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

class Command_Wall3D_AddCableLink final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    Command_Wall3D_AddCableLink();

    void onClick() override;
    // The selection step only; typed text is never a later step's input.
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    void onMouseMove() override;

    // The item clicked first, waiting for its partner.
    std::shared_ptr<WallBuildIn_base> firstItem;
};

}  // namespace zel
