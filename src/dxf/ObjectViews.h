// Orthographic views of a member on a detail sheet: the object's geometry projected through a view
// matrix (model metres to view space: x right, y up, z towards the viewer, the section plane at
// z = 0) and written into one unnamed block inserted at the view's position (millimetres). The
// three views differ only in the projection they ask for: the hidden-line projection of the
// object's mesh (optionally with the anchor plates of a bar group), the object's projected line
// set, and its projected outline.
//
// The views only read the object: a bar group's own lists are never touched, the anchor plates
// of a clipped view are handed to the projection as a list of their own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/ProjectionResult.h"
#include "render/MeshArrays.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class AnchorPlate;
class BaseObject;
class DXF_IO;
class RebarBatch;

// What the projections of one view share: the hidden-line mesh (rebuilt by each projection that
// is given hiding arrays) and the arrays of the body that hides the lines, both optional.
struct ViewProjectionContext {
    HiddenLineMesh hiddenLineMesh;
    const Vector3Array* hidingPoints = nullptr;
    const IndexArray* hidingIndices = nullptr;
};

// The clip box of a view; clipping only when both corners are given.
struct ViewClipBox {
    std::optional<VORN::Vector3> min, max;
    bool active() const { return min.has_value() && max.has_value(); }
};

// The object's geometry in the view: the bars and truss bars of a bar group, the visible mesh
// edges of a member body, or the lines of an outline object; an empty set for anything else.
// option1 cuts away what lies in front of the view plane, option2 keeps the front parts (bar
// groups only).
ProjectionResult projectObjectLines(ViewProjectionContext& context, BaseObject& object,
                                    const VORN::Matrix4& view, bool option1, bool option2,
                                    const ViewClipBox& clip);

// The object's projected outline: the polylines of its outline (member bodies and outline
// objects) or its bars' centre lines (bar groups), without hidden-line removal.
ProjectionResult projectObjectOutline(BaseObject& object, const VORN::Matrix4& view, const ViewClipBox& clip);

// The live anchor plates linked to the group's bars whose position (in the group's own space)
// lies strictly inside the clip box brought into that space; all of them without a box.
std::vector<std::shared_ptr<AnchorPlate>> anchorPlatesInClipBox(const RebarBatch& batch, const ViewClipBox& clip);

// Hidden-line view of the object; withPlates adds the anchor plates of a bar group. Without an
// object nothing is written (no block opened).
void drawObjectView(const VORN::Matrix4& view, DXF_IO& document, std::string_view layer,
                    const VORN::Vector3& viewOrigin, BaseObject* object,
                    const std::shared_ptr<ViewProjectionContext>& context, bool option1, bool option2,
                    const ViewClipBox& clip, bool withPlates);
void drawObjectViewNoContext(const VORN::Matrix4& view, DXF_IO& document, std::string_view layer,
                             const VORN::Vector3& viewOrigin, BaseObject* object, bool option1, bool option2,
                             const ViewClipBox& clip, bool withPlates);
// The object's line set (bars and trusses of a group, lines of other objects) with a line type.
int drawProjectedLinesView(const VORN::Matrix4& view, DXF_IO& document, std::string_view layer,
                           const VORN::Vector3& viewOrigin, BaseObject* object,
                           const std::shared_ptr<ViewProjectionContext>& context, int option1, int option2,
                           const ViewClipBox& clip, std::string_view lineType);
void drawProjectedOutlineView(const VORN::Matrix4& view, DXF_IO& document, std::string_view layer,
                              const VORN::Vector3& viewOrigin, BaseObject* object, const ViewClipBox& clip,
                              std::string_view lineType);

// The shared writer of projected line groups (see mergeOverlappingBitMasks).
inline DrawingExtent writeProjectedLineGroups(ProjectionResult lineSet, DXF_IO& document, std::string_view layer,
                                              std::string_view lineType)
{
    return mergeOverlappingBitMasks(std::move(lineSet), document, layer, lineType);
}

}  // namespace zel
