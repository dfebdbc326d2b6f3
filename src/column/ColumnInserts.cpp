// Generation step 5 of a column: the air outlet from the bottom key recess out through one face,
// kept clear of the vertical bars, and the MJ1, MJ2 and MJ3 inserts on their faces.
#include <algorithm>
#include <cmath>

#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "column/ColumnBarLayout.h"
#include "column/ColumnSetting2.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

namespace {

using VORN::Vector3;

// Shifts the run's offset along the axis (0 x, 2 z) away from the first bar it would touch.
void avoidVerticalBars(RebarBatch* group, int axis, float runHeight, float pipeRadius, Vector3& offset)
{
    // Without a group or bars there is nothing to avoid, and the offset stays as the caller set
    // it.
    if (!group) return;
    const auto bars = group->copyBendRebarList();
    if (bars.empty()) return;
    // The first bar stands for the whole group: its radius, or that of its sleeve, is used as the
    // clearance for each bar tested below.
    float a = bars.front()->radius;
    if (AnchorPlate* sleeve = bars.front()->getEndAnchorPlate(true)) {
        // The sleeve counts only while the run is not well above it. With a pipe radius of 0.01
        // and a sleeve top at 0.30 the limit is 0.33, so a run at 0.32 keeps clear of the sleeve
        // and one at 0.35 only of the bar.
        if (3 * pipeRadius + sleeve->getDimension16() + sleeve->position.y > runHeight)
            a = AnchorPlate::dimension12For(sleeve->barRadius, sleeve->type, sleeve->name);
    }
    const float d = a + 0.02f;
    float& o = axis == 0 ? offset.x : offset.z;
    for (const auto& bar : bars) {
        const float b = axis == 0 ? bar->offset.x : bar->offset.z;
        // The shift goes in the positive direction and the search ends with the first hit. For a
        // bar at 0 with radius 0.01, d is 0.03, and a pipe of radius 0.01 at 0 moves to 0.04.
        if (b - d < o && o < b + d) {
            o = o + d + pipeRadius;
            return;
        }
    }
}

// Replaces the bar's whole geometry by one polyline through the points. The bar's offset is left
// alone, so callers set it themselves.
void layLine(RebarData& bar, float radius, const std::vector<Vector3>& points)
{
    bar.setRadius(radius);
    {
        std::lock_guard lock(bar.mutex);
        bar.editBaseLines().clear();
        bar.editShape().lines.clear();
        SingleLine line;
        for (const Vector3& p : points) line.addPoint(p);
        line.markArcsStale();
        bar.editShape().lines.push_back(std::move(line));
    }
    bar.rebuildPending = true;
    bar.markOwnerDirty();
}

}  // namespace

void Column2::placeFaceInserts(ColumnBarSlot slot, int32_t perFace, int32_t mask, float sideMargin,
                               const std::vector<float>& heights, float radius, float depth)
{
    const auto detail = findDrawingSetting();
    const int32_t faces = faceBitCount(mask);
    if (perFace == 0 || faces == 0 || !detail) {
        ensureBarCount(slot, 0, RebarKind::Beam);
        return;
    }
    // One bar per insert: two per face at two heights on four faces makes 16.
    ensureBarCount(slot, perFace * static_cast<int>(heights.size()) * faces, RebarKind::Beam);
    RebarBatch* group = barSlot(slot);
    const auto bars = group ? group->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
    const float W = detail->size_x, D = detail->isCycle ? detail->size_x : detail->size_y;
    const auto lines = faceInsertLines(perFace, mask, sideMargin, heights, depth, W, D, detail->isCycle);
    size_t next = 0;
    for (const auto& bar : bars) {
        // A removed bar is passed over without using up a line, so the live bars take the lines in
        // order.
        if (bar->removed) continue;
        if (next >= lines.size()) break;
        const InsertLine& line = lines[next++];
        bar->setOffset(Vector3::ZERO);
        layLine(*bar, radius, {line.outer, line.inner});
    }
}

// Runs once per embeddedPartsDirty. The vertical bars are generated before the outlet is placed,
// because avoidVerticalBars reads their positions and sleeves.
void Column2::placeAirOutletAndInserts()
{
    if (!embeddedPartsDirty) return;
    embeddedPartsDirty = 0;
    const auto detail = findDrawingSetting();
    if (!detail || !layerColours) {
        for (ColumnBarSlot slot : {ColumnBarSlot::AirOutlets, ColumnBarSlot::HoldingParts, ColumnBarSlot::Mj2Parts,
                                   ColumnBarSlot::Mj3Parts})
            ensureBarCount(slot, 0, RebarKind::Beam);
        return;
    }
    generateVerticalBars();
    routeGroutPipes();
    const ColumnSetting2& s = *setting;
    const float W = detail->size_x, D = detail->isCycle ? detail->size_x : detail->size_y;
    // The outlet ends 0.0001 outside the face, so that it does not stop exactly in the face's
    // plane.
    const float e = W / 2 + 0.0001f, f = D / 2 + 0.0001f;
    const float H = columnHeight();
    if (s.createKeyHoleBottom() && s.columnType() != 1) {
        // The sloping edge narrows the recess by tan(angle) times its depth. An edge distance of
        // 0.05, a tangent of 1 and a depth of 0.03 give 0.08; a width of 0.2 then leaves 0.02 on
        // each side of the centre, just enough to fit.
        const float inset = s.keyHoleEdgeDistanceBottom() + std::tan(s.keyHoleEdgeAngleBottom()) * s.keyHoleDepthBottom();
        const bool fits = W / 2 - inset > 0.019f && D / 2 - inset > 0.019f;
        const auto bars = ensureBarCount(ColumnBarSlot::AirOutlets, 1, RebarKind::Beam);
        if (!bars.empty()) {
            RebarData& bar = *bars.front();
            const float ys = fits ? s.onsiteHeightBottom() + s.keyHoleDepthBottom() : 0.0f;
            const float yr = s.onsiteHeightBottom() + s.airOutletHeight();
            const int32_t dir = s.airOutletDirection();
            // The lowest direction bit that is set wins. With none set the end coincides with the
            // bend point, which is why the fillet below is tested for a second leg of some length.
            Vector3 end(0, yr, 0);
            if (dir & 1)
                end.x = -e;
            else if (dir & 2)
                end.z = f;
            else if (dir & 4)
                end.x = e;
            else if (dir & 8)
                end.z = -f;
            const float r = s.airOutletRadius();
            layLine(bar, r, {Vector3(0, ys, 0), Vector3(0, yr, 0), end});
            {
                std::lock_guard lock(bar.mutex);
                SingleLine& line = bar.editShape().lines.front();
                if (!end.positionEquals(Vector3(0, yr, 0), 1e-6f)) line.filletEdges(0, 1, 1, 2, 2.5f * r);
            }
            Vector3 o = Vector3::ZERO;
            // An outlet running along x crosses the H side bars and is shifted along z; one
            // running along z crosses the B side bars and is shifted along x. The offset moves the
            // rising part as well.
            if (dir & (1 | 4))
                avoidVerticalBars(verticalHSideBars, 2, yr, r, o);
            else if (dir & (2 | 8))
                avoidVerticalBars(verticalBSideBars, 0, yr, r, o);
            bar.setOffset(o);
            bar.rebuildPending = true;
            bar.markOwnerDirty();
        }
    } else {
        ensureBarCount(ColumnBarSlot::AirOutlets, 0, RebarKind::Beam);
    }
    const int32_t all = 15;
    // A mask of -1 stands for all four faces.
    auto maskOf = [&](int32_t m) { return m == -1 ? all : m; };
    placeFaceInserts(ColumnBarSlot::HoldingParts, s.createHolding() ? 1 : 0, maskOf(s.holdingFaceMask()), 0,
                     {H - s.holdingMarginTop()}, s.holdingRadius(), s.holdingDepth());
    placeFaceInserts(ColumnBarSlot::Mj2Parts, s.createMj2() ? 2 : 0, maskOf(s.mj2FaceMask()), s.mj2MarginLeft(),
                     {s.mj2MarginBottom(), H - s.mj2MarginTop()}, s.mj2Radius(), s.mj2Depth());
    placeFaceInserts(ColumnBarSlot::Mj3Parts, s.createMj3() ? 2 : 0, maskOf(s.mj3FaceMask()), s.mj3MarginLeft(),
                     {H - s.mj3MarginTop()}, s.mj3Radius(), s.mj3Depth());
    refitBuiltInBoxes();
    for (RebarBatch* group : {airOutlets, holdingParts, mj2Parts, mj3Parts})
        if (group) group->markRenderDataDirty();
}

}  // namespace zel
