// The command "Wall3D_AddRebar" (在墙上添加自由钢筋): free bars on one prefabricated wall by clicks on
// its face: horizontal bars along the whole wall, vertical bars over its whole height, or tie bars
// at the wall's tie positions inside a box drawn on the face; each kind can be cleared, and the
// diameter set. Stays at its point step until ESC.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

struct ShroudingData;

class Command_Wall3D_AddRebar final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    Command_Wall3D_AddRebar();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;
    void nextStep() override;
    // The preview of the kind: the bar line through the anchor point, or the tie positions.
    void updatePreview();

    float barDiameter = 0.008f;
    int32_t barKind = 0;  // 0 horizontal, 1 vertical, 2 ties
    VORN::Vector3 anchorPoint{0, 0, 0};
    std::shared_ptr<std::vector<ShroudingData>> tieCandidates;
};

}  // namespace zel
