// The command "Wall3D_Flip" (翻转墙体内外/左右): every selected prefabricated wall flipped inside
// out (half a turn about the vertical axis, footprint kept) or left to right (its contents
// mirrored along its length, placement kept), in one undo step.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_Wall3D_Flip final : public Command_ObjectRelevant {
public:
    Command_Wall3D_Flip();

    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
    // The flip of every selected wall; leftRight keeps each wall's position and orientation.
    void flipWalls(bool leftRight);
};

}  // namespace zel
