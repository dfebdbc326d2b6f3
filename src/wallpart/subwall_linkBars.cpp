// The bar stages of a link run, in the wall's elevation frame: vertical bars over, under and
// beside the openings, horizontal bars, diagonal corner bars, sill bars and the tie bars.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/TieGrid.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/BarCranking.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/WallHoopLevels.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_link_base.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"

using VORN::Vector2;
using VORN::Vector3;

namespace zel {

// Cuts the line at p from one end to the other by the openings and returns the pieces outside
// them, in rising order. With alongX the line is horizontal and p is its height; otherwise it is
// vertical and p is its x. A line from 0 to 3 through an opening from 1 to 2 gives (0, 1) and (2,
// 3).
std::vector<std::pair<float, float>> splitLineByOpenings(float from, float to, float p,
                                                         const std::vector<std::array<float, 4>>& rects, bool alongX,
                                                         float minLength, float tolerance)
{
    std::vector<float> cuts{from};
    std::vector<std::pair<float, float>> remembered;
    const float widen = tolerance - 0.0005f;
    for (const auto& r : rects) {
        const float crossLo = alongX ? r[1] : r[0], crossHi = alongX ? r[3] : r[2];
        const float lo = alongX ? r[0] : r[1], hi = alongX ? r[2] : r[3];
        if (!(p > crossLo - widen && p < crossHi + widen))
            continue;
        // A line wholly inside an opening has nothing left.
        if (lo <= from && hi >= to)
            return {};
        bool added = false;
        for (float edge : {lo, hi})
            if (edge > from && edge < to) {
                cuts.push_back(edge);
                added = true;
            }
        // An opening with no edge strictly within the line does not touch its inside, since full
        // cover has already returned, so it need not be remembered.
        if (added)
            remembered.emplace_back(lo, hi);
    }
    cuts.push_back(to);
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<float, float>> pieces;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const float a = cuts[i], b = cuts[i + 1];
        if (b - a < minLength)
            continue;
        // The midpoint decides for the whole piece, because every opening edge within the line is
        // already a cut. This also holds for openings that overlap or touch.
        const float mid = (a + b) / 2;
        const bool inside = std::any_of(remembered.begin(), remembered.end(),
                                        [mid](const auto& r) { return mid >= r.first && mid <= r.second; });
        if (!inside)
            pieces.emplace_back(a, b);
    }
    return pieces;
}

namespace {

void redrawLinkBars(RebarBatch* batch)
{
    if (batch)
        batch->markRenderDataDirty();
}

// What every stage of a run reads from the wall.
struct RunView {
    std::shared_ptr<Wall_prefab3D> wall;
    const subwall_mainSetting* main = nullptr;
    // The run is the half-open range of segment indices from begin to end; a negative begin or an
    // end not past it means no run.
    int32_t begin = -1, end = -1;
    // Stays empty when the wall fills its openings, so lines split against it come back whole.
    std::vector<std::array<float, 4>> rects;  // left, sill, right, head

    bool empty() const { return begin < 0 || end <= begin; }
    const WallSegment& segment(int32_t s) const { return *wall->segments[size_t(s)]; }
    // The first part of the run's first (last) segment that holds parts.
    subwall_base* firstPartOf(bool last) const
    {
        if (empty())
            return nullptr;
        for (int32_t i = 0; i < end - begin; ++i) {
            const int32_t s = last ? end - 1 - i : begin + i;
            if (!segment(s).parts.empty() && segment(s).parts.front())
                return segment(s).parts.front();
        }
        return nullptr;
    }
    // Whether the segment just before (after) the run is missing or solid.
    bool solidBeyond(bool after) const
    {
        const int32_t s = after ? end : begin - 1;
        return s < 0 || size_t(s) >= wall->segments.size() || !segment(s).hasOpening();
    }
};

// Returns false only without a wall or its main setting. An empty run still gives true, so that
// callers can go on to clear the bars they laid before; they must test empty() before using
// segments.
bool viewRun(const subwall_base& part, RunView& v)
{
    v.wall = part.owningWall();
    if (!v.wall || !v.wall->mainSetting)
        return false;
    v.main = v.wall->mainSetting.get();
    v.begin = part.linkRunBegin();
    v.end = part.linkRunEnd();
    if (v.empty() || v.main->fillsOpenings())
        return true;
    for (int32_t s = v.begin; s < v.end; ++s)
        if (const SegmentOpening* o = v.segment(s).firstOpening())
            v.rects.push_back({o->x0, o->bottom, o->x1, o->top});
    return true;
}

// A door is a segment whose first opening starts at or below B, with 0.0001 of slack for rounding.
// A segment without an opening is not a door.
bool isDoorSegment(const WallSegment& segment, float B)
{
    const SegmentOpening* o = segment.firstOpening();
    return o && o->bottom <= B + 0.0001f;
}

// The batch moved so that its bars' coordinates are those of the wall's elevation frame.
RebarBatch* wallFrameBatch(subwall_base& part, RebarBatch*& slot, int colour)
{
    RebarBatch* batch = part.ensureRebarBatch(slot, colour, false);
    const Vector3 p = part.getPosition();
    if (!batch->getPosition().positionEquals(-p, 1e-6f))
        batch->setPosition(-p, false, false);
    return batch;
}


SingleLine segmentLine(const Vector3& a, const Vector3& b)
{
    SingleLine line;
    line.addPoint(a);
    line.addPoint(b);
    return line;
}

// Gives 0 for a missing or removed beam, so the heights derived from it then reach up to the upper
// cast zone.
float beamHeight(const Wall_prefab3D& wall)
{
    return wall.beamPart && !wall.beamPart->isRemoved() ? wall.beamPart->size.y : 0.0f;
}

// Cranks the horizontal bars of a wall-frame group around the vertical bars of the wall's bodies
// and edge members (their stages run first).
void crankAroundBodiesInWallFrame(Wall_prefab3D& wall, RebarBatch* group)
{
    if (!group)
        return;
    std::vector<CrossingSegment> segments;
    for (subwall_base* part : wall.subWallsOfKind(subwall_base::kFlat)) {
        auto* body = static_cast<subwall_flat*>(part);
        // Brings the body's bars up to date before they are read, or the cranks would follow old
        // positions.
        body->updateVerticalBars();
        body->updateEdgeBars();
        for (RebarBatch* b : {body->ve, body->veb, body->vee})
            collectCrossingSegments(b, part->getPosition(), segments);
    }
    for (subwall_base* part : wall.subWallsOfKind(subwall_base::kEndpoint)) {
        auto* member = static_cast<subwall_endpoint*>(part);
        member->verticalBarStage();
        member->edgeBarStage();
        collectCrossingSegments(member->verticalBars, part->getPosition(), segments);
        collectCrossingSegments(member->edgeBars, part->getPosition(), segments);
    }
    if (segments.empty())
        return;
    // The list is a copy but its entries are shared pointers, so the edits below reach the group's
    // own bars.
    for (const auto& bar : group->copyRebarList(true)) {
        bool changed = false;
        for (SingleLine& line : bar->editShape().lines)
            changed |= crankHorizontalLine(line, bar->offset, bar->radius, segments);
        if (changed)
            bar->markOwnerDirty();
    }
}

// The counterpart for vertical bars: they are cranked around the bottom bars of the beam, and
// nothing happens without a beam, with a removed one or when it yields no crossing segments.
void crankAroundBeamInWallFrame(Wall_prefab3D& wall, RebarBatch* group)
{
    subwall_beam* beam = wall.beamPart;
    if (!group || !beam || beam->isRemoved())
        return;
    std::vector<CrossingSegment> segments;
    collectBeamCrossingSegments(beam->bottomBars, beam->getPosition(), segments);
    if (segments.empty())
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        bool changed = false;
        for (SingleLine& line : bar->editShape().lines)
            changed |= crankVerticalLine(line, bar->offset, bar->radius, segments);
        if (changed)
            bar->markOwnerDirty();
    }
}

// One planned vertical bar before its shape is made: its two end heights and its place along the
// wall.
struct VerticalItem {
    float top, bottom, x;
};

}  // namespace

// ---- vertical bars ---------------------------------------------------------------------------------

void subwall_link_base::updateVerticalBars()
{
    RunView v;
    // The wall is looked up before the flag is tested or cleared, so a part that has no wall yet
    // stays dirty and is laid out later.
    if (!viewRun(*this, v) || !stageDirty2)
        return;
    // Cleared before the work starts, so a call that comes back here while the neighbours' stages
    // run returns at once.
    stageDirty2 = 0;
    wallFrameBatch(*this, verticalBars, 7);
    wallFrameBatch(*this, bottomBars, 7);
    const subwall_linkSetting2& ls = *linkSetting;
    const int32_t vType = ls.verticalRebar_link_Type;
    if (v.empty()) {
        // Asking for zero bars drops those of an earlier run; the redraw is needed for the change
        // to show.
        prepareBars(verticalBars, 7, 0, RebarKind::Plain);
        prepareBars(bottomBars, 7, 0, vType == 0 ? RebarKind::Hoop : RebarKind::Plain);
        redrawLinkBars(verticalBars);
        redrawLinkBars(bottomBars);
        return;
    }
    const subwall_mainSetting& m = *v.main;
    Wall_prefab3D& wall = *v.wall;
    const float rv = ls.verticalRebar_link_Radius, sv = ls.verticalRebar_link_Spacing;
    const float rh = ls.horizonRebar_link_Radius;
    const float c = m.protection_Layer_Thickness, B = m.onsiteHeight_bottom_main, U = m.onsiteHeight_upper_main;
    const int32_t T = m.wallPrefabType;
    // C is the underside of the beam, or of the upper cast zone when there is no beam, and B is
    // the top of the lower cast zone. The bars are first planned between these two heights and get
    // their end allowances afterwards.
    const float hb = beamHeight(wall), C = wall.size.y - U - hb, t = size.z;

    // Edge members beside the run: their bars stand first, the one after the run decides e.
    float e = 0.0f;
    auto lastMember = [&](int32_t s) -> subwall_endpoint* {
        const int i = wall.segments[size_t(s)]->lastIndexOfKind(kEndpoint);
        return i >= 0 ? static_cast<subwall_endpoint*>(wall.segments[size_t(s)]->parts[size_t(i)]) : nullptr;
    };
    subwall_endpoint* L = v.begin > 0 ? lastMember(v.begin - 1) : nullptr;
    subwall_endpoint* R = size_t(v.end) + 1 < wall.segments.size() ? lastMember(v.end) : nullptr;
    for (subwall_endpoint* member : {L, R})
        if (member) {
            member->verticalBarStage();
            member->edgeBarStage();
            e = member->setting->verticalRebarExtendLen;
        }

    // F takes bars of solid segments, of segments not classed as windows and of filled runs, Up
    // the pieces above a window, and S the pieces below it. F and Up end in verticalBars, S in
    // bottomBars.
    std::vector<VerticalItem> F, Up, S;
    if (m.fillsOpenings()) {
        subwall_base* a = v.firstPartOf(false);
        subwall_base* b = v.firstPartOf(true);
        if (a && b) {
            const float xa = a->getPosition().x, xb = b->getPosition().x + b->size.x;
            // A filled run is treated as one panel from the left of its first part to the right of
            // its last, with the outer bars held in by cover plus radius.
            for (float x : guardedBarPositions(xa + rv + c, xb - rv - c, sv, 0, 0.75f))
                F.push_back({C, B, x});
        }
    } else {
        for (int32_t s = v.begin; s < v.end; ++s) {
            const WallSegment& segment = v.segment(s);
            if (segment.parts.empty() || !segment.parts.front())
                continue;
            const subwall_base* P = segment.parts.front();
            // Over an opening the positions start right at the part's ends; the first and last are
            // dropped below, which leaves the edges to the neighbouring bars. Fewer than three
            // positions therefore leave none.
            const float inset = segment.hasOpening() ? 0.0f : rv + c;
            const float px = P->getPosition().x;
            std::vector<float> positions = guardedBarPositions(px + inset, px + P->size.x - inset, sv, 0, 0.75f);
            if (inset == 0.0f) {
                if (positions.size() < 3)
                    positions.clear();
                else
                    positions = std::vector<float>(positions.begin() + 1, positions.end() - 1);
            }
            const bool window = isAboveFirstPoint(segment);
            const float head = segment.hasOpening() ? segment.firstOpening()->top : 0.0f;
            for (float x : positions)
                for (const auto& [lo, hi] : splitLineByOpenings(B, C, x, v.rects, false, 0.01f, c)) {
                    if (!window)
                        F.push_back({hi, lo, x});
                    else if ((lo + hi) / 2 <= head)
                        S.push_back({hi, lo, x});
                    else
                        Up.push_back({hi, lo, x});
                }
        }
    }
    // Type 2 walls let the bars stand out above C by the edge member's extension length. In other
    // walls they run up through the beam and stop one cover below its top: a beam of 0.4 with
    // cover 0.02 adds 0.38.
    const float o = T == 2 ? e : hb - c;
    for (auto* list : {&Up, &F})
        for (VerticalItem& item : *list) {
            item.top += o;
            item.bottom += c;
        }
    // Bars below a window are drawn in at both ends by the cover and one bar diameter; with radius
    // 0.004 and cover 0.02 that is 0.028 at each end.
    for (VerticalItem& item : S) {
        item.top -= 2 * rv + c;
        item.bottom += 2 * rv + c;
    }
    // Half the distance between the two bar layers. In type 1 walls the vertical bars are the
    // outer layer, in others they lie just inside the horizontal ones. With thickness 0.2, cover
    // 0.02, rv 0.005 and rh 0.004 this gives 0.067 against 0.076 for the horizontal bars, and the
    // gap of 0.009 is rv plus rh, so they touch. updateHorizontalBars must keep the matching
    // order.
    const float zf = T == 1 ? t / 2 - (rv + c + m.extendLengthAtWelding) : t / 2 - (2 * rh + c + rv);

    std::vector<VerticalItem> upright = Up;
    upright.insert(upright.end(), F.begin(), F.end());
    const auto bars = freshBars(*this, verticalBars, 7, upright.size(), RebarKind::Plain);
    for (size_t k = 0; k < bars.size(); ++k) {
        const VerticalItem& item = upright[k];
        // One bar record carries both faces as two lines, so the record count is the number of
        // positions and not of drawn bars.
        MultiLine shape;
        shape.addLine(segmentLine(Vector3(item.x, item.bottom, -zf), Vector3(item.x, item.top, -zf)));
        shape.addLine(segmentLine(Vector3(item.x, item.bottom, zf), Vector3(item.x, item.top, zf)));
        bars[k]->setRadius(rv);
        bars[k]->setShape(shape);
        bars[k]->rebuild();
    }

    const int32_t sillKind = vType == 0 ? RebarKind::Hoop : RebarKind::Plain;
    const auto sill = freshBars(*this, bottomBars, 7, S.size(), sillKind);
    // The size check guards the indexing below, in case fewer bars came back than were asked for.
    if (!S.empty() && sill.size() == S.size()) {
        const float bottom = S.front().bottom;
        size_t first = 0;
        while (first < S.size()) {
            size_t last = first;
            // Neighbouring bars with the same top form one group. Exact comparison works because
            // equal sills go through the same arithmetic; two adjoining windows with the same sill
            // share a group.
            while (last + 1 < S.size() && S[last + 1].top == S[first].top)
                ++last;
            const float top = S[first].top;
            std::vector<float> xs;
            for (size_t i = first; i <= last; ++i)
                xs.push_back(S[i].x);
            if (vType == 0) {
                // The box lies on its side: its left and right carry the heights and its top and
                // bottom the two faces, while xs spreads the hoops along the wall.
                PlanBox box;
                box.left = bottom;
                box.top = zf;
                box.right = top;
                box.bottom = -zf;
                placeHoopRun(rv, xs, box, sill, first, 8, Vector3::UNIT_X, Vector3::UNIT_Y, 0.0f);
            } else {
                for (size_t i = first; i <= last; ++i) {
                    MultiLine shape;
                    // The points are drawn at x 0 and the place along the wall goes into the
                    // offset, because updateTieBars reads offset.x of these bars to find their
                    // segment.
                    shape.addLine(segmentLine(Vector3(0, bottom, zf), Vector3(0, top, zf)));
                    shape.addLine(segmentLine(Vector3(0, bottom, -zf), Vector3(0, top, -zf)));
                    sill[i]->setRadius(rv);
                    sill[i]->setShape(shape);
                    sill[i]->setOffset(Vector3(S[i].x, 0, 0));
                    sill[i]->rebuild();
                }
            }
            first = last + 1;
        }
    }
    // Must follow the shaping above, since rebuilding a shape from straight lines would lose the
    // cranks.
    crankAroundBeamInWallFrame(wall, verticalBars);
    redrawLinkBars(verticalBars);
    redrawLinkBars(bottomBars);
}

// ---- horizontal bars -------------------------------------------------------------------------------

namespace {

// Ends of the run's bars along the wall and their extensions past the run's ends.
struct RunExtent {
    float xa = 0, xb = 0, eL = 0, eR = 0;
    bool valid = false;
};

// The extension applies only at an end where the wall beyond is solid or stops; next to an opening
// it is 0, so no bar sticks out into it. The result stays invalid when no segment of the run has a
// part.
RunExtent runExtent(const RunView& v, float extension)
{
    RunExtent out;
    subwall_base* a = v.firstPartOf(false);
    subwall_base* b = v.firstPartOf(true);
    if (!a || !b)
        return out;
    out.xa = a->getPosition().x;
    out.xb = b->getPosition().x + b->size.x;
    out.eL = v.solidBeyond(false) ? extension : 0.0f;
    out.eR = v.solidBeyond(true) ? extension : 0.0f;
    out.valid = true;
    return out;
}

// Two face lines per piece of the level's line; false when the line falls wholly into openings.
bool shapeHorizontalBar(RebarData& bar, const RunView& v, const RunExtent& x, float y, float zf, float c, float radius)
{
    const auto pieces = splitLineByOpenings(x.xa, x.xb, y, v.rects, true, 0.01f, c);
    if (pieces.empty())
        return false;
    MultiLine shape;
    for (float z : {-zf, zf})
        for (const auto& [a, b] : pieces) {
            // Only a piece end lying on the run's end, within 0.001, gets the extension; ends at
            // openings just keep the cover. As callers put the cover into the extension, it
            // cancels out: a run starting at 1 with extension 0.22 and cover 0.02 has its bar
            // start at 0.8.
            const float a1 = std::fabs(a - x.xa) <= 0.001f ? a - x.eL : a;
            const float b1 = std::fabs(b - x.xb) <= 0.001f ? b + x.eR : b;
            shape.addLine(segmentLine(Vector3(a1 + c, y, z), Vector3(b1 - c, y, z)));
        }
    // The bar may have been removed by an earlier pass, so it is brought back before it is shaped.
    bar.setRemoved(false, true);
    bar.setRadius(radius);
    bar.setShape(shape);
    bar.rebuild();
    return true;
}

}  // namespace

void subwall_link_base::updateHorizontalBars()
{
    RunView v;
    if (!viewRun(*this, v) || !stageDirty1)
        return;
    stageDirty1 = 0;
    wallFrameBatch(*this, horizontalBars, 6);
    const subwall_mainSetting& m = *v.main;
    // Type 2 walls with auxiliarySwitch have no horizontal link bars; updateTieBars then looks for
    // the hoops of an edge member instead.
    if (v.empty() || (m.wallPrefabType == 2 && m.auxiliarySwitch)) {
        prepareBars(horizontalBars, 6, 0, RebarKind::Plain);
        redrawLinkBars(horizontalBars);
        return;
    }
    Wall_prefab3D& wall = *v.wall;
    const subwall_linkSetting2& ls = *linkSetting;
    const float rv = ls.verticalRebar_link_Radius, rh = ls.horizonRebar_link_Radius, sh = ls.horizonRebar_link_Spacing;
    const float dHole = ls.horizonRebar_link_HoleDistance, dBottom = ls.horizonRebar_link_BottomDistance;
    const float c = m.protection_Layer_Thickness, B = m.onsiteHeight_bottom_main;
    const float C = wall.size.y - m.onsiteHeight_upper_main - beamHeight(wall), t = size.z;

    // Bands are the height ranges taken up by openings. Levels are laid out separately below,
    // across and above them, so that the distance to a sill or head can be kept.
    std::vector<std::pair<float, float>> bands;
    if (m.fillsOpenings()) {
        bands.emplace_back(B, C);
    } else {
        float lowestTop = C;
        bool anyTop = false, door = false;
        for (int32_t s = v.begin; s < v.end; ++s) {
            const WallSegment& segment = v.segment(s);
            if (isAboveFirstPoint(segment))
                bands.emplace_back(segment.firstOpening()->bottom, segment.firstOpening()->top);
            if (isDoorSegment(segment, B))
                door = true;
            for (subwall_base* part : segment.parts)
                if (part && part->kind == kLinkTop) {
                    // The lowest underside among the parts over the openings closes the door's
                    // band; without such a part it stays at C.
                    const float y = part->getPosition().y;
                    lowestTop = anyTop ? std::min(lowestTop, y) : y;
                    anyTop = true;
                }
        }
        std::stable_sort(bands.begin(), bands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (door) {
            // The door's band begins at the lowest window sill of the run, or at 0 when there is
            // no window.
            float low = 0.0f;
            if (!bands.empty()) {
                low = bands.front().first;
                for (const auto& b : bands)
                    low = std::min(low, b.first);
            }
            bands.emplace_back(low, lowestTop);
        }
        std::vector<std::pair<float, float>> merged;
        for (const auto& b : bands) {
            // Touching bands are joined too. The door's band is added after the sort, so its start
            // is also compared instead of being taken as the higher one.
            if (!merged.empty() && b.first <= merged.back().second) {
                merged.back().first = std::min(merged.back().first, b.first);
                merged.back().second = std::max(merged.back().second, b.second);
            } else {
                merged.push_back(b);
            }
        }
        bands = std::move(merged);
    }
    std::vector<float> levels;
    // The first gap is the distance from the bottom; above an opening it becomes cover plus bar
    // radius, so a bar there keeps its cover to the head.
    float prev = B, gap = dBottom;
    for (const auto& [y0, y1] : bands) {
        const auto below = guardedBarPositions(prev + gap, y0 - dHole, sh, 0, 0.0f);
        levels.insert(levels.end(), below.begin(), below.end());
        const auto across = guardedBarPositions(y0, y1, sh, 0, 0.0f);
        // The first and last positions across a band are dropped, as the levels next to sill and
        // head belong to the rows below and above.
        if (across.size() > 2)
            levels.insert(levels.end(), across.begin() + 1, across.end() - 1);
        prev = y1;
        gap = rh + c;
    }
    const auto above = guardedBarPositions(prev + gap, C, sh, 0, 0.0f);
    // The topmost position is left out, so a single position gives no bar here.
    if (above.size() > 1)
        levels.insert(levels.end(), above.begin(), above.end() - 1);

    const RunExtent x = runExtent(v, c + ls.horizonRebar_link_ExtenLen);
    const float zf = m.wallPrefabType == 1 ? t / 2 - (2 * rv + rh + c + m.extendLengthAtWelding) : t / 2 - c - rh;
    const auto bars = freshBars(*this, horizontalBars, 6, levels.size(), RebarKind::Plain);
    // A level may be planned across a band where the openings take the whole run; its bar is then
    // marked removed so that it does not keep a shape.
    for (size_t i = 0; i < bars.size(); ++i)
        if (!x.valid || !shapeHorizontalBar(*bars[i], v, x, levels[i], zf, c, rh))
            bars[i]->setRemoved(true, true);
    crankAroundBodiesInWallFrame(wall, horizontalBars);
    redrawLinkBars(horizontalBars);
}

// ---- corner and sill bars --------------------------------------------------------------------------

void subwall_link_base::updateOpeningBars()
{
    RunView v;
    if (!viewRun(*this, v) || !stageDirty3)
        return;
    stageDirty3 = 0;
    layCornerBars();
    laySillBars();
}

namespace {

struct ObstacleLine {
    float x, y0, y1;
};

// The corner bar's path from S through P to E, bent along the limit when S passes it and turned
// along y at the first obstacle the leg from P to E crosses.
std::vector<Vector2> cornerBarPath(const Vector2& P, const Vector2& d, const Vector2& S, const Vector2& E, float limit,
                                   bool topLimit, const std::vector<ObstacleLine>& obstacles)
{
    std::vector<Vector2> path;
    const bool beyond = topLimit ? S.y > limit : S.y < limit;
    if (beyond && std::fabs(d.y) > 1e-6f) {
        // V is where the diagonal meets the limit; the length left over is laid level from there,
        // away from E. From P at height 2.5 with a 45 degree leg of 0.6 and the limit at 2.8,
        // about 0.424 is used up to V and 0.176 runs along the limit. The test on d.y keeps the
        // division from hitting zero.
        const Vector2 V(P.x + d.x * (limit - P.y) / d.y, limit);
        const float along = (S - V).length();
        const float sign = S.x >= E.x ? 1.0f : -1.0f;
        path.emplace_back(V.x + sign * along, V.y);
        path.push_back(V);
    } else {
        path.push_back(S);
    }
    for (const ObstacleLine& line : obstacles) {
        const SegmentIntersection2D hit = segmentIntersection2D(P, E, Vector2(line.x, line.y0), Vector2(line.x, line.y1));
        if (hit.kind < 0)
            continue;
        // The rest of the leg is turned upright at the obstacle and goes on up or down as the leg
        // did.
        const float cut = (E - hit.point).length();
        const float sign = E.y >= S.y ? 1.0f : -1.0f;
        path.push_back(hit.point);
        path.emplace_back(hit.point.x, hit.point.y + sign * cut);
        return path;
    }
    path.push_back(E);
    return path;
}

}  // namespace

void subwall_link_base::layCornerBars()
{
    RunView v;
    if (!viewRun(*this, v))
        return;
    wallFrameBatch(*this, conRoundBars, 6);
    const subwall_linkSetting2& ls = *linkSetting;
    if (v.empty() || !ls.createConRebarRound) {
        prepareBars(conRoundBars, 6, 0, RebarKind::Plain);
        redrawLinkBars(conRoundBars);
        return;
    }
    const subwall_mainSetting& m = *v.main;
    Wall_prefab3D& wall = *v.wall;
    // The corners lie at the openings of the run whether or not the wall fills them.
    std::vector<std::array<float, 4>> rects;
    for (int32_t s = v.begin; s < v.end; ++s)
        if (const SegmentOpening* o = v.segment(s).firstOpening())
            rects.push_back({o->x0, o->bottom, o->x1, o->top});
    // The old bars are cleared first, since a corner that is skipped below gets no shape and must
    // not show the one from an earlier pass.
    conRoundBars->clear();
    // Four corners on two faces make eight bars for each opening.
    const auto bars = freshBars(*this, conRoundBars, 6, 8 * rects.size(), RebarKind::Plain);
    const float rv = ls.verticalRebar_link_Radius, rh = ls.horizonRebar_link_Radius, rc = ls.conRebar_link_Radius;
    const float c = m.protection_Layer_Thickness, B = m.onsiteHeight_bottom_main;
    const float H = wall.size.y, Lw = wall.size.x, t = size.z;
    // The corner bars lie inside both the horizontal and the vertical layer, each counted with its
    // full diameter.
    const float zf = t / 2 - (2 * rh + c + 2 * rv + rc);
    const float topLimit = H - c - rc, bottomLimit = rc + c;
    // Anchorage length is the factor for the wall's materials and earthquake level times the bar's
    // diameter; the bar runs this far to each side of P.
    const float la = float(RebarData::anchorageLengthFactor(m.concrete_Intensity, m.rebar_Intensity,
                                                            m.anti_Earthquake_Level, 2 * rc)) *
                     2 * rc;
    // Moving P by delta in both x and y puts the 45 degree bar rc plus c away from the corner,
    // which leaves the cover free. With rc 0.006 and c 0.02, delta is about 0.0184 and the
    // distance 0.026.
    const float delta = (rc + c) / std::sqrt(2.0f);
    const float inset = c + rc;
    std::vector<std::array<float, 4>> doors;
    // Doors are gathered from the whole wall and not just the run, because a corner bar can reach
    // past the run's end.
    for (const auto& segment : wall.segments)
        if (isDoorSegment(*segment, B))
            for (const auto& [key, o] : segment->openings)
                doors.push_back({o.x0, o.bottom, o.x1, o.top});
    const float r2 = 1.0f / std::sqrt(2.0f);
    for (size_t k = 0; k < rects.size() && bars.size() == 8 * rects.size(); ++k) {
        const auto& r = rects[k];
        // The obstacles for legs going left are the wall's left end and the right edges of other
        // openings, for legs going right the mirror image. Each is moved off the edge by cover
        // plus radius and lengthened by as much above and below.
        std::vector<ObstacleLine> left{{inset, 0, H}}, right{{Lw - inset, 0, H}};
        for (size_t j = 0; j < rects.size(); ++j)
            if (j != k) {
                left.push_back({rects[j][2] + inset, rects[j][1] - inset, rects[j][3] + inset});
                right.push_back({rects[j][0] - inset, rects[j][1] - inset, rects[j][3] + inset});
            }
        for (const auto& d : doors) {
            left.push_back({d[2] + inset, d[1] - inset, d[3] + inset});
            right.push_back({d[0] - inset, d[1] - inset, d[3] + inset});
        }
        std::stable_sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        std::stable_sort(right.begin(), right.end(), [](const auto& a, const auto& b) { return a.x > b.x; });
        const float x0 = r[0], sill = r[1], x1 = r[2], head = r[3];
        // Without room below the sill no bottom corner bars are made; an opening with its sill at
        // 0 gets only the two at its head.
        const bool bottomMade = sill - delta > 0.001f;
        for (int f = 0; f < 2; ++f) {
            const float z = f == 0 ? zf : -zf;
            struct Corner {
                Vector2 P, d;
                bool sAlongD, top, leftSide, made;
            };
            // The sAlongD flags are chosen so that S is the end above or below the opening, which
            // the height limit may bend, and E the end beside it, which may meet an obstacle. At
            // the upper left, S goes up and right and E down and left.
            const Corner corners[4] = {
                {Vector2(x0 - delta, head + delta), Vector2(r2, r2), true, true, true, true},
                {Vector2(x0 - delta, sill - delta), Vector2(r2, -r2), true, false, true, bottomMade},
                {Vector2(x1 + delta, head + delta), Vector2(r2, -r2), false, true, false, true},
                {Vector2(x1 + delta, sill - delta), Vector2(r2, r2), false, false, false, bottomMade},
            };
            for (int q = 0; q < 4; ++q) {
                const Corner& corner = corners[q];
                // The index runs by opening, then face, then corner: opening 1, second face,
                // corner 2 is bar 4 * (2 * 1 + 1) + 2 = 14.
                RebarData& bar = *bars[4 * (2 * k + size_t(f)) + size_t(q)];
                if (!corner.made)
                    continue;
                const Vector2 plus = corner.P + corner.d * la, minus = corner.P - corner.d * la;
                const Vector2 S = corner.sAlongD ? plus : minus, E = corner.sAlongD ? minus : plus;
                const auto path = cornerBarPath(corner.P, corner.d, S, E, corner.top ? topLimit : bottomLimit,
                                                corner.top, corner.leftSide ? left : right);
                SingleLine line;
                for (const Vector2& p : path)
                    line.addPoint(Vector3(p.x, p.y, z));
                MultiLine shape;
                shape.addLine(line);
                bar.setRadius(rc);
                bar.setShape(shape);
                bar.rebuild();
            }
        }
    }
    redrawLinkBars(conRoundBars);
}

void subwall_link_base::laySillBars()
{
    RunView v;
    if (!viewRun(*this, v))
        return;
    wallFrameBatch(*this, conBars, 6);
    const subwall_linkSetting2& ls = *linkSetting;
    const subwall_mainSetting& m = *v.main;
    // Filled openings have no sill to strengthen, and type 2 walls with auxiliarySwitch get no
    // sill bars, just as they get no horizontal ones.
    if (v.empty() || !ls.createConRebar || (m.wallPrefabType == 2 && m.auxiliarySwitch) || m.fillsOpenings()) {
        prepareBars(conBars, 6, 0, RebarKind::Plain);
        redrawLinkBars(conBars);
        return;
    }
    const float rv = ls.verticalRebar_link_Radius, rc = ls.conRebar_link_Radius;
    const float c = m.protection_Layer_Thickness, t = size.z;
    std::vector<float> raw;
    for (int32_t s = v.begin; s < v.end; ++s)
        if (isAboveFirstPoint(v.segment(s)))
            raw.push_back(v.segment(s).firstOpening()->bottom - ls.conRebar_link_HoleDistance);
    // Sorting lets each level be compared with just the last one kept. Levels closer than 3 * rc
    // merge into the lower: with rc 0.006 the limit is 0.018, so sills at 0.90 and 0.91 share one
    // bar.
    std::sort(raw.begin(), raw.end());
    std::vector<float> levels;
    for (float y : raw)
        if (levels.empty() || std::fabs(y - levels.back()) >= 3 * rc)
            levels.push_back(y);
    const RunExtent x = runExtent(v, c + ls.conRebar_link_ExtenLen);
    // The same layer as the horizontal bars, worked out with this bar's own radius.
    const float zf = m.wallPrefabType == 1 ? t / 2 - (2 * rv + rc + c + m.extendLengthAtWelding) : t / 2 - c - rc;
    const auto bars = freshBars(*this, conBars, 6, levels.size(), RebarKind::Plain);
    // A level whose line falls wholly into openings leaves its bar removed, not stale.
    for (size_t i = 0; i < bars.size(); ++i)
        if (!x.valid || !shapeHorizontalBar(*bars[i], v, x, levels[i], zf, c, rc))
            bars[i]->setRemoved(true, true);
    crankAroundBodiesInWallFrame(*v.wall, conBars);
    redrawLinkBars(conBars);
}

// ---- tie bars ----------------------------------------------------------------------------------------

void subwall_link_base::updateTieBars()
{
    RunView v;
    if (!viewRun(*this, v))
        return;
    wallFrameBatch(*this, shroudBars, 5);
    if (v.empty()) {
        for (const auto& bar : shroudBars->copyRebarList(true))
            bar->setRemoved(true, true);
        redrawLinkBars(shroudBars);
        return;
    }
    // The ties are placed on these bars, so both stages come first; they return at once when they
    // are up to date.
    updateVerticalBars();
    updateHorizontalBars();
    const subwall_mainSetting& m = *v.main;
    Wall_prefab3D& wall = *v.wall;
    const subwall_linkSetting2& ls = *linkSetting;
    const float rs = ls.shourdingRebar_link_Radius, H = wall.size.y, B = m.onsiteHeight_bottom_main;
    const int32_t T = m.wallPrefabType, vType = ls.verticalRebar_link_Type;

    // Walls whose link parts have no horizontal bars tie to the hoops of the edge member heading
    // the stretch of wall since the last door.
    std::vector<std::shared_ptr<RebarData>> memberHoops;
    std::optional<VORN::Matrix4> memberTransform;
    if (T == 2 && m.auxiliarySwitch) {
        // Searches back from this part's segment for the nearest door and takes the segment after
        // it, or segment 0 without one. With a door at 1, an edge member at 2 and this part at 3,
        // j becomes 2. The hoops are used only when that segment holds a single part and it is an
        // edge member.
        const int32_t i = segmentIndex();
        if (i > 0) {
            int32_t j = 0;
            for (int32_t s = i - 1; s >= 0; --s)
                if (v.segment(s).hasOpening() && isDoorSegment(v.segment(s), B)) {
                    j = s + 1;
                    break;
                }
            const auto& parts = v.segment(j).parts;
            if (j != i && parts.size() == 1 && parts[0] && parts[0]->kind == kEndpoint) {
                auto* member = static_cast<subwall_endpoint*>(parts[0]);
                // The member's hoops are brought up to date before they are copied. They are in
                // the member's own frame, so its matrix is kept to carry them into the wall's.
                member->hoopStage();
                memberTransform = member->getLocalMatrix();
                if (member->outerHoops)
                    memberHoops = member->outerHoops->copyRebarList(true);
            }
        }
    }
    // Gives a bar's place as its offset plus its first vertex, or the offset alone for a bar with
    // no shape. Both are needed, since either may carry the position.
    auto firstPoint = [](const RebarData& bar) {
        if (bar.shape.lines.empty() || bar.shape.lines[0].vertices.empty())
            return bar.offset;
        return bar.offset + bar.shape.lines[0].vertices[0].position();
    };
    std::vector<std::shared_ptr<RebarData>> vertical, bottom, horizontal;
    if (verticalBars)
        for (const auto& bar : verticalBars->copyRebarList(false))
            vertical.push_back(bar);
    if (bottomBars)
        bottom = bottomBars->copyRebarList(true);
    if (horizontalBars)
        horizontal = horizontalBars->copyRebarList(false);
    // With this type the lowest and highest horizontal bars in the list get no ties; the inner
    // check covers a list that held just one bar.
    if (vType == 1 && !horizontal.empty()) {
        horizontal.erase(horizontal.begin());
        if (!horizontal.empty())
            horizontal.pop_back();
    }

    std::vector<TieRecord> collected;
    TieGridLayout last = barSpecDefaults();
    for (int32_t s = v.begin; s < v.end; ++s) {
        const WallSegment& segment = v.segment(s);
        const subwall_base* P = nullptr;
        for (const subwall_base* part : segment.parts)
            if (part && isLinkKind(part->kind)) {
                P = part;
                break;
            }
        if (!P)
            continue;
        // Both bounds count as inside, so a bar standing exactly on the border of two parts is
        // taken for each.
        const float x0 = P->getPosition().x, x1 = x0 + P->size.x;
        std::vector<std::shared_ptr<RebarData>> refs;
        for (const auto& bar : vertical) {
            const float x = firstPoint(*bar).x;
            if (x >= x0 && x <= x1)
                refs.push_back(bar);
        }
        for (const auto& bar : bottom)
            if (bar->offset.x >= x0 && bar->offset.x <= x1)
                refs.push_back(bar);
        if (refs.empty())
            continue;
        // The first opening splits the height into bands that are tied separately, so no tie grid
        // spans the opening. A window from 0.9 to 2.1 in a wall of 3 gives 0 to 0.9, 0.9 to 2.1
        // and 2.1 to 3; a solid segment has one band.
        std::vector<float> levels{0.0f};
        if (const SegmentOpening* o = segment.firstOpening()) {
            levels.push_back(o->bottom);
            levels.push_back(o->top);
        }
        levels.push_back(H);
        for (size_t b = 0; b + 1 < levels.size(); ++b) {
            const float y0 = levels[b], y1 = levels[b + 1];
            std::vector<std::shared_ptr<RebarData>> across;
            const bool useMember = !memberHoops.empty();
            for (const auto& bar : useMember ? memberHoops : horizontal) {
                Vector3 p = firstPoint(*bar);
                // Member hoops are compared with the band in wall heights, so their point is
                // transformed first; the link's own bars are already in that frame.
                if (useMember)
                    p = *memberTransform * p;
                if (p.y >= y0 && p.y <= y1)
                    across.push_back(bar);
            }
            if (across.empty())
                continue;
            TieGridLayout layout = barSpecDefaults();
            layout.alternateRows = ls.wallShroudLayout;
            layout.forcedRows = {0};
            // The band under an opening uses turn 0, the other bands and solid segments use 3.
            layout.defaultTurn = b == 0 && segment.hasOpening() ? 0 : 3;
            if (!segment.hasOpening())
                layout.forcedColumns = {0, -1};
            // Every tie is a shrouding wire; a cavity wall's ties reach past the bars by the welding inset.
            layout.outputMode = 4;
            if (T == 1)
                layout.tieExtension = m.extendLengthAtWelding;
            appendBarBoxes(layout, refs, shroudBars, rs, 1, true);
            // The transform goes along only with member hoops; the link's own bars get none, as
            // they share the frame of the tie batch.
            appendBarBoxes(layout, across, shroudBars, rs, 1, false,
                           useMember ? memberTransform : std::optional<VORN::Matrix4>());
            // The run's ties are laid together below.
            layout.deferApply = true;
            generateTies(layout, 1, 0, 0);
            // With the apply step put off, the records are picked up from the layout under this
            // batch. This must happen before the layout is moved away below.
            const auto found = layout.ties.find(shroudBars);
            if (found != layout.ties.end())
                collected.insert(collected.end(), found->second.begin(), found->second.end());
            last = std::move(layout);
        }
    }
    // A single apply for the whole run, using the equalRadii of the last band that was laid out.
    // It also runs when no ties were collected, with an empty list.
    TieGridLayout all = barSpecDefaults();
    all.outputMode = 4;
    all.equalRadii = last.equalRadii;
    all.ties[shroudBars] = collected;
    applyTies(all);
    redrawLinkBars(shroudBars);
}

}  // namespace zel
