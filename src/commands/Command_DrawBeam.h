// The command "DrawBeam" (手动绘制梁): one beam in plan from a start and an end point, with a width and
// the position of the drawn line across the beam (centre, or one of its edges). The rectangle
// goes to the current floor as a beam record, from which the floor makes the beam in the model
// phase. Width and line position stay for the next beams.
#pragma once

#include <string>
#include <vector>

#include "command/Command_Base.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_DrawBeam final : public Command_Base {
public:
    Command_DrawBeam();

    void onClick() override;
    void onInput(const std::string& text) override;
    // Point picking at every step.
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    // At the end-point step, the beam a click at the cursor would give.
    void onMouseMove() override;
    void nextStep() override;

    // The four plan corners (height 0) of the beam from start to end with the current width and
    // line position.
    std::vector<VORN::Vector3> beamOutline(const VORN::Vector3& start, const VORN::Vector3& end) const;

    VORN::Vector3 startPoint{0, 0, 0};
    VORN::Vector3 endPoint{0, 0, 0};
    float beamWidth = 0.3f;
    // 0 centre, -1 left or upper edge, 1 right or lower edge.
    int referenceLine = 0;
    int returnStep = -1;
};

}  // namespace zel
