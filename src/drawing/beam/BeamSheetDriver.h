// The detail sheet of a beam group and a beam's bars in a floor plan, both drawn from the beam's
// sheet snapshot (taken on the application thread), so that an export worker never touches the
// live beam.
#pragma once

#include <string>

#include "render/MeshArrays.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class LayoutSet_Base;
class LayoutSet_Contents;
class RebarBatch;
struct BeamSheetSnapshot;
struct LayoutManagerState;

struct BeamSheetRequest {
    VORN::Vector3 origin = VORN::Vector3::ZERO;  // sheet origin, metres
    const LayoutSet_Base* layout = nullptr;       // the beam layout (an export's copy)
    const LayoutSet_Contents* contents = nullptr;
    int sheetIndex = 0;
    int floorIndex = 0;
    bool duplicate = false;
    std::string name;                     // the sheet's caption
    std::string floorPlanBlockName;       // the floor's plan block of the location plan
    float tableTextHeight = 0.0025f;      // the layout manager's, copied by the export
    const LayoutManagerState* numbering = nullptr;      // null: the layout manager's settings
};

// Frame, legend, front, reinforcement and plan views, sections and tie-hole layout (with the
// section switch of the export options), end views, tables, location plan and axonometric view
// (with the beam sheet options). False, drawing nothing, for a snapshot without drawing data (no
// drawing setting) or of a beam that is not precast, and nothing more when the frame cannot be
// drawn.
bool drawDetailSheet(const BeamSheetSnapshot& snapshot, DXF_IO& document, const BeamSheetRequest& request);

// The beam's bar groups into a floor plan through view x the beam's world placement, each group
// in a block of a generated name inserted at insertPoint on the group's layer; with withPlates
// the consolidation plates in a block on "预埋件". With hiding arrays (the beam's body in its own
// frame; both or neither) the bars' lines behind the body are removed.
void drawInPlan(const BeamSheetSnapshot& snapshot, bool withPlates, DXF_IO& document, const VORN::Matrix4& view,
                const VORN::Vector3& insertPoint, const Vector3Array* hidingPoints = nullptr,
                const IndexArray* hidingIndices = nullptr);
// Writes one bar group of a member into a plan: the group's projection through the matrix in a
// block of a generated name inserted at insertPoint on the layer named `name` (a fixed block name
// would repeat for every member of a drawing). Nothing for a null group.
// With hiding arrays the group's lines behind that mesh are removed; `clipAtViewPlane` cuts away
// what lies in front of the view plane.
struct GroupProjector {
    DXF_IO* document = nullptr;
    VORN::Vector3 insertPoint = VORN::Vector3::ZERO;
    const Vector3Array* hidingPoints = nullptr;
    const IndexArray* hidingIndices = nullptr;
    bool clipAtViewPlane = false;
    void drawGroup(RebarBatch* group, const VORN::Matrix4& matrix, const std::string& name) const;
};

}  // namespace zel
