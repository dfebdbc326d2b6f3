// The command "wall" (画墙线): the centre lines of walls drawn on the floor being worked on, as
// with the line command, after the wall kind (outer or inner) and the wall width; at the end the
// floor turns the drawn segments into wall lines of that kind and width. Scheme phase only.
#pragma once

#include <string>

#include "commands/Command_Line.h"

namespace zel {

class Command_WallLine final : public Command_Line {
public:
    // Widths the width step accepts, in millimetres; a wall line outside them cannot be built.
    static constexpr float kMinWidthMm = 50.0f, kMaxWidthMm = 1000.0f;

    Command_WallLine();

    // Steps 0 (kind) and 1 (width) are the command's own, told by the raw step number; steps 2
    // and 3 are the line command's start and next point.
    void onInput(const std::string& text) override;
    void onClick() override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    // Hands the drawn segments to the current floor as wall lines (nothing without a floor or a
    // segment), then finishes the drawing without line objects; the flag is not used.
    void end(bool completed) override;
    void nextStep() override;
    int nextStepIndex() override;

    bool outerWall = true;
    float wallWidth = 0.2f;  // metres
};

}  // namespace zel
