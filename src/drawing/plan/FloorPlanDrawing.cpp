/*
 * Draws one floor layer, either as a reusable key plan block or as a full drawing at a sheet
 * point. Both routes build the same pair of matrices and hand them to the geometry writer; the
 * full drawing then adds annotations, member drawings and slab tables in that order. The public
 * drawing overloads meet in one function, where a shared handle on the document decides whether
 * member drawings may go to a child task.
 */
#include "drawing/plan/FloorPlanDrawing.h"

#include "drawing/plan/FloorMemberDrawings.h"
#include "drawing/plan/FloorPlanAnnotations.h"
#include "drawing/plan/FloorPlanGeometry.h"
#include "drawing/plan/FloorSlabTables.h"
#include "layout/ViewMatrices.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

constexpr const char* kPlanLayer = "PC-方位指示";

}  // namespace

std::string floorPlanBlockName(const FloorLayer& floor) { return "FloorPlan-" + std::to_string(floor.floorId); }

FloorPlanMatrices floorPlanMatrices(const FloorLayer& floor, const VORN::Vector2& sheetOffset)
{
    VORN::Vector3 p = floor.MultiThreadSceneNodePack::getPosition();
    // The lift goes into the view's position only: a floor at (12, 3, 8) gives the view (12, 3.5,
    // 8), while the shift below is (12, 0, 8).
    p.y += 0.5f;
    FloorPlanMatrices m;
    m.view = makeViewMatrix(viewRotationForKind(1), p, sheetOffset, 0.0f, true);
    VORN::Matrix4 shift;
    shift.makeTrans(VORN::Vector3(p.x, 0, p.z));
    // Applied right to left: a floor-relative point first moves to its place in the world and is
    // then seen through the view.
    m.floor = m.view * shift;
    return m;
}

std::string exportFloorBlock(DXF_IO& document, const FloorLayer& floor, uint64_t options)
{
    const std::string name = floorPlanBlockName(floor);
    // The name comes back even when nothing is drawn, so a repeated call for the same floor reuses
    // the block already defined.
    if (!document.hasDrawing() || document.findBlock(name))
        return name;
    DXF_IO::zUpToYUpRotation();
    DXF_IO::BlockScope block = document.beginBlock(name, VORN::Vector3::ZERO, kPlanLayer, false);
    const FloorPlanMatrices m = floorPlanMatrices(floor, VORN::Vector2(0, 0));
    drawPlanGeometry(nullptr, document, floor, m.view, m.floor, options);
    // An empty floor still gets a valid block: one short line keeps it measurable.
    document.addLine(VORN::Vector3::ZERO, VORN::Vector3(1, 0, 0), kPlanLayer, "BYLAYER", 256);
    return name;
}

namespace {

int drawFloor(ThreadTaskBase* task, DXF_IO& document, const std::shared_ptr<DXF_IO>& shared, const FloorLayer& floor,
              const VORN::Vector3& at, uint64_t options, const std::shared_ptr<const FloorMemberInputs>& inputs)
{
    if (!document.hasDrawing())
        return 0;
    const FloorPlanMatrices m = floorPlanMatrices(floor, VORN::Vector2(at.x, at.y));
    drawPlanGeometry(task, document, floor, m.view, m.floor, options);
    drawPlanAnnotations(document, floor, m.view, m.floor, options);
    // The member drawings: with a task one child that splits into a child per drawing, each
    // holding the document.
    if (planDrawsMembers(options)) {
        if (task && shared) {
            const VORN::Matrix4 view = m.view;
            const FloorLayer* target = &floor;
            // The closure copies the matrix, the options and both shared pointers, so it needs
            // none of this function's locals. The floor goes in as a bare pointer and must outlive
            // the task.
            task->addChildTask([shared, target, view, options, inputs](ThreadTaskBase* child) {
                const int result = drawMemberDrawings(child, shared, *target, view, options, inputs);
                shared->closeThreadBlocks();
                return result;
            });
            task->submitChildren(true);
        } else {
            // The caller holds the document until this returns: a handle that owns nothing.
            const std::shared_ptr<DXF_IO> borrowed = shared ? shared : std::shared_ptr<DXF_IO>(std::shared_ptr<DXF_IO>{}, &document);
            drawMemberDrawings(nullptr, borrowed, floor, m.view, options, inputs);
        }
    }
    // The slab tables beside the plan: the TC tables when one region is of slab type 2.
    if ((options & kPlanSlabTables) == kPlanSlabTables) {
        // Both bits of the mask are needed to get here: the panel bit 0x2000000 alone does not
        // equal 0x2800000 and writes no table.
        if (floor.hasSlabTypeTwoRegion())
            writeTcPanelTables(document, floor, VORN::Vector2(at.x, at.y));
        else
            writeBottomPlateTable(document, floor, VORN::Vector2(at.x, at.y));
    }
    return 0;
}

}  // namespace

int exportFloorDrawing(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const FloorLayer& floor,
                       const VORN::Vector3& at, uint64_t options, const std::shared_ptr<const FloorMemberInputs>& inputs)
{
    if (!document)
        return 0;
    return drawFloor(task, *document, document, floor, at, options, inputs);
}

int exportFloorDrawing(ThreadTaskBase* task, DXF_IO& document, const FloorLayer& floor, const VORN::Vector3& at,
                       uint64_t options, const std::shared_ptr<const FloorMemberInputs>& inputs)
{
    // The null handle keeps member drawings on this thread even when a task is given, since a
    // child could not keep a borrowed document alive.
    return drawFloor(task, document, nullptr, floor, at, options, inputs);
}

}  // namespace zel
