// The wall seen from below ("仰视图") with its grout sleeves, the outer leaf's reinforcement seen
// from the front ("外页配筋图") with its dimensions and bar labels, and the connector layout of the
// outer leaf and insulation ("外墙/保温连接件布置图").
#include <cmath>

#include "drawing/wall/WallViewHelpers.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/ObjectViews.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

// Outlines and sleeves are written to the document at once, while dimensions collect in D and
// become entities only at the end. Without a document nothing is drawn and a zero vector is
// returned.
VORN::Vector2 Wall_prefab3D::drawBottomView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position) const
{
    if (!document)
        return {0, 0};
    DXF_IO& doc = *document;
    const WallStatistics& s = statistics;
    // The view reference lies below the body centre by the full height of the parts box: a centre
    // at y = 1.5 with parts 3.0 high gives y = -1.5.
    const VORN::Vector3 reference(s.bodyCentre.x, s.bodyCentre.y - (s.partsMax.y - s.partsMin.y), s.bodyCentre.z);
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(10), reference, VORN::Vector2(0, 0), 0.0f, true);
    const VORN::Matrix4 worldView = worldViewOf(*this, V);
    DimProcessor D;
    D.textHeight = drawingScaleB;
    D.widthFactor = 0.85f;
    D.labelCharCount = 2;
    D.rowSpacing = {4.57f, 5.57f, 7.0f, 2.5f, 3.0f};
    D.sideOptions[3] = 18;  // right
    D.sideOptions[0] = 19;  // bottom
    setWallViewExtents(V, D, false, false, false, false);
    // The outline, sleeve and bar line helpers take this origin, scaled by 1000, while the
    // opening, dimension, text and title helpers take the unscaled position. Passing one in place
    // of the other would put that piece of the view far from the rest.
    const VORN::Vector3 origin = position * 1000.0f;

    // Grout sleeves of the edge members and flat parts.
    const auto sleeves = [&](const subwall_base* part, int slot) {
        // A slot may hold no bar group; the part then simply adds no sleeves.
        RebarBatch* group = barGroupInSlot(*part, slot);
        if (!group)
            return;
        drawObjectView(worldView, doc, "灌浆套筒", origin, group, nullptr, false, false, ViewClipBox{}, true);
        addAnchorPlateDims(worldView, D, *group, false, true, false, false, ViewClipBox{});
    };
    // Endpoint parts carry their sleeves on slots 5 and 6, flat parts on slot 2. The cut sections
    // read their sleeves from these same slots, so a change of slot numbering has to reach both
    // places.
    for (const subwall_base* part : subWallsOfKind(subwall_base::kEndpoint)) {
        sleeves(part, 5);
        sleeves(part, 6);
    }
    for (const subwall_base* part : subWallsOfKind(subwall_base::kFlat))
        sleeves(part, 2);

    drawPartOutlineBlock(V, doc, "墙主体", origin, mergedPart, 0, true, false);
    drawPartOutlineBlock(V, doc, "外墙", origin, outerLeafPart, 0, false, false);
    drawPartOutlineBlock(V, doc, "墙保温层", origin, insulationPart, 0, false, false);
    // Bars appear in this view only on request; a document without export options counts as not
    // asking for them.
    if (doc.exportOptions && doc.exportOptions->drawRebarAtWallMain)
        drawWallRebars(V, doc, position, false, false);
    drawOpeningOutlines(V, doc, position, false, true, false, false, true, D, false, true, false, false, false);

    // The outer dimensions are taken at both corners of the body box, so that its two extremes
    // enter the dimension rows.
    addOuterDimsAtPoint(V, D, true, true, false, false, s.bodyMin);
    addOuterDimsAtPoint(V, D, true, true, false, false, s.bodyMax);
    addLayerOuterDims(V, D, true, true, false, false, s);
    // This has to follow every call that adds to D, because dimensions added later would not be
    // turned into entities. No writeLabels call is needed, as this view collects no bar labels.
    buildDimensionEntities(D, doc, "PC-dim1", position);
    writeTexts(D, doc, "PC-dim1", position);
    return writeViewTitle(D, doc, position, "仰视图");
}

// Works on the outer leaf alone and returns a zero vector when the wall has none. Bars are drawn
// slot by slot, while their dimensions and labels gather in D until the closing calls write them.
VORN::Vector2 Wall_prefab3D::drawOuterLeafRebarView(const std::shared_ptr<DXF_IO>& document,
                                                    const VORN::Vector3& position) const
{
    if (!document || !outerLeafPart)
        return {0, 0};
    DXF_IO& doc = *document;
    const WallStatistics& s = statistics;
    // The reference is placed 0.1 beyond the smallest z of the parts box, so it lies outside the
    // parts and not at the body centre in depth.
    const VORN::Vector3 reference(s.bodyCentre.x, s.bodyCentre.y, s.partsMin.z - 0.1f);
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(2), reference, VORN::Vector2(0, 0), 0.0f, true);
    const VORN::Matrix4 worldView = worldViewOf(*this, V);
    DimProcessor D;
    D.textHeight = drawingScaleB;
    D.widthFactor = 0.85f;
    D.labelCharCount = 2;
    D.rowSpacing = {2.0f, 4.0f, 4.0f, 3.0f, 3.0f};
    D.sideOptions = {19, 19, 19, 19};
    subwall_base* leaf = outerLeafPart;
    // Has to run before the label zones are laid out, since they are measured from the frame
    // extent D holds afterwards. Only the leaf is passed, so the other wall parts do not widen the
    // frame.
    setViewExtents(V, D, {leaf}, true);
    const VORN::Vector3 origin = position * 1000.0f;
    drawPartOutlineBlock(V, doc, "墙主体", origin, leaf, 0, false, false);
    drawOpeningOutlines(V, doc, position, false, false, false, true, false, D, false, false, false, true, false);

    // Label zones beside the drawing extent.
    const float t = drawingScaleB;
    const auto& e = D.frameExtent;  // left, top, right, bottom
    const auto& r = D.rowSpacing;
    LabelLines horizontal, vertical;
    // Zones keep clear of the dimension rows by adding each side's row spacing. With the spacings
    // above, the upper zone starts 5t over the frame and the lower one 7.5t under it, its last
    // 1.5t being the zone's own height; the columns stand 5t to the left and 7t to the right.
    const float above = e[1] + (r[3] + 2) * t, below = e[3] - (r[2] + 2) * t - 1.5f * t;
    horizontal.push_back({{e[0], above}, {e[2], above + 1.5f * t}});
    horizontal.push_back({{e[0], below}, {e[2], below + 1.5f * t}});
    vertical.push_back({{e[0] - (r[0] + 3) * t, e[3]}, {e[0] - (r[0] + 3) * t, e[1]}});
    vertical.push_back({{e[2] + (r[1] + 3) * t, e[3]}, {e[2] + (r[1] + 3) * t, e[1]}});

    // The three slots differ only in dimensions: slot 1 is dimensioned as a whole batch along the
    // top, slot 2 bar by bar, and slot 3 gets labels but no dimensions. An empty slot is passed
    // over.
    for (int slot : {1, 2, 3}) {
        RebarBatch* group = barGroupInSlot(*leaf, slot);
        if (!group)
            continue;
        drawProjectedLinesView(worldView, doc, "PC-下部钢筋", origin, group, nullptr, 0, 0, ViewClipBox{}, "BYLAYER");
        if (slot == 1)
            addRebarBatchDims(worldView, D, *group, false, true, false, false, ViewClipBox{}, -1, false, true, 4);
        if (slot == 2)
            for (const auto& bar : group->copyRebarList(true))
                addRebarDims(worldView, D, *group, *bar, false, false, true, false, ViewClipBox{}, -1, false, true,
                             4 | 256);
        addRebarBatchLabels(worldView, D, *group, horizontal, vertical, false, drawingScaleA, 0, ViewClipBox{}, true);
    }
    buildDimensionEntities(D, doc, "PC-dim1", position);
    writeTexts(D, doc, "PC-dim1", position);
    // Needed in this view because the loop above leaves its bar labels in D; without this call
    // they would not be written.
    writeLabels(D, doc, position);
    return writeViewTitle(D, doc, position, "外页配筋图");
}

// Builds the layout from the outlines of the merged part, outer leaf and insulation, with the
// openings and dimensions on top. It handles no bar groups, so it needs neither a world view
// matrix nor label zones.
VORN::Vector2 Wall_prefab3D::drawConnectorLayoutView(const std::shared_ptr<DXF_IO>& document,
                                                     const VORN::Vector3& position) const
{
    if (!document)
        return {0, 0};
    DXF_IO& doc = *document;
    const WallStatistics& s = statistics;
    // Seen from the front with the view plane moved back by the depth of the wall's overall box.
    const VORN::Vector3 reference(s.bodyCentre.x, s.bodyCentre.y, s.bodyCentre.z + (s.overallMax.z - s.overallMin.z));
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(2), reference, VORN::Vector2(0, 0), 0.0f, true);
    DimProcessor D;
    D.textHeight = drawingScaleB;
    D.widthFactor = 0.85f;
    D.labelCharCount = 2;
    D.rowSpacing = {4.57f, 5.57f, 3.5f, 3.57f, 3.0f};
    D.sideOptions = {19, 19, 19, 19};
    const VORN::Vector3 origin = position * 1000.0f;
    drawPartOutlineBlock(V, doc, "墙主体", origin, mergedPart, 2, true, false);
    drawPartOutlineBlock(V, doc, "外墙", origin, outerLeafPart, 0, false, false);
    drawPartOutlineBlock(V, doc, "墙保温层", origin, insulationPart, 0, false, false);
    drawOpeningOutlines(V, doc, position, false, false, false, true, true, D, true, true, true, true, false);
    // Unlike the view from below, which asks for two sides, the outer dimensions here are
    // requested on all four.
    addOuterDimsAtPoint(V, D, true, true, true, true, s.bodyMin);
    addOuterDimsAtPoint(V, D, true, true, true, true, s.bodyMax);
    addLayerOuterDims(V, D, true, true, true, true, s);
    buildDimensionEntities(D, doc, "PC-dim1", position);
    writeTexts(D, doc, "PC-dim1", position);
    return writeViewTitle(D, doc, position, "外墙/保温连接件布置图");
}

}  // namespace zel
