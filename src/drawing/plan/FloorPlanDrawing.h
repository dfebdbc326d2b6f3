// The floor plan of a floor layer as DXF: the plan outlines of its slab panels, prefabricated
// walls, beams, columns and stair flights, in plan coordinates (x, -z) in drawing units. The
// detail sheets insert it as the location plan; the plan exports draw it per floor.
#pragma once

#include <cstdint>
#include <string>

#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class FloorLayer;
class ThreadTaskBase;

// Bits of the plan option word this drawer reads: the member kinds it draws.
inline constexpr uint64_t kPlanDrawSlabs = 0x2000000, kPlanDrawBeams = 0x4000000, kPlanDrawColumns = 0x8000000,
                          kPlanDrawWalls = 0x10000000, kPlanDrawStairs = 0x20000000;
// Panel names written beside the panel outlines.
inline constexpr uint64_t kPlanPanelLabels = 0x10000;

// The block name of a floor's plan in a document: "FloorPlan-<floor id>".
std::string floorPlanBlockName(const FloorLayer& floor);
// Defines the floor's plan block (once per document) with the outlines on "PC-方位指示"; the
// option word's member bits choose the kinds (none set: every kind). Returns the block name.
std::string exportFloorBlock(DXF_IO& document, const FloorLayer& floor, uint64_t options);
// Draws the floor's plan at the point (metres): the plan block inserted there and, with the label
// bit, the panel names. Reads the floor only. Returns 0.
int exportFloorDrawing(ThreadTaskBase* task, DXF_IO& document, const FloorLayer& floor, const VORN::Vector3& at,
                       uint64_t options);

}  // namespace zel
