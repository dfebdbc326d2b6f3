// The front reinforcement view "正视配筋图" of a beam's detail sheet: the outline with the key
// grooves and every bar group in a block of its own, with legend labels, bar dimensions, hoop
// positions and hanger dimensions. Nothing hides the bars here.
#include <array>
#include <memory>
#include <utility>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Draws one front view by walking a table of steps. The outline block comes first, because its
// extent sets up the dimension frame that label lanes and dimension spans are measured from. Each
// step then draws one bar group and adds its dimensions and labels to a single shared
// DimProcessor. finishBeamView is the one call that gets both that processor and the document, so
// it has to come after the last step.
struct ReinforcementStep {
    BeamBarSlot slot;
    const char* layer;
    std::array<bool, 4> dims;  // left, top, right, bottom
    // Passed on unchanged as the last argument of addRebarBatchDims, so it has no effect in a step
    // whose four dims are all false.
    uint32_t kind;
    bool labels;
    bool anchorHeads;
};

// Hoop positions on the top row: each hoop's offset plus the last vertex of its first polyline.
void addReinforcementHoopPositions(const Matrix4& view, DimProcessor& dp, const RebarBatch& group)
{
    const float B = dp.frameExtent[3], T = dp.frameExtent[1];
    for (const auto& bar : group.copyRebarList(false)) {
        if (bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty())
            continue;
        const auto& v = bar->shape.lines.front().vertices.back();
        // Vertices are stored relative to the bar's offset, so the offset is added before the view
        // matrix is applied: offset x 1.5 and vertex x 0.1 put the hoop at model x 1.6.
        const Vector3 p = view * (bar->offset + Vector3(v.x, v.y, v.z));
        dp.addOuterDim(1, Vector2(p.x, B), Vector2(p.x, T), 0.02f, 4, 0);
    }
}

// Every vertex of the first hanger bar on the bottom row, and its heights inside the view.
void addReinforcementHangerDims(const Matrix4& view, DimProcessor& dp, const RebarBatch& group)
{
    const auto bars = group.copyRebarList(false);
    if (bars.empty())
        return;
    // The transformed vertices are used below as view coordinates, so no offset is added here,
    // unlike in the hoop positions.
    const auto shape = transformMultiLine(*bars.front(), view);
    const float B = dp.frameExtent[3], T = dp.frameExtent[1];
    for (const auto& line : shape->lines)
        for (const auto& v : line.vertices)
            dp.addOuterDim(0, Vector2(v.x, B), Vector2(v.x, T), 0.02f, 4, 0);
    for (const auto& line : shape->lines) {
        if (line.vertices.empty())
            continue;
        const auto& f = line.vertices.front();
        const auto& l = line.vertices.back();
        const float m = (f.x + l.x) / 2;
        // Only the height of each vertex counts. With the line's ends at x 1.0 and 1.4, m is 1.2
        // and a vertex at height y gives the points (1.0, y) and (1.2, y).
        for (const auto& v : line.vertices)
            dp.addInnerDim(Vector2(f.x, v.y), Vector2(m, v.y), 0.05f, 4);
    }
}

}  // namespace

Vector2 drawReinforcementFrontView(const BeamSheetContext& context, DXF_IO& document, const Vector3& viewPoint)
{
    // Without a snapshot nothing is drawn and the size is zero; context.data() is reached only
    // past this check.
    if (!context.snapshot)
        return Vector2(0, 0);
    const float u = context.sheetTextUnit;
    const Vector3 p = beamViewReferencePoint(context);
    const Matrix4 M = beamViewMatrix(context, 2, Vector3(p.x, p.y, 0));
    SharedSegment2DList outline;
    const auto E = drawBeamOutlineBlock(context, document, M, viewPoint, true, outline, nullptr);

    DimProcessor dp;
    prepareViewDimensions(context, M, dp, E);
    dp.rowSpacing[0] = 4.2f, dp.rowSpacing[1] = 4.2f, dp.rowSpacing[2] = 4.2f, dp.rowSpacing[3] = 3.0f;
    dp.sideOptions = {3, 2, 3, 2};
    // Read after prepareViewDimensions has set the frame; both lanes are fixed from these copies.
    const float L = dp.frameExtent[0], T = dp.frameExtent[1], R = dp.frameExtent[2], B = dp.frameExtent[3];
    // With u = 0.1 and T = 0.6 this lane runs from y 1.5 to 1.95 across the full width, and the
    // other stands 1.02 to the right of R.
    const LabelLines laneA{{Vector2(L, T + 9 * u), Vector2(R, T + 13.5f * u)}};
    const LabelLines laneB{{Vector2(R + 10.2f * u, B), Vector2(R + 10.2f * u, T)}};

    const std::array<bool, 4> none{false, false, false, false};
    // The row order is the order in which groups are drawn and added to dp. Both hoop groups have
    // no side dimensions because their positions are added separately in the loop.
    const ReinforcementStep steps[] = {
        {BeamBarSlot::BottomBars, "PC-纵筋", {true, false, false, true}, 4, true, true},
        {BeamBarSlot::SideBars, "PC-扭筋", {false, false, true, true}, 4, true, true},
        {BeamBarSlot::EndHoops, "梁端头加强箍筋", {false, true, false, false}, 18, true, false},
        {BeamBarSlot::EndBottomHoops, "梁端头底部加强箍筋", {false, false, false, true}, 18, true, false},
        {BeamBarSlot::EndUBars, "梁端头加强U形箍筋", {true, false, false, false}, 18, true, false},
        {BeamBarSlot::EndUHangers, "梁端头加强U形吊筋", {false, false, true, false}, 18, true, false},
        {BeamBarSlot::EndBottomUBars, "梁端头底部端头加强U形箍筋", {true, false, false, false}, 18, true, false},
        {BeamBarSlot::EndBottomMesh, "梁端头底部网片", {false, false, false, true}, 18, true, false},
        {BeamBarSlot::Hoops, "PC-箍筋", none, 4, true, false},
        {BeamBarSlot::AdditionalHoops, "PC-箍筋", none, 4, true, false},
        {BeamBarSlot::ShroudWires, "PC-拉筋", none, 4, false, false},
        {BeamBarSlot::AdditionalErectionBars, "PC-附加钢筋", none, 4, true, false},
        {BeamBarSlot::ErectionBars, "PC-附加钢筋", {false, false, false, true}, 4, true, false},
        {BeamBarSlot::HaunchBars, "PC-附加钢筋", none, 4, true, true},
    };
    for (const ReinforcementStep& step : steps) {
        // A beam need not have every group; an absent one is skipped before it is dereferenced
        // below.
        RebarBatch* group = context.data().group(static_cast<int>(step.slot));
        if (!group)
            continue;
        drawBeamBarGroup(context, document, M, viewPoint, group, step.layer, false);
        const auto& d = step.dims;
        if (d[0] || d[1] || d[2] || d[3])
            addRebarBatchDims(M, dp, *group, d[0], d[1], d[2], d[3], ViewClipBox{}, -1, false, true, step.kind);
        if (step.labels)
            addRebarBatchLabels(M, dp, *group, laneA, laneB, step.slot == BeamBarSlot::Hoops, context.sheetScale, 0,
                                ViewClipBox{}, false);
        if (step.slot == BeamBarSlot::Hoops || step.slot == BeamBarSlot::AdditionalHoops)
            addReinforcementHoopPositions(M, dp, *group);
        if (step.slot == BeamBarSlot::AdditionalErectionBars)
            addReinforcementHangerDims(M, dp, *group);
        if (step.anchorHeads)
            drawBeamAnchorHeads(context, document, M, viewPoint, group, false);
    }
    return finishBeamView(dp, document, viewPoint, "正视配筋图");
}

}  // namespace zel
