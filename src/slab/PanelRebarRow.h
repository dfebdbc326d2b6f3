// One row of a slab panel's bar schedule and the drawing orientation that goes with the rows.
// Rows hold shared pointers to their representative bars, so a set of rows stays valid after
// the panel's groups have been rebuilt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class RebarData;
class walkingReinforcement;

struct PanelRebarRow {
    std::vector<std::pair<std::shared_ptr<RebarData>, int32_t>> lines;  // left empty by the panel
    int32_t kind = 0;  // 0-7 bar group kind, 8 truss bars, 9 lifting reinforcement
    std::shared_ptr<RebarData> bar;
    std::shared_ptr<walkingReinforcement> trussBar;
    int32_t steelGrade = 2;
    int32_t lineIndex = 0;
    int32_t count = 0;
    float length = 0.0f;      // kind 9
    float diameter = 0.0f;    // kind 9
    float unitWeight = 0.0f;  // kind 9, kg
    std::string name;
    std::string position;
    std::string remark;
};

// How the panel is shown in its drawing.
struct PanelDrawingFrame {
    float drawingAngle = 0.0f;  // radians, 0..2π
    VORN::Vector3 worldRotationAxis{0, 1, 0};
    bool drawingFlipped = false;
    VORN::Matrix4 drawingFlipTransform = VORN::Matrix4::IDENTITY;
    VORN::Matrix4 quarterTurnTransform = VORN::Matrix4::IDENTITY;  // written only for a quarter turn
    VORN::Vector3 barLabelAnchor{0, 0, 0};
    VORN::Vector3 barLabelAnchorInDrawing{0, 0, 0};
    VORN::Vector3 barLabelOffset{0, 0, 0};
};

struct PanelRebarStatistics {
    PanelDrawingFrame frame;
    std::vector<PanelRebarRow> rows;
};

// What a drawing layout tells the schedule: which drawing angles it accepts (direction code)
// and whether the hand-ring row is left out.
struct PanelDrawingChoice {
    int32_t directionCode = 0;
    bool hideHandRingRow = false;
};

// The bars of the hand-ring reinforcement of a panel.
struct HandRingBarSummary {
    int32_t count = 0;
    float diameter = 0.0f;
    float length = 0.0f;
};

}  // namespace zel
