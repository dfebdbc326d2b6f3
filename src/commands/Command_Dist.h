// Distance measurement: two points picked or typed; prints both, the distance and the increments
// in millimetres.
#pragma once

#include <string>

#include "command/Command_Base.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_Dist final : public Command_Base {
public:
    Command_Dist();

    void onClick() override;
    void onInput(const std::string& text) override;
    // Point input (also the state the drawing commands pick points in).
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    void onMouseMove() override;
    void nextStep() override;

    VORN::Vector3 basePoint{0, 0, 0};
    VORN::Vector3 targetPoint{0, 0, 0};
};

}  // namespace zel
