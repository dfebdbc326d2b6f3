// The floor plan of a floor layer as DXF, in plan millimetres seen from above. The detail sheets
// insert the floor's key plan block as their location plan; the plan exports draw the plan per
// floor and plan kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class FloorLayer;
class ThreadTaskBase;
struct FloorMemberInputs;

// Slab panels of detailed regions together with the table bit: the slab tables beside the plan.
inline constexpr uint64_t kPlanSlabTables = 0x2000000 | 0x800000;

// The matrices of a floor's plan: `view` takes world points (metres) to plan metres seen from
// above the floor's position, moved by the sheet offset; `floor` takes the floor's own reference
// data, stored relative to the floor, to the same plan.
struct FloorPlanMatrices {
    VORN::Matrix4 view, floor;
};
FloorPlanMatrices floorPlanMatrices(const FloorLayer& floor, const VORN::Vector2& sheetOffset);

// The block name of a floor's plan in a document: "FloorPlan-<floor id>".
std::string floorPlanBlockName(const FloorLayer& floor);
// Defines the floor's key plan block (once per document; inserted on "PC-方位指示"): the plan
// geometry the option word chooses, drawn at offset zero. Returns the block name.
std::string exportFloorBlock(DXF_IO& document, const FloorLayer& floor, uint64_t options);
// Draws the floor's plan with the sheet offset of the point (metres): the plan geometry and the
// annotations the option word chooses, with the bar or truss bits the member drawings (with a
// task as its child tasks, which hold the document), with the table bits the slab tables.
// Beams are drawn from the prepared inputs (prepareMemberDrawings on the application thread);
// without inputs none. Reads the floor only. Returns 0.
int exportFloorDrawing(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const FloorLayer& floor,
                       const VORN::Vector3& at, uint64_t options,
                       const std::shared_ptr<const FloorMemberInputs>& inputs = nullptr);
// The same into a document the caller holds; the member drawings run at once on this thread.
int exportFloorDrawing(ThreadTaskBase* task, DXF_IO& document, const FloorLayer& floor, const VORN::Vector3& at,
                       uint64_t options, const std::shared_ptr<const FloorMemberInputs>& inputs = nullptr);

}  // namespace zel
