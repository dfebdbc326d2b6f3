// Generation step 1 of a column: the vertical bars of the corner, b-side and h-side groups, their
// ends, and for a top column the staggered bends of the bar tops.
#include <algorithm>
#include <cmath>

#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "column/ColumnBarLayout.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

namespace {

using Vector3 = VORN::Vector3;

// Empty layers are kept, so layer indices do not shift; the record's y goes on as the column's z.
std::vector<std::vector<VORN::Vector2>> toPoints(const std::vector<Column2D_Data::PointList>& layers)
{
    std::vector<std::vector<VORN::Vector2>> out;
    for (const auto& layer : layers) {
        std::vector<VORN::Vector2> points;
        for (const auto& p : layer) points.emplace_back(p.x, p.y);
        out.push_back(std::move(points));
    }
    return out;
}

// The sum over all layers is the number of bars a group needs, since placeVerticalBarGroup uses up
// one bar per point.
size_t pointCount(const std::vector<std::vector<VORN::Vector2>>& layers)
{
    size_t n = 0;
    for (const auto& layer : layers) n += layer.size();
    return n;
}

// A column without a FloorLayer counts as standing in a storey of 3.0, so a height of 2.4 then
// gives a top gap of 0.6.
float storeyHeightOf(Column2& column)
{
    if (auto* floor = dynamic_cast<FloorLayer*>(column.findFloorLayer())) return floor->storeyHeight;
    return 3.0f;
}

// Top level of a bar's working line (bar frame: offset plus the last vertex).
SingleLine::Vertex* topVertex(RebarData& bar)
{
    // Bars without a line or without vertices give null, which callers must test before moving the
    // top.
    if (bar.shape.lines.empty() || bar.shape.lines.front().vertices.empty()) return nullptr;
    return &bar.editShape().lines.front().vertices.back();
}

}  // namespace

std::vector<std::shared_ptr<RebarData>> Column2::prepareVerticalBarGroup(ColumnBarSlot slot, int count)
{
    if (count == 0) {
        ensureBarCount(slot, 0, RebarKind::Bend);
        return {};
    }
    // An existing group is used as it is: the link task re-places the bars on a worker thread,
    // where the group's display settings must not be touched.
    RebarBatch* group = barSlot(slot) ? barSlot(slot) : ensureRebarBatch(slot, false);
    std::vector<std::shared_ptr<RebarData>> bars = group->copyBendRebarList();
    // Only a changed count resets the bars, and the list must be copied again because the earlier
    // copy no longer matches the group. With an unchanged count the bars keep their state,
    // including their own end points.
    if (static_cast<int>(bars.size()) != count) {
        ensureBarCount(slot, count, RebarKind::Bend);
        bars = group->copyBendRebarList();
        for (const auto& bar : bars) bar->reset(false);
    }
    return bars;
}

void Column2::placeVerticalBarGroup(const ColumnVerticalBarContext& context, const std::string& sleeveName, float r,
                                    float secondRadius, const ColumnBarEndTemplate& bottomTemplate,
                                    const std::vector<std::vector<VORN::Vector2>>& points,
                                    const std::vector<std::shared_ptr<RebarData>>& bars)
{
    const ColumnSetting2& s = *setting;
    const float g = context.topGap, b0 = s.onsiteHeightBottom(), cover = s.protectionLayerThickness();
    const int32_t type = context.endPartType;
    // c is the height of the bar's top above the column's top, negative when it ends inside. The
    // top-column case is tested first, so sleeve sizes never enter there: a gap of 0.6 and a cover
    // of 0.02 give 0.58.
    float c = 0;
    if (s.isTopColumn())
        c = s.autoVerticalExtendLength() ? g - cover : s.verticalBarExtendLength();
    else if (s.autoVerticalExtendLength())
        c = context.cavity ? g : AnchorPlate::dimension20For(r, type, sleeveName) + b0 + g;
    else
        c = s.verticalBarExtendLength();
    // d is the height of the bar's foot above the column's base level; it becomes the bar's offset
    // in y.
    float d = 0;
    if (!context.cavity) {
        d = AnchorPlate::sizeFor(r, type, sleeveName) - AnchorPlate::dimension16For(r, type, sleeveName) + b0;
    } else if (s.verticalRebarExtend()) {
        d = 0;
    } else {
        // A cavity column whose bars do not extend keeps both ends inside the concrete, so this
        // replaces the c chosen above. With H 2.8, cover 0.02 and b0 0.02 the bar runs from 0.04
        // to 2.78.
        d = cover + b0;
        c = -cover;
    }
    const float H = columnHeight();
    size_t next = 0;
    for (const auto& layer : points) {
        for (const VORN::Vector2& p : layer) {
            // Running out of bars ends the whole placement, not just the layer, so bars must hold
            // one entry per point.
            if (next >= bars.size()) return;
            RebarData& bar = *bars[next++];
            RebarData::EndPointProperty bottom = bottomTemplate.end;
            RebarData::EndPointProperty top = context.topEnd.end;
            if (bar.extraEndPoints[0]) {
                bottom.type = bar.extraEndPoints[0]->type;
                top = *bar.extraEndPoints[0];
            }
            // Set after the templates and the bar's own end point are applied, so that the values
            // from d and c win over any extension those carry.
            bottom.extension = -d;
            top.extension = c;
            bar.startBend = bar.endBend = Vector3::ZERO;
            bar.setRadius(r);
            // Zero stands for no separate plate radius; placeVerticalBars passes the same radius
            // twice and so gets zero.
            bar.startPlateRadius = secondRadius == r ? 0.0f : secondRadius;
            bar.setEndPointProperty(true, bottom);
            bar.setEndPointProperty(false, top);
            {
                // The lock covers only the exchange of the line and is released before the bar is
                // moved and rebuilt.
                std::lock_guard lock(bar.mutex);
                SingleLine line;
                // Must come before the lists are cleared, or the vertex block to be reused would
                // be gone.
                line.vertices = takeVertexStorage(bar.editShape().lines);
                line.vertices.reserve(2);
                bar.editBaseLines().clear();
                bar.editShape().lines.clear();
                line.addPoint(Vector3::ZERO);
                // The line starts at the bar's own origin, which lies at height d, so d is
                // subtracted to bring the top to H + c. With H 2.8, c 0.6 and d 0.15 the line is
                // 3.25 long and ends at 3.4 in the column's frame.
                line.addPoint(Vector3(0, H + c - d, 0));
                line.markArcsStale();
                bar.editShape().lines.push_back(std::move(line));
            }
            bar.setOffset(Vector3(p.x, d, p.y));
            bar.rebuildPending = true;
            bar.markOwnerDirty();
            if (bar.rebuildPending) bar.rebuild();
        }
    }
}

// Lays the three groups on the grid from computeBarPositions. The bars take their radii from the
// record, as outC, outB and outH may have been raised by the column below.
void Column2::placeVerticalBars(const Column2D_Data& detailRecord)
{
    const Column2D_Data* detail = &detailRecord;
    const ColumnSetting2& s = *setting;
    const bool cavity = s.columnType() == 1;
    const float rc = detail->rbRadius_Conner, rb = detail->rbRadius_BSide, rh = detail->rbRadius_HSide;
    float outC = 0, outB = 0, outH = 0;
    const ColumnBarPositions positions = computeBarPositions(*this, outC, outB, outH);
    const auto hSide = toPoints(positions.hSide), bSide = toPoints(positions.bSide), corner = toPoints(positions.corner);

    // Built per group because the sleeve name depends on the bar radius; the top end is the same
    // for all groups and sits in the context.
    auto bottomFor = [&](float r) {
        ColumnBarEndTemplate t;
        t.end.type = cavity ? 1 : 2048;
        t.end.hookDirection = Vector3::UNIT_Y;
        t.end.plateType = s.verticalBarAnchorType();
        t.end.name = s.sleeveNameFor(r);
        return t;
    };
    ColumnVerticalBarContext context;
    context.column = this;
    context.topGap = storeyHeightOf(*this) - columnHeight();
    context.endPartType = s.verticalBarAnchorType();
    context.cavity = cavity;
    context.topEnd.end.type = (cavity || !s.anchorEndPointVertical()) ? 1 : 2048;
    context.topEnd.end.hookDirection = Vector3::UNIT_Y;

    struct GroupPlan {
        ColumnBarSlot slot;
        const std::vector<std::vector<VORN::Vector2>>* points;
        float radius;
    };
    // The plans point to the local position lists, so they must not outlive this call.
    const GroupPlan plans[3] = {{ColumnBarSlot::VerticalCornerBars, &corner, rc},
                                {ColumnBarSlot::VerticalBSideBars, &bSide, rb},
                                {ColumnBarSlot::VerticalHSideBars, &hSide, rh}};
    for (const GroupPlan& plan : plans) {
        // The count comes from the same points the placement walks, which gives every point a bar.
        const auto bars = prepareVerticalBarGroup(plan.slot, static_cast<int>(pointCount(*plan.points)));
        const ColumnBarEndTemplate bottom = bottomFor(plan.radius);
        placeVerticalBarGroup(context, bottom.end.name, plan.radius, plan.radius, bottom, *plan.points, bars);
    }
    const float b0 = s.onsiteHeightBottom(), H = columnHeight();
    for (const GroupPlan& plan : plans) {
        RebarBatch* group = barSlot(plan.slot);
        if (!group) continue;
        for (const auto& bar : group->copyBendRebarList()) {
            // The axis spans the column from b0 to H whatever the bar's extensions, expressed in
            // the bar's frame. It needs the offset set by the placement: with b0 0.02, H 2.8 and
            // an offset of 0.15 it runs from -0.13 to 2.65.
            bar->axisStart = Vector3(0, b0 - bar->offset.y, 0);
            bar->axisEnd = Vector3(0, H - bar->offset.y, 0);
            bar->axisSet = true;
        }
    }
}

void Column2::generateVerticalBars()
{
    if (!verticalBarsDirty) return;
    verticalBarsDirty = 0;
    const auto detail = findDrawingSetting();
    // Without a record or layer colours all four vertical groups are emptied, the added bars
    // included.
    if (!detail || !layerColours) {
        ensureBarCount(ColumnBarSlot::VerticalCornerBars, 0, RebarKind::Bend);
        ensureBarCount(ColumnBarSlot::VerticalBSideBars, 0, RebarKind::Bend);
        ensureBarCount(ColumnBarSlot::VerticalHSideBars, 0, RebarKind::Bend);
        ensureBarCount(ColumnBarSlot::VerticalAddedBars, 0, RebarKind::Plain);
        return;
    }
    placeVerticalBars(*detail);
    const ColumnSetting2& s = *setting;
    // Only a top column bends its bar tops; any other is marked so that its bars get linked to the
    // column above.
    if (s.isTopColumn()) {
        const int32_t m = s.topBarExtendDirectionMask();
        std::array<std::vector<RebarData*>, 4> faces;  // -x, +z, +x, -z
        sortTopBarsByFace(verticalCornerBars, m, faces);
        // A corner bar of a rectangular section can be listed under both an x face and a z face.
        // The z faces win, so each bar is bent once; if the mask leaves out its z face, it stays
        // with the x face.
        for (RebarData* bar : faces[1]) {
            faces[0].erase(std::remove(faces[0].begin(), faces[0].end(), bar), faces[0].end());
            faces[2].erase(std::remove(faces[2].begin(), faces[2].end(), bar), faces[2].end());
        }
        for (RebarData* bar : faces[3]) {
            faces[0].erase(std::remove(faces[0].begin(), faces[0].end(), bar), faces[0].end());
            faces[2].erase(std::remove(faces[2].begin(), faces[2].end(), bar), faces[2].end());
        }
        // The narrowed masks let b-side bars go only to the z faces and h-side bars only to the x
        // faces, so they need no such clearing.
        sortTopBarsByFace(verticalBSideBars, m & (2 | 8), faces);
        sortTopBarsByFace(verticalHSideBars, m & (1 | 4), faces);
        // All four passes share the records, and their order decides the stacking: a later bar
        // goes under the earlier bends it meets. Each face's bars bend towards the opposite face.
        std::vector<BendRecord> records;
        for (RebarData* bar : faces[3]) bendTopBar(*bar, 0, 1, records);
        for (RebarData* bar : faces[1]) bendTopBar(*bar, 0, -1, records);
        for (RebarData* bar : faces[0]) bendTopBar(*bar, 1, 0, records);
        for (RebarData* bar : faces[2]) bendTopBar(*bar, -1, 0, records);
        // Must follow all the bends, since a straight bar has to clear every one of them.
        shortenBarsUnderBends(verticalCornerBars, records);
        shortenBarsUnderBends(verticalBSideBars, records);
        shortenBarsUnderBends(verticalHSideBars, records);
    } else {
        barLinkDirty = 1;
    }
    for (ColumnBarSlot slot : {ColumnBarSlot::VerticalCornerBars, ColumnBarSlot::VerticalBSideBars,
                               ColumnBarSlot::VerticalHSideBars})
        if (RebarBatch* group = barSlot(slot)) group->markRenderDataDirty();
    // The column below links its bars to these: it must link again.
    if (Column2* below = findAdjacentColumn(true)) below->barLinkDirty = 1;
}

// Appends to the face lists without clearing them, so the corner, b-side and h-side calls add up.
// A bar midway between two faces joins neither of them.
void Column2::sortTopBarsByFace(RebarBatch* group, int32_t m, std::array<std::vector<RebarData*>, 4>& faces)
{
    if (!group) return;
    const auto detail = findDrawingSetting();
    if (!detail) return;
    const bool circular = detail->isCycle;
    const float hx = detail->size_x / 2, hz = (circular ? detail->size_x : detail->size_y) / 2;
    // Face lists by bit: 1 -> 0 (-x), 2 -> 1 (+z), 4 -> 2 (+x), 8 -> 3 (-z). The group's bars are
    // held by its list; the raw pointers live as long as the step.
    for (const auto& shared : group->copyBendRebarList()) {
        RebarData* bar = shared.get();
        const float x = bar->offset.x, z = bar->offset.z;
        auto add = [&](int32_t bit, int index) {
            if (m & bit) faces[static_cast<size_t>(index)].push_back(bar);
        };
        if (circular) {
            // A circular section gives a bar at most one face, by its larger coordinate; equal
            // amounts count as z.
            if (std::fabs(x) > std::fabs(z)) {
                if (x < 0) add(1, 0);
                if (x > 0) add(4, 2);
            } else {
                if (z < 0) add(8, 3);
                if (z > 0) add(2, 1);
            }
            continue;
        }
        // Compares the distances to the two opposite faces: with hx 0.3 and x -0.25 they are 0.55
        // and 0.05, so the bar belongs to -x.
        if (hx - x > x + hx) add(1, 0);
        if (x + hx > hx - x) add(4, 2);
        if (hz - z > z + hz) add(8, 3);
        if (z + hz > hz - z) add(2, 1);
    }
}

// Lowers the bar's top below every recorded bend in its way, then bends it along (dx, dz) and
// records it for the bars that follow. A bar with its own top end point is neither bent nor
// recorded. The lowering is relative, so the line must have been laid anew beforehand or the drops
// would add up.
void Column2::bendTopBar(RebarData& bar, float dx, float dz, std::vector<BendRecord>& records)
{
    if (bar.extraEndPoints[1]) return;
    const ColumnSetting2& s = *setting;
    const float r = bar.radius;
    // With the automatic direction and r 0.01 the length is 0.24 + 0.025 = 0.265.
    const float L = (s.autoCheckTopBarExtendDirection() ? 24 * r : s.verticalBarHorizontalLength()) + 2.5f * r;
    const float x = bar.offset.x, z = bar.offset.z;
    const float minX = std::min(x, x + dx * L), maxX = std::max(x, x + dx * L);
    const float minZ = std::min(z, z + dz * L), maxZ = std::max(z, z + dz * L);
    float drop = 0;
    for (const BendRecord& rec : records) {
        // The boxes hold bar axes, so they count as apart only with more than 2r between them in x
        // or z.
        const bool apart = minX > rec.maxX + 2 * r || rec.minX > maxX + 2 * r || minZ > rec.maxZ + 2 * r
                           || rec.minZ > maxZ + 2 * r;
        if (!apart) drop = std::max(drop, rec.level + rec.radius);
    }
    if (SingleLine::Vertex* top = topVertex(bar)) top->y -= drop;
    RebarData::EndPointProperty end = bar.endPoints[1];
    const Vector3 direction(dx, 0, dz);
    const bool same = end.type == 3 && end.hookDirection.positionEquals(direction, 0.001f)
                      && std::fabs(end.hookLength - L) <= 1.1920929e-7f;
    // An end that already matches is not set again, but the rebuild below still runs because the
    // top may have moved.
    if (!same) {
        end.type = 3;
        end.hookDirection = direction;
        end.hookLength = L;
        bar.setEndPointProperty(false, end);
    }
    // Levels count downwards from the undropped top. For crossing bars of r 0.01 the first drops 0
    // and records 0.02, the second drops 0.03 and records 0.05, the third drops 0.06. The values
    // are positional, with the maxima before the minima.
    records.push_back({drop + 2 * r, r, maxX, maxZ, minX, minZ});
    bar.rebuildPending = true;
    bar.markOwnerDirty();
    bar.rebuild();
}

void Column2::shortenBarsUnderBends(RebarBatch* group, const std::vector<BendRecord>& records)
{
    if (!group) return;
    for (const auto& bar : group->copyBendRebarList()) {
        const int32_t type = bar->endPoints[1].type;
        // Bars bent by bendTopBar have type 3 and are skipped, as are tops of type 2048 and bars
        // with their own top end point.
        if (!(type == 1 || (type & 0x100) || (type & 0x200)) || bar->extraEndPoints[1]) continue;
        const float r = bar->radius, x = bar->offset.x, z = bar->offset.z;
        float drop = 0;
        for (const BendRecord& rec : records) {
            // The same test as in bendTopBar, with the bar's plan point in place of a box.
            // Shortened bars add no record, so they do not affect each other.
            const bool apart = x > rec.maxX + 2 * r || rec.minX > x + 2 * r || z > rec.maxZ + 2 * r
                               || rec.minZ > z + 2 * r;
            if (!apart) drop = std::max(drop, rec.level + rec.radius);
        }
        if (drop != 0)
            if (SingleLine::Vertex* top = topVertex(*bar)) top->y -= drop;
    }
}

}  // namespace zel
