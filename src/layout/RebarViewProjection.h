// The bars, truss bars and anchor plates of a bar group projected into a drawing view as tubes:
// silhouette lines, section arcs, circles and ellipses, each tagged with its source's bit (the
// running source number modulo 64), with parts inside a host mesh or behind host faces left out;
// and the rebar view of several groups with a host body, hiding one another.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/PolygonData.h"
#include "layout/MeshEdgeHiding.h"
#include "layout/ProjectionResult.h"
#include "layout/ProjectionSet.h"
#include "render/MeshArrays.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class AnchorPlate;
class HiddenLineMesh;
class RebarBatch;
struct TubeViewInput;

// The batch's placement (scene node, else its stored placement, else identity), times the extra
// matrix when given, with the orientations and the view's axes in the batch's coordinates.
TubeViewInput batchViewInput(const RebarBatch& batch, const VORN::Matrix4& viewMatrix,
                             const VORN::Matrix4* extraMatrix);

struct MeshViewOptions {
    bool clipAtViewPlane = false;
    bool keepFront = false;
    int barIndex = -1;  // -1: every bar
    bool allTrussBars = true;
    std::optional<VORN::Vector3> boxMin, boxMax;  // world coordinates
    const VORN::Matrix4* extraMatrix = nullptr;
};

// Sets the hidden-line mesh from the arrays (empties it without them), then projects the selected
// bars and truss bars; lines of different sources that coincide merge and carry both bits.
ProjectionResult projectMeshView(HiddenLineMesh& hiddenLineMesh, RebarBatch& batch, const VORN::Matrix4& viewMatrix,
                                 const Vector3Array* meshPoints, const IndexArray* meshIndices,
                                 const MeshViewOptions& options);

// Every bar and truss bar cut at the host's faces and hidden behind them; the hidden-line mesh is
// used as it is. Without host inputs: projectMeshView without mesh arrays.
ProjectionResult projectMeshViewWithFaces(HiddenLineMesh& hiddenLineMesh, RebarBatch& batch,
                                          const VORN::Matrix4& viewMatrix, const Vector3Array* hostPoints,
                                          const VORN::FastArray<PolygonData>* hostPolygons,
                                          const MeshViewOptions& options);

// The batch's anchor plates (start plate, end plate and further plates of every bar, removed
// ones left out), tagged by a running counter over the plates.
ProjectionResult projectObject(HiddenLineMesh& hiddenLineMesh, RebarBatch& batch, const VORN::Matrix4& viewMatrix,
                               const Vector3Array* meshPoints, const IndexArray* meshIndices,
                               const MeshViewOptions& options);
ProjectionResult projectAnchorPlates(HiddenLineMesh& hiddenLineMesh, const std::vector<AnchorPlate*>& plates,
                                     const TubeViewInput& input, const Vector3Array* meshPoints,
                                     const IndexArray* meshIndices);

// Circles where the bars cross the view plane (box in the batch's own coordinates); an edge lying
// in the plane gives circles at its two ends. No segments.
ProjectionResult projectBarSections(RebarBatch& batch, const VORN::Matrix4& viewMatrix,
                                    const std::optional<VORN::Vector3>& boxMin = std::nullopt,
                                    const std::optional<VORN::Vector3>& boxMax = std::nullopt);

// The silhouettes and sections of a set already in view space, merged per tag.
ProjectionResult buildProjectionResult(const HiddenLineMesh& hiddenLineMesh, ProjectionSet& set);

// The segments of the index pairs (first index -1: removed) merged.
std::shared_ptr<std::vector<VORN::Vector2>> mergeIndexedSegments(const VORN::FastArray<VORN::Vector3>& points,
                                                                 const std::vector<MeshEdge>& pairs);

// One bar group of a rebar view; its position in the list is its group number.
struct RebarViewEntry {
    uint8_t endPlates = 0;    // include the anchor plates at the bars' ends
    uint8_t startPlates = 0;  // include the anchor plates at the bars' starts
    VORN::Matrix4 extraMatrix = VORN::Matrix4::IDENTITY;
    std::shared_ptr<RebarBatch> batch;
};

// The member's body outline and the bars of every group, each hiding the others: group number ->
// 2D points (two per segment), -1 the body outline; the section items of all groups.
void projectRebarView(HiddenLineMesh& hiddenLineMesh, const Vector3Array& bodyPoints,
                      const VORN::FastArray<PolygonData>& bodyPolygons, const VORN::Matrix4& viewMatrix,
                      const std::vector<RebarViewEntry>& entries,
                      std::map<int64_t, std::shared_ptr<std::vector<VORN::Vector2>>>& output, SectionData& sections,
                      const Vector3Array* meshPoints, const IndexArray* meshIndices);

}  // namespace zel
