// The section views of a beam's detail sheet: layer sections (plan cuts through one bar layer)
// and cross sections (cuts across the axis), each titled "n-n剖面". The bars of a layer are drawn
// from the snapshot's own copies of that layer; no group's list is ever exchanged.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimProcessor.h"
#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/RebarViewProjection.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Builds two kinds of section in the same order of work: cut the body mesh inside a block, set up
// a DimProcessor from the extent of the cut, draw bar groups while adding their dimensions and
// labels to it, and finish with a numbered title. Layer sections look at one bar layer and prefer
// that layer's own bar copies, while cross sections take whole groups and limit many of them to a
// thin box around the cut. The returned size is what drawDetailSheet uses to place the next
// section. Cross section numbers continue after the layer sections.
RebarBatch* sectionGroup(const BeamSheetContext& context, BeamBarSlot slot)
{
    return context.data().group(static_cast<int>(slot));
}

// Grows {min x, min y, max x, max y} by the points; a null list leaves it unchanged. Points (1, 2)
// and (4, 0) added to the inverted start value of drawCrossSection give {1, 0, 4, 2}. The order
// differs from frameExtent, where index 1 is read as the top and index 3 as the bottom.
std::array<float, 4> sectionExtentUnion(const std::array<float, 4>& a, const SharedSegment2DList& segments)
{
    std::array<float, 4> e = a;
    if (!segments)
        return e;
    for (const Vector2& p : *segments) {
        e[0] = std::min(e[0], p.x), e[1] = std::min(e[1], p.y);
        e[2] = std::max(e[2], p.x), e[3] = std::max(e[3], p.y);
    }
    return e;
}

// Copies the indices in order into the array type that the cutting and projection calls take; an
// empty list gives an empty array.
IndexArray sectionIndices(const VORN::FastArray<int>& list)
{
    IndexArray out;
    for (int i : list)
        out.push_back(i);
    return out;
}

// Lane lists A (above the view) and B (right of it) of the sections.
void sectionLanes(const BeamSheetContext& context, const DimProcessor& dp, LabelLines& a, LabelLines& b)
{
    // The lanes are computed from the frame as it is at this call, so any widening of frameExtent
    // has to be done before it. With u = 0.1 lane A covers 0.6 to 0.75 above the top and lane B
    // stands 0.72 right of the frame.
    const float u = context.sheetTextUnit;
    const float L = dp.frameExtent[0], T = dp.frameExtent[1], R = dp.frameExtent[2], B = dp.frameExtent[3];
    a = {{Vector2(L, T + 6 * u), Vector2(R, T + 7.5f * u)}};
    b = {{Vector2(R + 7.2f * u, B), Vector2(R + 7.2f * u, T)}};
}

// Row spacing is common to both kinds of section; only the side options differ between the
// callers.
void sectionSpacing(DimProcessor& dp, const std::array<uint32_t, 4>& sides)
{
    dp.rowSpacing[0] = 4.2f, dp.rowSpacing[1] = 4.2f, dp.rowSpacing[2] = 4.2f, dp.rowSpacing[3] = 3.0f;
    dp.sideOptions = sides;
}

// The cut bars of a group as circles, in a block on the layer.
void drawSectionCutBars(DXF_IO& document, const Matrix4& view, const Vector3& viewPoint, RebarBatch* group,
                        const char* layer)
{
    // Checked before the block is opened, so an absent group leaves no empty block behind.
    if (!group)
        return;
    document.beginBlock({}, DRW_Coord(viewPoint.x, viewPoint.y, viewPoint.z), layer, true);
    mergeOverlappingBitMasks(projectBarSections(*group, view), document, layer, "BYLAYER");
    document.endBlock();
}

// A group drawn, dimensioned (left, right, bottom) and labelled with the given bars.
void drawLayerBars(const BeamSheetContext& context, DXF_IO& document, const Matrix4& view, const Vector3& viewPoint,
                   DimProcessor& dp, RebarBatch* bars, const char* layer, const LabelLines& a, const LabelLines& b,
                   bool dims)
{
    if (!bars)
        return;
    drawBeamBarGroup(context, document, view, viewPoint, bars, layer, false);
    // Haunch bars come in with dims false: they are still drawn, labelled and given anchor heads,
    // but add no dimensions.
    if (dims)
        addRebarBatchDims(view, dp, *bars, true, false, true, true, ViewClipBox{}, -1, true, true, 4);
    addRebarBatchLabels(view, dp, *bars, a, b, false, context.sheetScale, 0, ViewClipBox{}, false);
    drawBeamAnchorHeads(context, document, view, viewPoint, bars, false);
}

// One group of the beam drawn with the bars of the current layer section (drawLayerBars with
// dimensions), only when it is the section's own group.
struct SectionBarGroupDrawer {
    // The references and pointers belong to the running drawLayerSection call, so the drawer must
    // not outlive it.
    const BeamSheetContext& context;
    DXF_IO& document;
    const Matrix4& view;
    const Vector3& viewPoint;
    DimProcessor& dp;
    BeamBarSlot sectionSlot;
    RebarBatch* sectionBars;
    const LabelLines& laneA;
    const LabelLines& laneB;

    // The group argument is only compared with the section's slot; what gets drawn is sectionBars.
    // In a section of EndUBars the call for EndUBars draws and the one for EndBottomHoops does
    // nothing.
    void operator()(BeamBarSlot group, const char* layer) const
    {
        if (group == sectionSlot)
            drawLayerBars(context, document, view, viewPoint, dp, sectionBars, layer, laneA, laneB, true);
    }
};

// The top height of a bar: offset y plus the higher of its first and last vertex.
float barTopHeight(const RebarData& bar)
{
    if (bar.shape.lines.empty() || bar.shape.lines.front().vertices.empty() ||
        bar.shape.lines.back().vertices.empty())
        return bar.offset.y;
    // Just the two end vertices are compared, not the ones between them: offset 0.5 with ends at 0
    // and 0.12 gives 0.62.
    return bar.offset.y +
           std::max(bar.shape.lines.front().vertices.front().y, bar.shape.lines.back().vertices.back().y);
}

}  // namespace

std::string beamSectionTitle(int number)
{
    const std::string n = std::to_string(number);
    return n + "-" + n + "剖面";
}

// Draws the section at the height of one layer record and returns the size from finishBeamView, or
// zero for a missing snapshot or an index past the end. The frame must be widened to the bars
// before the lanes are set, and all dimensions must be in dp before the finish.
Vector2 drawLayerSection(const BeamSheetContext& context, DXF_IO& document, const Vector3& viewPoint, size_t index)
{
    if (!context.snapshot || index >= context.snapshot->layerSections.size())
        return Vector2(0, 0);
    const BeamSheetDrawingData& data = context.data();
    const LayerSectionRecord& S = context.snapshot->layerSections[index];
    // layerGroups is matched to layerSections by index and may be shorter or hold null entries;
    // both cases end in the fallback to the whole group further down.
    RebarBatch* layerBars = index < data.layerGroups.size() ? data.layerGroups[index].get() : nullptr;
    const Vector3 p = beamViewReferencePoint(context);
    const Matrix4 M = beamViewMatrix(context, 1, Vector3(p.x, S.height, p.z));
    const auto& box = context.snapshot->drawingBox;
    // Hoops are viewed from the middle height of the drawing box, 0.3 for a box from 0 to 0.6, so
    // their outline view does not move with the height of the layer.
    const Matrix4 hoopView = beamViewMatrix(context, 1, Vector3(p.x, (box[1] + box[4]) / 2, p.z));

    // Stays zero when there is no mesh or the plane cuts nothing, so the frame is then built from
    // a zero extent.
    std::array<float, 4> E{0, 0, 0, 0};
    document.beginBlock({}, DRW_Coord(viewPoint.x, viewPoint.y, viewPoint.z), "PC-梁", true);
    if (const auto& mesh = data.bodyMeshWithoutKeys; mesh && mesh->positions && mesh->triangles) {
        SharedSegment2DList cut = cutMeshWithPlane(*mesh->positions, sectionIndices(*mesh->triangles), M, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt);
        // Points are taken in pairs as segments, so fewer than two give nothing to draw.
        if (cut && cut->size() >= 2) {
            const auto extent = document.addSegments(cut, "PC-梁", "BYLAYER");
            E = {extent.first.x, extent.first.y, extent.second.x, extent.second.y};
        }
    }
    if (!data.keyLoops.empty() && data.bodyMesh && data.bodyMesh->positions) {
        IndexArray loops;
        for (uint32_t i : data.keyLoops)
            loops.push_back(int32_t(i));
        // The key loops index the positions of bodyMesh, not those of the mesh without keys cut
        // above. Their segments are left out of E.
        SharedSegment2DList keys = cutMeshWithPlane(*data.bodyMesh->positions, loops, M, std::nullopt, std::nullopt,
                                                    std::nullopt, std::nullopt);
        if (keys && keys->size() >= 2)
            document.addSegments(keys, "键槽", "BYLAYER");
    }
    document.endBlock();

    DimProcessor dp;
    prepareViewDimensions(context, M, dp, E);
    // Both start at zero, so the range always contains x = 0: bars from -0.2 to 6.1 give -0.2 and
    // 6.1, while bars from 0.3 to 6.1 give 0 and 6.1.
    float a = 0, b = 0;
    for (const auto& bar : S.bars) {
        // Base lines take precedence over the shape lines whenever the bar has them.
        const auto& lines = !bar->baseLines.empty() ? bar->baseLines : bar->shape.lines;
        if (lines.empty() || lines.front().vertices.empty() || lines.back().vertices.empty())
            continue;
        a = std::min(a, bar->offset.x + lines.front().vertices.front().x);
        b = std::max(b, bar->offset.x + lines.back().vertices.back().x);
    }
    // Each end is tested against both sides of the frame, so the widening also holds if the view
    // reverses the x direction.
    for (float x : {a, b}) {
        const float mx = (M * Vector3(x, 0, 0)).x;
        dp.frameExtent[0] = std::min(dp.frameExtent[0], mx);
        dp.frameExtent[2] = std::max(dp.frameExtent[2], mx);
    }
    sectionSpacing(dp, {3, 2, 2, 2});
    LabelLines laneA, laneB;
    sectionLanes(context, dp, laneA, laneB);
    ViewClipBox tieBox;
    // Only height limits the ties: a layer at 0.3 takes the band from 0.2 to 0.4, and the ±1000
    // bounds leave the other two axes practically open.
    tieBox.min = Vector3(-1000, S.height - 0.1f, -1000);
    tieBox.max = Vector3(1000, S.height + 0.1f, 1000);

    const auto slot = static_cast<BeamBarSlot>(S.slot);
    // A layer record without its own copies falls back to the group's bars.
    RebarBatch* shown = layerBars ? layerBars : data.group(S.slot);
    // The test asks whether the beam has the group at all; the bars drawn are those in shown,
    // which may be the layer's own copies.
    if (slot == BeamBarSlot::BottomBars && sectionGroup(context, BeamBarSlot::BottomBars)) {
        drawLayerBars(context, document, M, viewPoint, dp, shown, "PC-纵筋", laneA, laneB, true);
        if (RebarBatch* haunch = sectionGroup(context, BeamBarSlot::HaunchBars)) {
            std::vector<std::shared_ptr<RebarData>> near;
            // Keeps the haunch bars whose top lies strictly within 0.08 of the layer: at height
            // 0.50 a top of 0.56 is kept and one of 0.59 is not.
            for (const auto& bar : haunch->copyRebarList(false))
                if (std::fabs(barTopHeight(*bar) - S.height) < 0.08f)
                    near.push_back(bar);
            // This variable owns the copied batch, and drawLayerBars gets just a raw pointer, so
            // it must stay in scope until that call returns.
            const auto layerHaunch = copySheetBars(near, false);
            drawLayerBars(context, document, M, viewPoint, dp, layerHaunch.get(), "PC-附加钢筋", laneA, laneB, false);
        }
    }
    if (slot == BeamBarSlot::SideBars && sectionGroup(context, BeamBarSlot::SideBars))
        drawLayerBars(context, document, M, viewPoint, dp, shown, "PC-扭筋", laneA, laneB, true);
    // Aggregate initialization follows the member order of the struct, so reordering its fields
    // means reordering this list.
    const SectionBarGroupDrawer drawSectionGroup{context, document, M, viewPoint, dp, slot, shown, laneA, laneB};
    drawSectionGroup(BeamBarSlot::EndUBars, "梁端头加强U形箍筋");
    drawSectionGroup(BeamBarSlot::EndBottomHoops, "梁端头底部端头加强U形箍筋");

    // The layer name for the erection bars at the end; a side bar section switches it to the tie
    // layer, whether or not the beam has ties.
    const char* lastLayer = "PC-箍筋";
    const float B = dp.frameExtent[3], T = dp.frameExtent[1];
    for (BeamBarSlot s : {BeamBarSlot::Hoops, BeamBarSlot::AdditionalHoops}) {
        RebarBatch* hoops = sectionGroup(context, s);
        if (!hoops)
            continue;
        drawProjectedOutlineView(hoopView, document, "PC-箍筋", viewPoint, hoops, ViewClipBox{}, "BYLAYER");
        for (const auto& bar : hoops->copyRebarList(false)) {
            if (bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty())
                continue;
            const auto& v = bar->shape.lines.front().vertices.back();
            // Positions go through the section's own matrix M, although the outlines above use
            // hoopView; the two differ only in the height of their origin.
            const Vector3 q = M * (bar->offset + Vector3(v.x, v.y, v.z));
            dp.addOuterDim(1, Vector2(q.x, B), Vector2(q.x, T), 0.02f, 4, 0);
        }
    }
    if (slot == BeamBarSlot::SideBars) {
        lastLayer = "PC-拉筋";
        if (RebarBatch* ties = sectionGroup(context, BeamBarSlot::ShroudWires)) {
            // The same box limits drawing and labels, so a tie outside the band gets neither.
            drawBeamBarGroup(context, document, M, viewPoint, ties, "PC-拉筋", false, false, false, tieBox);
            addRebarBatchLabels(M, dp, *ties, laneA, laneB, true, context.sheetScale, 0, tieBox, false);
        }
    }
    // Erection bars appear once, in the first layer section, whichever slot that section belongs
    // to.
    if (index == 0)
        if (RebarBatch* extra = sectionGroup(context, BeamBarSlot::ErectionBars)) {
            drawBeamBarGroup(context, document, M, viewPoint, extra, lastLayer, false);
            addRebarBatchLabels(M, dp, *extra, laneA, laneB, false, context.sheetScale, 0, ViewClipBox{}, false);
        }
    return finishBeamView(dp, document, viewPoint, beamSectionTitle(int(index) + 1));
}

// Draws the cut across the axis at the stored x and returns its size, or zero for a missing
// snapshot or an index out of range. Body edges and key grooves come from a slice on one side of
// the cut, while clipped bars come from a thinner box on both sides.
Vector2 drawCrossSection(const BeamSheetContext& context, DXF_IO& document, const Vector3& viewPoint, size_t index)
{
    if (!context.snapshot || index >= context.snapshot->crossSections.size())
        return Vector2(0, 0);
    const BeamSheetDrawingData& data = context.data();
    const BeamSheetSnapshot& snapshot = *context.snapshot;
    const float x = snapshot.crossSections[index];
    const Vector3 p = beamViewReferencePoint(context);
    const Matrix4 M = beamViewMatrix(context, 4, Vector3(x, p.y, p.z));
    // For a cut at x = 3.0 the body edges shown are those from 2.8 to 3.0, and barBox below takes
    // bars from 2.91 to 3.09.
    const Vector3 behindMin(x - 0.2f, -1000, -1000), behindMax(x, 1000, 1000);
    ViewClipBox barBox;
    barBox.min = Vector3(x - 0.09f, -1000, -1000);
    barBox.max = Vector3(x + 0.09f, 1000, 1000);

    // Minimums start huge and maximums hugely negative, so the first point merged replaces all
    // four values.
    std::array<float, 4> E{3e38f, 3e38f, -3e38f, -3e38f};
    HiddenLineMesh noHiding;
    document.beginBlock({}, DRW_Coord(viewPoint.x, viewPoint.y, viewPoint.z), "PC-梁", true);
    if (const auto& mesh = data.bodyMeshWithoutKeys; mesh && mesh->positions && mesh->triangles && mesh->edges) {
        SharedSegment2DList cut = cutMeshWithPlane(*mesh->positions, sectionIndices(*mesh->triangles), M, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt);
        SharedSegment2DList behind = projectMultiLineInBox(noHiding, *mesh->positions, sectionIndices(*mesh->edges), M,
                                                           true, behindMin, behindMax);
        // The cut face and the edges behind it both count towards the extent; the key grooves
        // drawn next do not.
        for (const SharedSegment2DList& list : {cut, behind})
            if (list && list->size() >= 2) {
                document.addSegments(list, "PC-梁", "BYLAYER");
                E = sectionExtentUnion(E, list);
            }
    }
    if (!data.keyIndices.empty() && data.bodyMesh && data.bodyMesh->positions) {
        IndexArray pairs;
        for (uint32_t i : data.keyIndices)
            pairs.push_back(int32_t(i));
        SharedSegment2DList keys =
            projectMultiLineInBox(noHiding, *data.bodyMesh->positions, pairs, M, true, behindMin, behindMax);
        if (keys && keys->size() >= 2)
            document.addSegments(keys, "键槽", "BYLAYER");
    }
    document.endBlock();
    // The minimum still exceeds the maximum only if no segment was merged; the start values must
    // not reach the dimension frame.
    if (E[0] > E[2])
        E = {0, 0, 0, 0};

    DimProcessor dp;
    prepareViewDimensions(context, M, dp, E);
    sectionSpacing(dp, {2, 2, 2, 3});
    LabelLines laneA, laneB;
    sectionLanes(context, dp, laneA, laneB);

    // Crossing dimensions take the bars of the first (last) layer section; without a layer record,
    // the group's own bars.
    auto layerOr = [&](bool last, RebarBatch* own) -> RebarBatch* {
        // This has to come first, because front() and back() need a non-empty list. A null entry
        // in the list also leads back to the group's own bars.
        if (data.layerGroups.empty())
            return own;
        RebarBatch* g = last ? data.layerGroups.back().get() : data.layerGroups.front().get();
        return g ? g : own;
    };
    const std::pair<BeamBarSlot, const char*> cutGroups[] = {{BeamBarSlot::BottomBars, "PC-纵筋"},
                                                             {BeamBarSlot::SideBars, "PC-扭筋"},
                                                             {BeamBarSlot::StripMainBars, "梁下挂线条纵筋"}};
    for (const auto& [slot, layer] : cutGroups) {
        RebarBatch* group = sectionGroup(context, slot);
        if (!group)
            continue;
        drawSectionCutBars(document, M, viewPoint, group, layer);
        const bool bottom = slot == BeamBarSlot::BottomBars;
        // Bottom bars use the first layer and set the fourth side flag; side bars and strip main
        // bars use the last layer and set the second. The call after it adds the first side from
        // the whole group.
        if (RebarBatch* crossing = layerOr(!bottom, group))
            addRebarCrossingDims(M, dp, *crossing, false, !bottom, false, bottom, ViewClipBox{}, -1, true);
        addRebarCrossingDims(M, dp, *group, true, false, false, false, ViewClipBox{}, -1, true);
    }
    const std::pair<BeamBarSlot, const char*> nearGroups[] = {{BeamBarSlot::Hoops, "PC-箍筋"},
                                                              {BeamBarSlot::StripDistributionBars, "梁下挂线条分布筋"}};
    for (const auto& [slot, layer] : nearGroups) {
        RebarBatch* group = sectionGroup(context, slot);
        if (!group)
            continue;
        // Drawing, dimensions and labels share barBox, so hoops further than 0.09 from the cut add
        // nothing to this view.
        drawBeamBarGroup(context, document, M, viewPoint, group, layer, false, false, false, barBox);
        addRebarBatchDims(M, dp, *group, false, true, true, false, barBox, -1, true, true, 4);
        addRebarBatchLabels(M, dp, *group, laneA, laneB, false, context.sheetScale, 0, barBox, false);
    }
    if (RebarBatch* hangers = sectionGroup(context, BeamBarSlot::AdditionalErectionBars)) {
        drawProjectedOutlineView(M, document, "PC-附加钢筋", viewPoint, hangers, barBox, "BYLAYER");
        // The outline is limited to barBox, but the crossing dimensions get an empty clip box
        // instead.
        addRebarCrossingDims(M, dp, *hangers, false, true, true, false, ViewClipBox{}, -1, true);
    }
    if (index == 0)
        if (RebarBatch* ties = sectionGroup(context, BeamBarSlot::ShroudWires)) {
            drawBeamBarGroup(context, document, M, viewPoint, ties, "PC-拉筋", false, false, false, barBox);
            addRebarBatchLabels(M, dp, *ties, laneA, laneB, false, context.sheetScale, 0, barBox, false);
        }
    // drawDetailSheet limits its layer sections by the same call, which keeps the numbering
    // continuous: with two of them, the first cross section is titled 3-3.
    const int m = beamLayerSectionMarkCount(int(snapshot.layerSections.size()), context.isSimpleDWG);
    return finishBeamView(dp, document, viewPoint, beamSectionTitle(int(index) + m + 1));
}

}  // namespace zel
