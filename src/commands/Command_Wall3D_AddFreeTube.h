// The command "Wall3D_AddFreeTube" (在墙上添加自由线管): one free tube between two points of one
// prefabricated wall per run (its diameter and plan insertion height kept between runs), or all
// of the wall's free tubes deleted.
#pragma once

#include <cstdint>
#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

class Command_Wall3D_AddFreeTube final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    static constexpr int kHeightStep = 3, kDiameterStep = 4;

    Command_Wall3D_AddFreeTube();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;
    void nextStep() override;

    // The tube from the first to the second position; the run ends after it.
    void createTube();

    VORN::Vector3 firstPosition{0, 0, 0};
    VORN::Vector3 secondPosition{0, 0, 0};
    int32_t diameter = 40;
};

}  // namespace zel
