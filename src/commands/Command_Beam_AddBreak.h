// The command "Beam_AddBreak" (在梁上添加槽口): notches cut into the top of one beam where the user
// clicks, in a side view or a plan view, with the width, depth and one-side switch of the notch
// popup. Each accepted notch is one undo step; a notch too close to another is refused.
#pragma once

#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

class Command_Beam_AddBreak final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    Command_Beam_AddBreak();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    void onMouseMove() override;
    void nextStep() override;

    // Adds a notch centred at the beam point p (beam frame); false when it comes too close to a
    // notch the beam has, or there is no target beam.
    bool addNotch(const VORN::Vector3& p);

    // The notch settings: width and depth in metres, cut on the clicked side only.
    struct NotchSize {
        float width = 0, depth = 0;
        bool singleSide = false;
    };
    NotchSize notchSize() const;
};

}  // namespace zel
