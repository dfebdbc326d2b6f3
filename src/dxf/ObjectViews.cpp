#include "dxf/ObjectViews.h"

#include <algorithm>
#include <utility>

#include "dxf/DXF_IO.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/BarTubeModel.h"
#include "layout/LineProjection.h"
#include "layout/RebarViewProjection.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector3;

namespace {

Matrix4 objectViewPlacement(const BaseObject& object)
{
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    Quaternion orientation = Quaternion::IDENTITY;
    object.worldTransform(position, orientation, scale);
    Matrix4 placement;
    placement.makeTransform(position, scale, orientation);
    return placement;
}

ProjectionResult objectViewEmptySet()
{
    return {std::make_shared<std::vector<TaggedPoint>>(), std::make_shared<SectionData>()};
}

// Untagged 2D segments of one source become a set with that source's bit.
ProjectionResult objectViewTaggedSet(const SharedSegment2DList& segments, uint64_t tag)
{
    ProjectionResult result = objectViewEmptySet();
    if (!segments)
        return result;
    result.segments->reserve(segments->size());
    for (const auto& p : *segments)
        result.segments->push_back({tag, p});
    return result;
}

MeshViewOptions objectViewOptions(bool option1, bool option2, const ViewClipBox& clip)
{
    MeshViewOptions options;
    options.clipAtViewPlane = option1;
    options.keepFront = option2;
    if (clip.active()) {
        options.boxMin = clip.min;
        options.boxMax = clip.max;
    }
    return options;
}

// Writes the set into an unnamed block inserted at the view origin.
void writeObjectViewBlock(DXF_IO& document, std::string_view layer, const Vector3& viewOrigin,
                          ProjectionResult set, std::string_view lineType)
{
    document.beginBlock({}, DRW_Coord(viewOrigin.x, viewOrigin.y, viewOrigin.z), layer, true);
    mergeOverlappingBitMasks(std::move(set), document, layer, lineType);
    document.endBlock();
}

}  // namespace

ProjectionResult projectObjectLines(ViewProjectionContext& context, BaseObject& object, const Matrix4& view,
                                    bool option1, bool option2, const ViewClipBox& clip)
{
    if (auto* batch = dynamic_cast<RebarBatch*>(&object))
        return projectMeshView(context.hiddenLineMesh, *batch, view, context.hidingPoints, context.hidingIndices,
                               objectViewOptions(option1, option2, clip));
    if (auto* body = dynamic_cast<SimpleMesh*>(&object)) {
        std::shared_ptr<MoveableMesh> mesh = body->mesh;
        if (mesh && mesh->positions && mesh->polygons && !mesh->polygons->empty())
            return objectViewTaggedSet(
                projectMeshOutline(*mesh->positions, *mesh->polygons, view * objectViewPlacement(object), option1),
                1);
        return objectViewEmptySet();
    }
    return projectObjectOutline(object, view, clip);
}

ProjectionResult projectObjectOutline(BaseObject& object, const Matrix4& view, const ViewClipBox& clip)
{
    (void)clip;
    const Matrix4 matrix = view * objectViewPlacement(object);
    HiddenLineMesh noHiding;
    if (auto* lines = dynamic_cast<Shape3D*>(&object))
        return lines->outline ? objectViewTaggedSet(projectMultiLine(noHiding, *lines->outline, matrix, false), 1)
                              : objectViewEmptySet();
    if (auto* body = dynamic_cast<SimpleMesh*>(&object))
        return body->outline ? objectViewTaggedSet(projectMultiLine(noHiding, *body->outline, matrix, false), 1)
                             : objectViewEmptySet();
    if (auto* batch = dynamic_cast<RebarBatch*>(&object)) {
        ProjectionResult result = objectViewEmptySet();
        uint64_t bit = 1;
        for (const auto& bar : batch->copyRebarList(true)) {
            if (!bar || bar->removed)
                continue;
            const auto shape = transformMultiLine(*bar, view);
            const ProjectionResult one =
                objectViewTaggedSet(projectMultiLine(noHiding, *shape, Matrix4::IDENTITY, false), bit);
            result.segments->insert(result.segments->end(), one.segments->begin(), one.segments->end());
            bit = bit == (uint64_t(1) << 63) ? 1 : bit << 1;
        }
        return result;
    }
    return objectViewEmptySet();
}

std::vector<std::shared_ptr<AnchorPlate>> anchorPlatesInClipBox(const RebarBatch& batch, const ViewClipBox& clip)
{
    std::vector<std::shared_ptr<AnchorPlate>> plates = batch.collectAnchorPlates();
    if (!clip.active())
        return plates;
    const Matrix4 toBatch = objectViewPlacement(batch).inverse();
    const Vector3 a = toBatch * *clip.min, b = toBatch * *clip.max;
    const Vector3 lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3 hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    std::erase_if(plates, [&](const std::shared_ptr<AnchorPlate>& plate) {
        const Vector3& p = plate->position;
        return !(lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z && p.z < hi.z);
    });
    return plates;
}

void drawObjectView(const Matrix4& view, DXF_IO& document, std::string_view layer, const Vector3& viewOrigin,
                    BaseObject* object, const std::shared_ptr<ViewProjectionContext>& context, bool option1,
                    bool option2, const ViewClipBox& clip, bool withPlates)
{
    if (!object)
        return;
    ViewProjectionContext fallback;
    ViewProjectionContext& shared = context ? *context : fallback;
    ProjectionResult lines = projectObjectLines(shared, *object, view, option1, option2, clip);

    document.beginBlock({}, DRW_Coord(viewOrigin.x, viewOrigin.y, viewOrigin.z), layer, true);
    mergeOverlappingBitMasks(std::move(lines), document, layer, "BYLAYER");
    if (auto* batch = dynamic_cast<RebarBatch*>(object); batch && withPlates) {
        // The plates go to the projection as a list of their own: the group stays as it is.
        std::vector<std::shared_ptr<AnchorPlate>> kept = anchorPlatesInClipBox(*batch, clip);
        std::vector<AnchorPlate*> plates;
        for (const auto& plate : kept)
            plates.push_back(plate.get());
        if (!plates.empty()) {
            TubeViewInput input = batchViewInput(*batch, view, nullptr);
            input.clipAtViewPlane = option1;
            input.keepFront = option2;
            mergeOverlappingBitMasks(projectAnchorPlates(shared.hiddenLineMesh, plates, input, shared.hidingPoints,
                                                         shared.hidingIndices),
                                     document, layer, "BYLAYER");
        }
    }
    document.endBlock();
}

void drawObjectViewNoContext(const Matrix4& view, DXF_IO& document, std::string_view layer, const Vector3& viewOrigin,
                             BaseObject* object, bool option1, bool option2, const ViewClipBox& clip, bool withPlates)
{
    drawObjectView(view, document, layer, viewOrigin, object, nullptr, option1, option2, clip, withPlates);
}

int drawProjectedLinesView(const Matrix4& view, DXF_IO& document, std::string_view layer, const Vector3& viewOrigin,
                           BaseObject* object, const std::shared_ptr<ViewProjectionContext>& context, int option1,
                           int option2, const ViewClipBox& clip, std::string_view lineType)
{
    if (!object)
        return 0;
    ViewProjectionContext fallback;
    ViewProjectionContext& shared = context ? *context : fallback;
    writeObjectViewBlock(document, layer, viewOrigin,
                         projectObjectLines(shared, *object, view, option1 != 0, option2 != 0, clip), lineType);
    return 0;
}

void drawProjectedOutlineView(const Matrix4& view, DXF_IO& document, std::string_view layer, const Vector3& viewOrigin,
                              BaseObject* object, const ViewClipBox& clip, std::string_view lineType)
{
    if (!object)
        return;
    writeObjectViewBlock(document, layer, viewOrigin, projectObjectOutline(*object, view, clip), lineType);
}

}  // namespace zel
