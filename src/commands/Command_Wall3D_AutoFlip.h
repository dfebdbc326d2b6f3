// The command "Wall3D_AutoFlip" (自动根据位置翻转墙体内外): each selected prefabricated wall decides
// from the recognised slabs beside it whether it faces the wrong way, and is flipped when it does;
// the flips are one undo step.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_Wall3D_AutoFlip final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AutoFlip();

    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
};

}  // namespace zel
