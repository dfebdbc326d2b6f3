// The annotations of a floor plan, written after its geometry with the same arguments: the axis
// net's dimensions, the panels' width, length and joint dimensions, the walls' dimension chains,
// the lifting-direction and truss-direction symbols, the labels of panels, beams, columns and
// walls, and the beams' installation-order numbers. Labels and symbols go through one dimension
// and text layout that keeps rows, texts and symbols apart; aligned dimensions of panels and walls
// are written at once.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class DimProcessor;
class DXF_IO;
class FloorLayer;

// Bits of the plan option word read by the annotations.
inline constexpr uint64_t kPlanPanelDims = 0x1;
inline constexpr uint64_t kPlanJointDims = 0x2;
inline constexpr uint64_t kPlanLabelName = 0x10000;
inline constexpr uint64_t kPlanLabelBars = 0x20000;
inline constexpr uint64_t kPlanLabelWeight = 0x40000;
inline constexpr uint64_t kPlanLabelSizes = 0x80000;
inline constexpr uint64_t kPlanLabelTruss = 0x100000;
inline constexpr uint64_t kPlanLiftSymbols = 0x200000;
inline constexpr uint64_t kPlanLabelArea = 0x400000;
inline constexpr uint64_t kPlanLabelGroupCode = 0x1000000;
inline constexpr uint64_t kPlanPanelInfo = 0x2000000;
inline constexpr uint64_t kPlanBeamInfo = 0x4000000;
inline constexpr uint64_t kPlanColumnInfo = 0x8000000;
inline constexpr uint64_t kPlanWallInfo = 0x10000000;
inline constexpr uint64_t kPlanInstallOrder = 0x40000000;
// The member kinds a plan takes: panels, beams, columns, walls and stairs.
inline constexpr uint64_t kPlanMemberKinds = 0x3e000000;
inline constexpr uint64_t kPlanTrussSymbols = 0x80000000;

// Where a label or symbol stands in the plan (metres) and its rotation (radians).
struct PlanLabelPlace {
    VORN::Vector3 point = VORN::Vector3::ZERO;
    float rotation = 0;
};

// The placement rule of labels and symbols: the object's main direction (the longer side of its
// outline box, local points) kept upright when asked; place 0 the box centre, 1-4 the outline
// vertex nearest a box corner moved inwards by along and across.
PlanLabelPlace placeLabel(const VORN::Matrix4& view, const BaseObject& object, const std::vector<VORN::Vector3>& outline,
                          int place, bool keepUpright, float along, float across);

// Aligned dimensions between world points, each with its keep-out boxes in the layout.
struct PlanDimContext {
    DXF_IO* document = nullptr;
    VORN::Matrix4 view;
    VORN::Quaternion viewRotation = VORN::Quaternion::IDENTITY;
    DimProcessor* processor = nullptr;
    float scale = 2.56f;
    float textHeight = 0.16f;
    // The box each written dimension's number prints in (plan metres: left, bottom, right, top).
    std::vector<std::array<float, 4>> numberBoxes;

    // One aligned dimension offset by the world vector; nothing when the points are not more than
    // 0.9 mm apart (the keep-out boxes are still added).
    void addAlignedDimension(const VORN::Vector3& offset, const VORN::Vector3& first, const VORN::Vector3& second);
};

// Writes the annotations the option word chooses; the floor is only read.
void drawPlanAnnotations(DXF_IO& document, const FloorLayer& floor, const VORN::Matrix4& view,
                         const VORN::Matrix4& floorMatrix, uint64_t options);

}  // namespace zel
