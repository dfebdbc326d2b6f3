// What the GFC import reads of one storey: element sections per kind, grid axes, cable boxes and
// water stops with their meshes, and the storey height. Filled by GFC_IO_Import::readGfcFile;
// the GFC model is gone once it is filled.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "recognition/ElementSection.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class MoveableMesh;

// Plan outline of one profile swept along one path (metres, plan (x, z) as (x, y)).
struct ShapeOutline {
    float width = 0.0f;
    VORN::Vector3 end{0, 0, 0};
    VORN::Vector3 start{0, 0, 0};
    float bottom = 0.0f;
    float height = 0.0f;
    std::vector<VORN::Vector2> outline;
};

// A grid axis of the plan: its label, then end and start (x, z).
struct GfcAxisLine {
    std::u16string label;
    float endX = 0.0f, endZ = 0.0f;
    float startX = 0.0f, startZ = 0.0f;
};

struct GfcCableBoxData {
    std::shared_ptr<MoveableMesh> mesh;
    std::u16string id;
    std::u16string name;
    std::array<float, 3> origin{0, 0, 0};
    std::array<float, 4> orientation{1, 0, 0, 0};  // w, x, y, z
    std::u16string elementName;
    double devElev = 0.0;
};

struct GfcWaterStopData {
    std::shared_ptr<MoveableMesh> mesh;
    std::u16string id;
    std::u16string name;
    std::array<float, 3> origin{0, 0, 0};
    std::array<float, 4> orientation{1, 0, 0, 0};  // w, x, y, z
    double devElev = 0.0;
    double nominalDiameter = 0.0;
    double casingOuterDiameter = 0.0;
};

struct GfcFloorRecord {
    std::vector<ElementSection> plateSections;  // a plate's holes are its sections' children
    std::vector<ElementSection> plateJointSections;
    std::vector<ElementSection> columnSections;
    std::vector<ElementSection> beamSections;
    std::vector<ElementSection> wallSections;
    std::vector<ElementSection> stairSections;  // GFC stairs are not imported
    std::vector<GfcAxisLine> xAxisLines;
    std::vector<GfcAxisLine> yAxisLines;
    std::vector<GfcCableBoxData> cableBoxes;
    std::vector<GfcWaterStopData> waterStops;
    // Metres; a millimetre "Height" (above 30) is converted when read, 0 or less keeps 3.
    float storeyHeight = 3.0f;
};

}  // namespace zel
