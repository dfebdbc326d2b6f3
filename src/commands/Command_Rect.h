// Rectangle input: two opposite corners along the screen, or three points (first corner,
// direction of the first side, opposite corner). The base of the commands that need a rectangle;
// on its own it leaves nothing behind.
#pragma once

#include <string>
#include <vector>

#include "command/Command_Base.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_Rect : public Command_Base {
public:
    Command_Rect();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    void onMouseMove() override;

    // The four corners a click at point would give at the current step.
    std::vector<VORN::Vector3> cornersFor(const VORN::Vector3& point) const;

    VORN::Vector3 firstPoint{0, 0, 0};
    VORN::Vector3 secondPoint{0, 0, 0};
    VORN::Vector3 thirdPoint{0, 0, 0};
    std::vector<VORN::Vector3> corners;
    std::vector<int> allowedPhases{2};

protected:
    // The work phase and current floor allow a run; else the refusal is printed.
    bool phaseAllowsRun() const;
};

}  // namespace zel
