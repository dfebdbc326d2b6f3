// The command "Wall3D_AutoBeamBrake" (自动添加梁部位的缺口): notches cut into the tops of the
// selected prefabricated walls wherever recognised beams rest on them, all in one undo step, with
// a side clearance and a depth clearance the user may change first.
#pragma once

#include <cstdint>
#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_Wall3D_AutoBeamBrake final : public Command_ObjectRelevant {
public:
    Command_Wall3D_AutoBeamBrake();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    // The notches of every selected wall; prints how many walls were handled.
    void cutNotches();

    int32_t sideClearance = 20;   // millimetres on each side of the beam
    int32_t depthClearance = 20;  // millimetres below the beam
};

}  // namespace zel
