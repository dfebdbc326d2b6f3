// The members of a floor drawn into its plan: the walls, stair flights, beams and columns with
// their bars, and the slab panels with their bars, truss bars and lifting points. With a task
// every drawing is a child task of it, writing into the one shared document.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "render/MeshArrays.h"
#include "vorn/core/Matrix4.h"

namespace zel {

class Beam2;
class DXF_IO;
class FloorLayer;
class MoveableMesh;
class ThreadTaskBase;
class subPlate;
struct BeamSheetSnapshot;

// Plan option bits of the member drawings.
inline constexpr uint64_t kPlanMemberBars = 0x20;       // panels with their bars
inline constexpr uint64_t kPlanMemberTrusses = 0x40;    // panels with truss bars and lifting points
inline constexpr uint64_t kPlanHiddenLines = 0x80;      // members against their own body
inline constexpr uint64_t kPlanBeamPlates = 0x8;        // the beams' consolidation plates

// What the member drawings read that only the application thread may make: the beams' drawing
// snapshots; the walls' drawing data are made in place by the preparation.
struct FloorMemberInputs {
    std::unordered_map<const Beam2*, std::shared_ptr<const BeamSheetSnapshot>> beams;
};

// True when the option word asks for member drawings (bars or truss bars).
inline bool planDrawsMembers(uint64_t options) { return options & (kPlanMemberBars | kPlanMemberTrusses); }

// Prepares the floor's members for the drawings the option word asks for, on the application
// thread before any export task: the beam snapshots go into `into`, the walls' drawing data are
// made where missing (under each wall's drawing lock). Nothing without member drawings.
void prepareMemberDrawings(FloorLayer& floor, uint64_t options, FloorMemberInputs& into);

// One slab panel's drawing handed to a worker: the document and the body mesh are held until
// the drawing has run; the hidden-line arrays are borrowed from the mesh (or the panel's own).
struct PanelDrawJob {
    std::shared_ptr<DXF_IO> document;
    const subPlate* panel = nullptr;
    VORN::Matrix4 matrix = VORN::Matrix4::IDENTITY;  // panel to plan
    uint64_t options = 0;
    const Vector3Array* vertices = nullptr;
    const IndexArray* indices = nullptr;
    std::shared_ptr<MoveableMesh> bodyMesh;

    void reset();
    void fill(const std::shared_ptr<DXF_IO>& document, const subPlate* panel, const VORN::Matrix4& matrix,
              uint64_t options, const Vector3Array* vertices, const IndexArray* indices,
              const std::shared_ptr<MoveableMesh>& bodyMesh);
    void release();
    // The panel's truss bars (option 0x40) and bars (0x20) through the matrix, hidden behind the
    // arrays when both are given. Returns 0.
    int run() const;
};

// The body a panel's bars are hidden behind in hidden-line mode: rebuilt without the cable-box
// openings (and without the other openings unless bars are drawn inside holes) when the panel
// has them or is chamfered; null when the panel's own body serves.
std::shared_ptr<MoveableMesh> panelHiddenLineBody(const subPlate& panel, bool drawRebarInHole);

// Draws the member drawings of the floor through the plan view: walls (0x10000000), stair
// flights (0x20000000, not with 0x80), beams (0x4000000) and columns (0x8000000) whose detail
// flag is set, slab panels of detailed regions (0x2000000) with their lifting points (0x40).
// Beams are drawn from the prepared snapshots; without inputs the beams are skipped. Returns 0.
int drawMemberDrawings(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const FloorLayer& floor,
                       const VORN::Matrix4& view, uint64_t options,
                       const std::shared_ptr<const FloorMemberInputs>& inputs);

}  // namespace zel
