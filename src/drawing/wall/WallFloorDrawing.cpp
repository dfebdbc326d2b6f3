// A prefabricated wall drawn into a floor's drawings: its whole geometry (body and bars with the
// hidden parts removed) as one block, or its bars and grout sleeves only, projected through the
// floor drawing's view. Both run as worker tasks, one per wall, into one shared document.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drawing/wall/WallViewHelpers.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ObjectViews.h"
#include "geometry/MoveableMesh.h"
#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/RebarViewProjection.h"
#include "rebar/RebarBatch.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// What one bars request draws with: the view of world-placed bar groups, the occluders and the
// option bits (1 bar groups, 2 grout sleeves).
struct FloorBarContext {
    HiddenLineMesh hiddenLineMesh;
    VORN::Matrix4 view;
    bool projectionOption = false;
    const Vector3Array* occluderPoints = nullptr;
    const IndexArray* occluderIndices = nullptr;
    DXF_IO* document = nullptr;
    VORN::Vector3 origin;
    int options = 0;
};

void writeFloorGroupBlock(FloorBarContext& context, ProjectionResult lines, const char* layer)
{
    DXF_IO& document = *context.document;
    document.beginBlock({}, DRW_Coord(context.origin.x, context.origin.y, context.origin.z), layer, true);
    mergeOverlappingBitMasks(std::move(lines), document, layer, "BYLAYER");
    document.endBlock();
}

MeshViewOptions floorViewOptions(const FloorBarContext& context)
{
    MeshViewOptions options;
    options.clipAtViewPlane = context.projectionOption;
    options.keepFront = false;
    options.barIndex = -1;
    options.allTrussBars = true;
    return options;
}

void drawFloorBarGroup(FloorBarContext& context, RebarBatch* group, const char* layer)
{
    if (!group || !(context.options & 1))
        return;
    ProjectionResult lines = projectMeshView(context.hiddenLineMesh, *group, context.view, context.occluderPoints,
                                             context.occluderIndices, floorViewOptions(context));
    writeFloorGroupBlock(context, std::move(lines), layer);
}

void drawFloorSleeves(FloorBarContext& context, RebarBatch* group)
{
    if (!group || !(context.options & 2))
        return;
    MeshViewOptions options;
    options.allTrussBars = false;
    ProjectionResult lines = projectObject(context.hiddenLineMesh, *group, context.view, nullptr, nullptr, options);
    writeFloorGroupBlock(context, std::move(lines), "灌浆套筒");
}

}  // namespace

int Wall_prefab3D::drawGeometryInFloorDrawing(ThreadTaskBase*, const std::shared_ptr<DXF_IO>& document,
                                              const VORN::Vector3& origin, const VORN::Matrix4& viewMatrix)
{
    if (!document)
        return 0;
    // Preparing the drawing data writes the wall's drawing state: the same lock as its sheets.
    std::unique_lock lock(drawingLock);
    if (!statistics.combinedMesh)
        collectRebarStatistics(false);
    std::shared_ptr<MoveableMesh> meshA, meshB;
    RebarViewSource source;
    std::vector<std::string> layers;
    collectAxonometricGeometry(meshA, meshB, source.entries, layers);
    if (meshA) {
        source.bodyPoints = meshA->positions.get();
        source.bodyPolygons = meshA->polygons.get();
    }
    ViewProjectionContext hiding;
    if (meshB) {
        hiding.hidingPoints = meshB->positions.get();
        hiding.hidingIndices = meshB->triangles.get();
    }
    // The entries carry the way back from the groups' world placement into the wall's frame, in
    // which the body mesh stands; the view is the floor's view of that frame.
    const VORN::Matrix4 view = viewMatrix * wallWorldMatrix(*this);
    DXF_IO& doc = *document;
    doc.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), "PC-预制墙", true);
    drawRebarView(view, doc, VORN::Vector3::ZERO, source, hiding, "墙主体", layers, true);
    doc.endBlock();
    return 0;
}

int Wall_prefab3D::drawBarsInFloorDrawing(ThreadTaskBase*, const std::shared_ptr<DXF_IO>& document,
                                          const VORN::Matrix4& viewMatrix, const VORN::Vector3& origin,
                                          bool projectionOption, const Vector3Array* occluderPoints,
                                          const IndexArray* occluderIndices, int options) const
{
    if (!document)
        return 0;
    FloorBarContext context;
    // Bar groups carry their world placement, so the floor's view of the world projects them
    // wherever they hang (on the wall or on one of its parts).
    context.view = viewMatrix;
    context.projectionOption = projectionOption;
    context.occluderPoints = occluderPoints;
    context.occluderIndices = occluderIndices;
    context.document = document.get();
    context.origin = origin;
    context.options = options;

    const subwall_mainSetting* m = mainSetting.get();
    // The detail sheets also show the ties of structure type 3; a floor drawing only those of 1.
    const bool ties = m && m->wallPrefabType == 1;
    const auto group = [&](RebarBatch* batch, const char* layer) { drawFloorBarGroup(context, batch, layer); };
    const auto slot = [&](const subwall_base* part, int n, const char* layer) {
        group(barGroupInSlot(*part, n), layer);
    };

    group(barGroupG, "预埋件");
    group(barGroupCH, "PC-纵筋");
    group(barGroupCV, "PC-箍筋");
    if (ties)
        group(barGroupCS, "PC-拉筋");
    if (beamPart) {
        slot(beamPart, 1, "PC-纵筋");
        slot(beamPart, 2, "PC-扭筋");
        slot(beamPart, 3, "PC-箍筋");
        slot(beamPart, 4, "PC-箍筋");
        if (ties)
            slot(beamPart, 5, "PC-拉筋");
    }
    for (const subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
        for (int n : {1, 2, 3})
            slot(part, n, "PC-纵筋");
        for (int n : {4, 5, 6})
            slot(part, n, "PC-箍筋");
        if (ties)
            for (int n : {7, 8})
                slot(part, n, "PC-拉筋");
        drawFloorSleeves(context, barGroupInSlot(*part, 2));
    }
    const bool omitSecond = m && m->isTopFloorWall != 0;
    for (const subwall_base* part : subWallsOfKind(subwall_base::kEndpoint)) {
        slot(part, 5, "PC-纵筋");
        if (!omitSecond)
            slot(part, 6, "PC-纵筋");
        slot(part, 7, "PC-纵筋");
        for (int n : {8, 9, 10})
            slot(part, n, "PC-箍筋");
        if (ties)
            for (int n : {11, 12})
                slot(part, n, "PC-拉筋");
        drawFloorSleeves(context, barGroupInSlot(*part, 5));
        drawFloorSleeves(context, barGroupInSlot(*part, 6));
    }
    for (int32_t kind : {subwall_base::kLinkTop, subwall_base::kLinkBottom})
        for (const subwall_base* part : subWallsOfKind(kind)) {
            for (int n = 1; n <= 5; ++n)
                slot(part, n, "PC-构造筋");
            if (ties)
                slot(part, 6, "PC-拉筋");
        }
    return 0;
}

}  // namespace zel
